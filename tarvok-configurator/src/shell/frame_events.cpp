// The events of one frame: which the batch takes and which wait.

#include "shell/frame_events.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "shell/sdl_input.h"
#include "shell/system_theme.h"

namespace tarvok {

namespace {

// The key of a press or release, or nothing for other events (auto-repeats
// change no state).
std::optional<std::size_t> changed_key(const SDL_Event& event) {
    // Key-ups always count, but key-downs count only when they are not auto-repeats, so a held
    // key's repeats never close the batch.
    const bool change = event.type == SDL_KEYUP || (event.type == SDL_KEYDOWN && event.key.repeat == 0);
    if (!change) {
        return std::nullopt;
    }
    const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
    // A scancode beyond the table gives nothing, which keeps the index into changed_keys_ in
    // bounds.
    return code < SDL_NUM_SCANCODES ? std::optional<std::size_t>(code) : std::nullopt;
}

unsigned changed_button(const SDL_Event& event) {
    const bool change = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    // One bit per button number, so the left button (1) gives 0b10; numbers of 32 or more give 0
    // and so never close the batch.
    return change && event.button.button < 32 ? 1U << event.button.button : 0U;
}

int timeout_ms(FramePacer::Clock::duration wait) {
    // Rounds up so a wait of 0.3 ms becomes 1 ms rather than 0, and caps it at 1000 ms, since
    // SDL's timeouts take whole milliseconds.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::clamp<long long>(ms, 1, 1000));
}

}  // namespace

bool is_quit(const SDL_Event& event, SDL_Window* window) {
    if (event.type == SDL_QUIT) {
        return true;
    }
    // A close counts only for the shell's own window, compared by window id.
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
           event.window.windowID == SDL_GetWindowID(window);
}

FrameEvents::FrameEvents(SDL_Window* window, Forward forward) : window_(window), forward_(std::move(forward)) {}

void FrameEvents::begin_frame() {
    // quit_ and theme_event_ survive the reset: a quit stays final, and a theme event waits for
    // take_theme_event.
    input_.events.clear();
    changed_keys_.fill(false);
    changed_buttons_ = 0;
    closed_ = false;
    // Held events are moved out first, so take() can push a repeated change back onto held_
    // without touching the deque being drained. After the reset the first held event is always
    // taken, so every frame makes progress.
    std::deque<SDL_Event> held = std::exchange(held_, {});
    while (!held.empty()) {
        take(held.front());
        held.pop_front();
    }
}

void FrameEvents::take(const SDL_Event& event) {
    // Once the batch is closed, every later event is held too, so nothing overtakes the held
    // change and the order is kept.
    if (closed_ || changes_again(event)) {
        held_.push_back(event);
        closed_ = true;
        return;
    }
    note_change(event);
    if (is_quit(event, window_)) {
        quit_ = true;
    }
    if (may_change_system_theme(event)) {
        theme_event_ = true;
    }
    // Only taken events reach the toolkit and the application, so both always see the same batch.
    forward_(event);
    input_.events.push_back(raw_event_from_sdl(event));
}

bool FrameEvents::take_theme_event() { return std::exchange(theme_event_, false); }

bool FrameEvents::changes_again(const SDL_Event& event) const {
    if (const auto key = changed_key(event)) {
        return changed_keys_[*key];
    }
    return (changed_buttons_ & changed_button(event)) != 0;
}

void FrameEvents::note_change(const SDL_Event& event) {
    if (const auto key = changed_key(event)) {
        changed_keys_[*key] = true;
    }
    changed_buttons_ |= changed_button(event);
}

void gather_events(FramePacer& pacer, FrameEvents& events) {
    SDL_Event event;
    // begin_frame takes held events without owing frames, so frames are owed here; otherwise the
    // loop would block in SDL_WaitEvent with input still undrawn.
    if (events.has_held()) {
        pacer.on_input();
    }
    events.begin_frame();
    if (!pacer.wants_frame()) {
        // Nothing to draw: sleep until input arrives.
        if (SDL_WaitEvent(&event) == 1) {
            events.take(event);
            pacer.on_input();
        }
    }
    for (;;) {
        const auto wait = pacer.wait_before_frame(FramePacer::Clock::now());
        if (wait <= FramePacer::Clock::duration::zero() || events.quit()) {
            break;
        }
        if (events.open() && SDL_WaitEventTimeout(&event, timeout_ms(wait)) == 1) {
            events.take(event);
            pacer.on_input();
        } else if (!events.open()) {
            SDL_Delay(static_cast<Uint32>(timeout_ms(wait)));
        }
    }
    // Drains what is already queued without blocking, and stops at a quit or at the first event
    // that closes the batch.
    while (events.open() && !events.quit() && SDL_PollEvent(&event) == 1) {
        events.take(event);
        pacer.on_input();
    }
}

}  // namespace tarvok
