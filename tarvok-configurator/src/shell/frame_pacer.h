#pragma once

#include <chrono>
#include <string>

namespace tarvok {

// Decides when the window shell draws. Frames come from input: each input
// earns a few frames (a popup needs a second frame to show, a hover
// highlight a frame after the pointer moved), a repaint request earns the
// next one, and nothing else does, so an idle window draws nothing. Frames
// never follow each other closer than the minimum interval (60 per second),
// since a display without vertical sync would otherwise redraw as fast as
// the processor allows.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr Clock::duration DEFAULT_MIN_INTERVAL =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    static constexpr int DEFAULT_FRAMES_AFTER_INPUT = 3;

    explicit FramePacer(Clock::duration min_interval = DEFAULT_MIN_INTERVAL,
                        int frames_after_input = DEFAULT_FRAMES_AFTER_INPUT);

    // The very first frame, before any input.
    void request_first_frame();
    // An input event arrived (a key, the pointer, a window event).
    void on_input();
    // The application asked for another frame at once (the spinner).
    void on_repaint_request();

    // True while a frame is owed; the shell blocks for input otherwise.
    [[nodiscard]] bool wants_frame() const { return frames_owed_ > 0; }
    // How long to wait, from `now`, before the owed frame may start.
    [[nodiscard]] Clock::duration wait_before_frame(Clock::time_point now) const;
    // Why the owed frame is drawn: "first frame", "input", "after input" or
    // "repaint request".
    [[nodiscard]] const std::string& cause() const { return cause_; }

    // A frame starts at `start`: one owed frame is paid.
    void on_frame(Clock::time_point start);

private:
    void owe(int frames, const char* cause);

    Clock::duration min_interval_;
    int frames_after_input_;
    int frames_owed_ = 0;
    bool drew_before_ = false;
    Clock::time_point last_frame_{};
    std::string cause_;
};

}  // namespace tarvok
