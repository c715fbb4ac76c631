/*
 * Checks three things: a second change of a key or button waits for the next frame along with
 * everything after it, quit and closes of the window are recognised, and each taken event reaches
 * the application as raw input. run_batches feeds a list of events into one batch, then replays
 * the held events frame by frame. For each frame it records the event types the forward callback
 * saw and the number of raw events. The table cases compare those lists frame by frame.
 */
#include "shell/frame_events.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "sdl_event_builders.h"

namespace tarvok {
namespace {

// A press or release of the key at `scancode`, named as the layout names it.
SDL_Event key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    // The key code comes from the current layout; only the scancode decides the batching.
    return sdl_key_event(type, SDL_GetKeyFromScancode(scancode), scancode, KMOD_NONE, repeat);
}

SDL_Event button(Uint32 type, Uint8 which) {
    SDL_Event event = sdl_event(type);
    event.button.type = type;
    event.button.button = which;
    // The state is set to match the type, as SDL does for real button events.
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event wheel(int y) {
    SDL_Event event = sdl_event(SDL_MOUSEWHEEL);
    event.wheel.y = y;
    return event;
}

SDL_Event window_event(Uint8 what, Uint32 window_id) {
    SDL_Event event = sdl_event(SDL_WINDOWEVENT);
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = window_id;
    return event;
}

// Per frame, the SDL event types the GUI toolkit was handed and the number
// of raw events the application saw.
struct Frames {
    // One inner list per frame, in the order the frames were built.
    std::vector<std::vector<Uint32>> forwarded;
    // Raw event counts, one per frame, in the same order as forwarded.
    std::vector<std::size_t> raw_counts;
    bool quit = false;
};

// Feeds `events` into one batch, then starts frames until none is held.
Frames run_batches(const std::vector<SDL_Event>& events) {
    std::vector<Uint32> forwarded;
    // No window: SDL_GetWindowID gives 0 for it, the id the close events use.
    FrameEvents batch(nullptr, [&forwarded](const SDL_Event& event) { forwarded.push_back(event.type); });
    Frames frames;
    batch.begin_frame();
    for (const SDL_Event& event : events) {
        batch.take(event);
    }
    // The loop ends because each begin_frame takes at least its first held event, so the held
    // deque shrinks every frame.
    for (;;) {
        // exchange hands over this frame's types and leaves the recorder empty for the next frame.
        frames.forwarded.push_back(std::exchange(forwarded, {}));
        frames.raw_counts.push_back(batch.input().events.size());
        if (!batch.has_held()) {
            break;
        }
        batch.begin_frame();
    }
    frames.quit = batch.quit();
    return frames;
}

TEST(FrameEvents, ASecondChangeOfTheSameKeyOrButtonWaitsForTheNextFrame) {
    using Types = std::vector<std::vector<Uint32>>;
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        Types frames;
    };
    // Trace of the double press: the first down is taken, and the up repeats A, so it is held and
    // closes the batch. The next frame takes the up and holds the second down, giving four frames
    // in all. Keys and buttons are tracked apart, so scancode 1 and button 1 do not collide.
    const Case cases[] = {
        {"press and release of one key",
         {key(SDL_KEYDOWN, SDL_SCANCODE_A), key(SDL_KEYUP, SDL_SCANCODE_A)},
         {{SDL_KEYDOWN}, {SDL_KEYUP}}},
        {"release and the next press of one key",
         {key(SDL_KEYUP, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_A)},
         {{SDL_KEYUP}, {SDL_KEYDOWN}}},
        {"two different keys",
         {key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), key(SDL_KEYDOWN, SDL_SCANCODE_A),
          key(SDL_KEYUP, SDL_SCANCODE_B)},
         {{SDL_KEYDOWN, SDL_KEYDOWN, SDL_KEYUP}}},
        {"auto-repeats of a held key change nothing",
         {key(SDL_KEYDOWN, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_A, true),
          key(SDL_KEYDOWN, SDL_SCANCODE_A, true)},
         {{SDL_KEYDOWN, SDL_KEYDOWN, SDL_KEYDOWN}}},
        {"everything after the held change waits with it",
         {key(SDL_KEYDOWN, SDL_SCANCODE_A), key(SDL_KEYUP, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_B),
          sdl_text_event("b")},
         {{SDL_KEYDOWN}, {SDL_KEYUP, SDL_KEYDOWN, SDL_TEXTINPUT}}},
        {"a quick double press of one key takes three frames",
         {key(SDL_KEYDOWN, SDL_SCANCODE_A), key(SDL_KEYUP, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_A),
          key(SDL_KEYUP, SDL_SCANCODE_A)},
         {{SDL_KEYDOWN}, {SDL_KEYUP}, {SDL_KEYDOWN}, {SDL_KEYUP}}},
        {"press and release of one button",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
         {{SDL_MOUSEBUTTONDOWN}, {SDL_MOUSEBUTTONUP}}},
        {"two different buttons",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)},
         {{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN}}},
        {"a key and a button of the same number",
         {key(SDL_KEYDOWN, static_cast<SDL_Scancode>(SDL_BUTTON_LEFT)),
          button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)},
         {{SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN}}},
        {"text, motion and wheel never wait",
         {sdl_text_event("a"), sdl_text_event("a"), sdl_motion_event(1, 2), sdl_motion_event(3, 4), wheel(1),
          wheel(-1)},
         {{SDL_TEXTINPUT, SDL_TEXTINPUT, SDL_MOUSEMOTION, SDL_MOUSEMOTION, SDL_MOUSEWHEEL, SDL_MOUSEWHEEL}}},
        {"motion between a press and release does not let the release through",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), sdl_motion_event(5, 5),
          button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), sdl_motion_event(6, 6)},
         {{SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION}, {SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frames frames = run_batches(c.events);
        EXPECT_EQ(frames.forwarded, c.frames);
        // Asserted rather than expected, so the loop below never indexes past raw_counts.
        ASSERT_EQ(frames.raw_counts.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Each taken event is both forwarded and converted, so the raw count equals the
            // forwarded count.
            EXPECT_EQ(frames.raw_counts[i], c.frames[i].size()) << "frame " << i;
        }
        EXPECT_FALSE(frames.quit);
    }
}

