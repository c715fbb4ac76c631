/*
 * Counts the frames still owed and the time the last frame began. The shell asks wants_frame and
 * wait_before_frame, then calls on_frame, which pays one frame and sets the cause of the next.
 */
#include "shell/frame_pacer.h"

#include <algorithm>

namespace tarvok {

FramePacer::FramePacer(Clock::duration min_interval, int frames_after_input)
    : min_interval_(min_interval), frames_after_input_(std::max(frames_after_input, 1)) {}

void FramePacer::owe(int frames, const char* cause) {
    // The first reason since the last frame names the frame, except that input
    // outranks the follow-up frames of earlier input.
    if (frames_owed_ == 0 || cause_ == "after input") {
        cause_ = cause;
    }
    // The larger count is kept rather than the sum, so 50 inputs before a frame still owe only 3.
    frames_owed_ = std::max(frames_owed_, frames);
}

void FramePacer::request_first_frame() { owe(1, "first frame"); }

void FramePacer::on_input() { owe(frames_after_input_, "input"); }

void FramePacer::on_repaint_request() { owe(1, "repaint request"); }

FramePacer::Clock::duration FramePacer::wait_before_frame(Clock::time_point now) const {
    // Before any frame has been drawn, no interval applies.
    if (!drew_before_) {
        return Clock::duration::zero();
    }
    const Clock::time_point earliest = last_frame_ + min_interval_;
    return earliest > now ? earliest - now : Clock::duration::zero();
}

void FramePacer::on_frame(Clock::time_point start) {
    drew_before_ = true;
    last_frame_ = start;
    if (frames_owed_ > 0) {
        --frames_owed_;
    }
    // "after input" is set only while follow-up frames remain, which lets the next input rename
    // the frame.
    cause_ = frames_owed_ > 0 ? "after input" : "";
}

}  // namespace tarvok
