#include "shell/frame_pacer.h"

#include <chrono>

#include <gtest/gtest.h>

namespace tarvok {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// Draws every frame the pacer owes, as the shell does, and counts them.
int draw_owed(FramePacer& pacer, Clock::time_point& now) {
    int frames = 0;
    while (pacer.wants_frame()) {
        now += pacer.wait_before_frame(now);
        pacer.on_frame(now);
        ++frames;
        now += 1ms;  // the frame's own work
    }
    return frames;
}

TEST(FramePacer, FirstFrameAtOnceThenNothingWithoutInput) {
    FramePacer pacer;
    EXPECT_FALSE(pacer.wants_frame());
    pacer.request_first_frame();
    ASSERT_TRUE(pacer.wants_frame());
    EXPECT_EQ(pacer.cause(), "first frame");
    Clock::time_point now{1s};
    EXPECT_EQ(pacer.wait_before_frame(now), Clock::duration::zero());
    EXPECT_EQ(draw_owed(pacer, now), 1);
    EXPECT_FALSE(pacer.wants_frame());
}

TEST(FramePacer, InputEarnsFollowUpFramesThatDoNotAddUp) {
    FramePacer pacer(16ms, 3);
    Clock::time_point now{1s};
    pacer.on_input();
    EXPECT_EQ(pacer.cause(), "input");
    EXPECT_EQ(draw_owed(pacer, now), 3);

    // A burst of events before the frame still earns the same few frames.
    for (int i = 0; i < 50; ++i) {
        pacer.on_input();
    }
    pacer.on_frame(now);
    EXPECT_EQ(pacer.cause(), "after input");
    // Input after a frame renews the follow-up frames and names the frame.
    pacer.on_input();
    EXPECT_EQ(pacer.cause(), "input");
    EXPECT_EQ(draw_owed(pacer, now), 3);
}

TEST(FramePacer, RepaintRequestsAreCappedAtTheMinimumInterval) {
    FramePacer pacer(16ms, 3);
    Clock::time_point now{1s};
    pacer.request_first_frame();
    pacer.on_frame(now);
    // A spinner asks for the next frame right after each frame.
    const Clock::time_point start = now;
    int frames = 0;
    while (now - start < 1s) {
        now += 2ms;  // a frame takes 2 ms
        pacer.on_repaint_request();
        EXPECT_EQ(pacer.cause(), "repaint request");
        const auto wait = pacer.wait_before_frame(now);
        EXPECT_GE(wait, 13ms);
        EXPECT_LE(wait, 14ms);
        now += wait;
        pacer.on_frame(now);
        ++frames;
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 63);
}

TEST(FramePacer, NoWaitOnceTheIntervalHasPassed) {
    FramePacer pacer(16ms, 3);
    Clock::time_point now{1s};
    pacer.on_input();
    pacer.on_frame(now);
    EXPECT_EQ(pacer.wait_before_frame(now + 5ms), 11ms);
    EXPECT_EQ(pacer.wait_before_frame(now + 16ms), Clock::duration::zero());
    EXPECT_EQ(pacer.wait_before_frame(now + 1h), Clock::duration::zero());
}

}  // namespace
}  // namespace tarvok