TEST(FrameEvents, QuitAndACloseOfTheWindowEndTheProgram) {
    struct Case {
        const char* name;
        SDL_Event event;
        bool quit;
    };
    // The close with id 0 matches the null window, whose id is 0; the close with id 7 belongs to
    // another window.
    const Case cases[] = {
        {"SDL's quit", sdl_event(SDL_QUIT), true},
        {"close of the window", window_event(SDL_WINDOWEVENT_CLOSE, 0), true},
        {"close of another window", window_event(SDL_WINDOWEVENT_CLOSE, 7), false},
        {"another event of the window", window_event(SDL_WINDOWEVENT_EXPOSED, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_quit(c.event, nullptr), c.quit);
        const Frames frames = run_batches({c.event});
        EXPECT_EQ(frames.quit, c.quit);
        // A quitting event is still forwarded and batched like any other event.
        EXPECT_EQ(frames.forwarded, (std::vector<std::vector<Uint32>>{{c.event.type}}));
    }
}

TEST(FrameEvents, TheApplicationSeesTheBatchAsRawInput) {
    const std::vector<SDL_Event> events{key(SDL_KEYDOWN, SDL_SCANCODE_A), sdl_text_event("a"), sdl_motion_event(3, 4),
                                        wheel(1)};
    // The forward callback ignores the events; only the raw input is checked here.
    FrameEvents batch(nullptr, [](const SDL_Event&) {});
    batch.begin_frame();
    for (const SDL_Event& event : events) {
        batch.take(event);
    }
    const std::vector<RawEvent>& raw = batch.input().events;
    ASSERT_EQ(raw.size(), 4U);
    EXPECT_TRUE(std::holds_alternative<KeyEvent>(raw[0]));
    EXPECT_EQ(std::get<TextEvent>(raw[1]).text, "a");
    EXPECT_EQ(std::get<PointerEvent>(raw[2]), (PointerEvent{3.0F, 4.0F}));
    // The wheel has no raw form of its own and shows up as OtherEvent.
    EXPECT_TRUE(std::holds_alternative<OtherEvent>(raw[3]));
}

}  // namespace
}  // namespace tarvok
