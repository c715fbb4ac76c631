#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

#include <SDL.h>

#include "gui/shell_app.h"
#include "shell/frame_pacer.h"

namespace tarvok {

// Whether `event` ends the program: SDL's quit, or a close of `window`.
[[nodiscard]] bool is_quit(const SDL_Event& event, SDL_Window* window);

// Collects the events of one frame. Dear ImGui 1.86 reads key and button
// state once per frame, so a key or button that changes twice in one frame
// (a quick press and release, or a release and the next press) would lose a
// press: its second change closes the batch and waits, with every event after
// it, for the next frame.
class FrameEvents {
public:
    // Hands each event taken into a batch to the GUI toolkit (the shell
    // passes Dear ImGui's SDL backend).
    using Forward = std::function<void(const SDL_Event&)>;

    FrameEvents(SDL_Window* window, Forward forward);

    // Starts a new frame's batch with the events held over, in order.
    void begin_frame();

    // Takes one event into the batch, or holds it for the next frame.
    void take(const SDL_Event& event);

    // True while the batch takes events.
    [[nodiscard]] bool open() const { return !closed_; }
    [[nodiscard]] bool has_held() const { return !held_.empty(); }
    [[nodiscard]] bool quit() const { return quit_; }
    [[nodiscard]] const RawInput& input() const { return input_; }
    bool take_theme_event();

private:
    [[nodiscard]] bool changes_again(const SDL_Event& event) const;
    void note_change(const SDL_Event& event);

    SDL_Window* window_;
    Forward forward_;
    RawInput input_;
    std::array<bool, SDL_NUM_SCANCODES> changed_keys_{};
    unsigned changed_buttons_ = 0;
    bool closed_ = false;
    bool quit_ = false;
    bool theme_event_ = false;
    std::deque<SDL_Event> held_;
};

// Waits until a frame is owed and may start, taking the events that arrive
// meanwhile, then takes whatever else is queued.
void gather_events(FramePacer& pacer, FrameEvents& events);

}  // namespace tarvok
