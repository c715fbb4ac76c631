// The hidden key sequence: which events count, the restart rule, and the
// window it opens.

#include "app/key_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/configurator_app.h"
#include "gui_harness.h"

namespace tarvok {
namespace {

// physical_key matches key here; press_elsewhere changes it to show it plays no part.
KeyEvent key_event(Key key, bool pressed, Modifiers modifiers = {}, bool repeat = false) {
    KeyEvent event;
    event.key = key;
    event.physical_key = key;
    event.pressed = pressed;
    event.repeat = repeat;
    event.modifiers = modifiers;
    return event;
}
RawEvent press(Key key, Modifiers modifiers = {}, bool repeat = false) {
    return key_event(key, true, modifiers, repeat);
}
// A release never counts, so it neither advances nor resets the index.
RawEvent release(Key key) { return key_event(key, false); }
// A press of `key` at the place of another key on the keyboard.
RawEvent press_elsewhere(Key key, Key physical) {
    KeyEvent event = key_event(key, true);
    event.physical_key = physical;
    return event;
}

// Sets exactly one flag through a pointer to member, as in held(&Modifiers::shift).
Modifiers held(bool Modifiers::*flag) {
    Modifiers modifiers;
    modifiers.*flag = true;
    return modifiers;
}

std::vector<RawEvent> presses(std::initializer_list<Key> keys) {
    std::vector<RawEvent> events;
    for (Key key : keys) {
        events.push_back(press(key));
    }
    return events;
}

std::vector<RawEvent> the_sequence() {
    std::vector<RawEvent> events;
    for (Key key : DEBUGGING_KEY_SEQUENCE) {
        events.push_back(press(key));
    }
    return events;
}

// Every press is marked as an auto-repeat, and the sequence still completes.
std::vector<RawEvent> repeated_sequence() {
    std::vector<RawEvent> events;
    for (Key key : DEBUGGING_KEY_SEQUENCE) {
        events.push_back(press(key, {}, true));
    }
    return events;
}

std::vector<RawEvent> concat(std::initializer_list<std::vector<RawEvent>> parts) {
    std::vector<RawEvent> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Every event of `events` followed by `between`.
std::vector<RawEvent> interleave(const std::vector<RawEvent>& events, const std::vector<RawEvent>& between) {
    std::vector<RawEvent> all;
    for (const RawEvent& event : events) {
        all.push_back(event);
        all.insert(all.end(), between.begin(), between.end());
    }
    return all;
}

// Pins the table's order and length; the static_assert pins Key to one byte.
TEST(KeySequence, TableIsTheTenKeys) {
    EXPECT_EQ(DEBUGGING_KEY_SEQUENCE, (std::array<Key, 10>{Key::T, Key::G, Key::B, Key::Y, Key::H, Key::N, Key::U,
                                                            Key::J, Key::M, Key::K}));
    static_assert(sizeof(Key) == 1);
}

TEST(KeySequence, Cases) {
    using enum Key;
    // This value carries both the ctrl and the command flag.
    Modifiers ctrl = held(&Modifiers::ctrl);
    ctrl.command = true;
    struct Case {
        std::string name;
        std::vector<RawEvent> events;
        bool opens;
        // The index each case expects after one call that starts from 0.
        std::size_t index_after;
    };
    // In "T G T G B..." the second T is wrong after G and drops the index to 0 without counting as
    // a new start, so every key after it is also wrong and the end index is 0. "T X T" ends at 1,
    // and "a sequence and a start" ends at 2.
    const std::vector<Case> cases = {
        {"the ten keys in order", the_sequence(), true, 0},
        {"nine keys", presses({T, G, B, Y, H, N, U, J, M}), false, 9},
        {"a wrong key resets", presses({T, G, B, X}), false, 0},
        // The wrong key is not taken as the first entry of a new attempt.
        {"T G T G B... does not open", presses({T, G, T, G, B, Y, H, N, U, J, M, K}), false, 0},
        {"after a wrong key, the whole sequence opens", concat({presses({T, G, X}), the_sequence()}), true, 0},
        {"a wrong key then T starts counting", presses({T, X, T}), false, 1},
        {"releases between keys", interleave(the_sequence(), {release(Key::A), release(Key::T)}), true, 0},
        {"modifier presses between keys",
         interleave(the_sequence(), {press(Modifier, held(&Modifiers::shift)), press(X, ctrl), press(T, held(&Modifiers::alt)),
                                     press(Q, held(&Modifiers::mac_cmd)), press(Q, held(&Modifiers::command))}),
         true, 0},
        // Super, Caps Lock and Num Lock set none of the five flags.
        {"Super, Caps Lock and Num Lock presses between keys",
         interleave(the_sequence(), {press(Modifier), release(Modifier), press(Modifier, {}, true)}), true, 0},
        {"modifier presses of both sides with their own flag",
         interleave(the_sequence(), {press(Modifier, held(&Modifiers::shift)), press(Modifier, ctrl),
                                     press(Modifier, held(&Modifiers::alt))}),
         true, 0},
        {"a modifier press after nine keys neither counts nor resets",
         concat({presses({T, G, B, Y, H, N, U, J, M}), {press(Modifier)}}), false, 9},
        {"text and pointer events between keys",
         interleave(the_sequence(), {TextEvent{"x"}, PointerEvent{10.0F, 20.0F}, OtherEvent{}}), true, 0},
        {"a key held with shift does not count", concat({presses({T, G, B, Y, H, N, U, J, M}), {press(K, held(&Modifiers::shift))}}),
         false, 9},
        // Auto-repeats count like presses: a repeated T is a wrong second key.
        {"auto-repeat counts", {press(T), press(T, {}, true)}, false, 0},
        {"presses marked as auto-repeats count", repeated_sequence(), true, 0},
        {"two sequences in one frame", concat({the_sequence(), the_sequence()}), true, 0},
        {"a sequence and a start", concat({the_sequence(), presses({T, G})}), true, 2},
        {"physical key plays no part",
         {press_elsewhere(T, Z), press_elsewhere(G, Z)},
         false, 2},
    };
    // Each case runs as one call from index 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t index = 0;
        EXPECT_EQ(follow_key_sequence(index, c.events), c.opens);
        EXPECT_EQ(index, c.index_after);
    }
}

TEST(KeySequence, ARepeatedKeyMatchesTheNextEntryWhenItIsThatKey) {
    // No entry repeats in the table, so simulate with an index: after T, the
    // repeat of a held G counts as G.
    std::size_t index = 1;
    // The repeated G matches entry 1 and moves the index to 2 without completing.
    EXPECT_FALSE(follow_key_sequence(index, std::vector<RawEvent>{press(Key::G, {}, true)}));
    EXPECT_EQ(index, 2U);
}

TEST(KeySequence, SpreadOverManyCallsAndLeftUnchangedBySkippedEvents) {
    std::size_t index = 0;
    const auto events = the_sequence();
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        // One press per call; the index carries the progress from call to call.
        EXPECT_FALSE(follow_key_sequence(index, std::span(&events[i], 1)));
        EXPECT_EQ(index, i + 1);
        // A release and a text event between calls leave the index as it is.
        EXPECT_FALSE(follow_key_sequence(index, std::vector<RawEvent>{release(Key::T), TextEvent{"t"}}));
        EXPECT_EQ(index, i + 1);
    }
    // The tenth press completes the sequence and resets the index to 0.
    EXPECT_TRUE(follow_key_sequence(index, std::span(&events.back(), 1)));
    EXPECT_EQ(index, 0U);
}

TEST(KeySequenceHook, OpensTheDebuggingWindowAndAgainAfterItWasClosed) {
    // Drives the app through frames so the hook and the window drawing run as they do in the
    // program.
    GuiHarness harness;
    ConfiguratorApp app;
    // Two frames with no input: the window is not submitted.
    harness.frames(app, 2);
    EXPECT_FALSE(harness.window_submitted("Debugging"));

    for (Key key : DEBUGGING_KEY_SEQUENCE) {
        // The hook sees each press, so after the tenth the flag is set and the index is back to 0
        // before any frame is drawn.
        harness.press_key(app, key);
    }
    EXPECT_TRUE(app.show_debugging);
    EXPECT_EQ(app.sequence_index, 0U);
    harness.frames(app, 2);
    EXPECT_TRUE(harness.window_shown("Debugging"));

    // Entering it again while open leaves it open.
    harness.frame(app, RawInput{the_sequence()});
    // Completing the sequence again while the window is open does not toggle it closed.
    EXPECT_TRUE(app.show_debugging);

    ASSERT_TRUE(harness.close_window(app, "Debugging"));
    harness.frame(app);
    // Closing the window clears show_debugging, so the next completed sequence opens it again.
    EXPECT_FALSE(app.show_debugging);
    EXPECT_FALSE(harness.window_submitted("Debugging"));

    // The hook runs before the frame, so the window shows in the same frame.
    harness.frame(app, RawInput{the_sequence()});
    EXPECT_TRUE(app.show_debugging);
    EXPECT_TRUE(harness.window_submitted("Debugging"));
}

}  // namespace
}  // namespace tarvok
