#include "shared/worker_slot.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "eventually.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

TEST(WorkerSlot, EmptySlotIsNotBusy) {
    const WorkerSlot slot;
    EXPECT_TRUE(slot.empty());
    EXPECT_FALSE(slot.busy());
}

TEST(WorkerSlot, BusyUntilTheBodyReturns) {
    WorkerSlot slot;
    std::promise<void> release;
    ASSERT_TRUE(slot.start([go = release.get_future()]() mutable { go.wait(); }));
    EXPECT_TRUE(slot.busy());
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(slot.busy());  // tested afresh, still running
    release.set_value();
    EXPECT_TRUE(eventually([&] { return !slot.busy(); }));
    EXPECT_FALSE(slot.empty());  // the finished handle stays until replaced
}

TEST(WorkerSlot, StartWhileBusyCreatesNoThreadAndKeepsTheRunningOne) {
    WorkerSlot slot;
    std::promise<void> release;
    ASSERT_TRUE(slot.start([go = release.get_future()]() mutable { go.wait(); }));

    std::atomic<bool> second_ran{false};
    auto second_input = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = second_input;
    EXPECT_FALSE(slot.start([&second_ran, input = std::move(second_input)] { second_ran = true; }));
    EXPECT_TRUE(watch.expired());  // the refused body and its inputs are dropped at once
    EXPECT_TRUE(slot.busy());

    release.set_value();
    EXPECT_TRUE(eventually([&] { return !slot.busy(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(second_ran);
}

// The inputs a body captured are destroyed before the worker counts as
// finished: the destructor below is slow and writes a plain variable, which
// the test may read once finished (ThreadSanitizer checks the ordering).
TEST(WorkerSlot, FinishedOnlyAfterTheCapturedInputsAreDestroyed) {
    struct SlowInput {
        bool* released;
        explicit SlowInput(bool* flag) : released(flag) {}
        SlowInput(SlowInput&& other) noexcept : released(std::exchange(other.released, nullptr)) {}
        SlowInput(const SlowInput&) = delete;
        SlowInput& operator=(const SlowInput&) = delete;
        SlowInput& operator=(SlowInput&&) = delete;
        ~SlowInput() {
            if (released != nullptr) {
                std::this_thread::sleep_for(200ms);
                *released = true;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        bool released = false;
        std::atomic<bool> body_returned{false};
        WorkerSlot slot;
        ASSERT_TRUE(slot.start([input = SlowInput(&released), &body_returned] { body_returned = true; }));
        ASSERT_TRUE(eventually([&] { return body_returned.load(); }));
        EXPECT_TRUE(slot.busy());  // the body has returned, its input is still being released
        ASSERT_TRUE(eventually([&] { return !slot.busy(); }));
        EXPECT_TRUE(released);
    }
}

TEST(WorkerSlot, FinishedWorkersAreReplacedWithoutJoining) {
    WorkerSlot slot;
    std::atomic<int> runs{0};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(eventually([&] { return !slot.busy(); }));
        ASSERT_TRUE(slot.start([&runs] { runs.fetch_add(1); }));
    }
    EXPECT_TRUE(eventually([&] { return runs.load() == 200 && !slot.busy(); }));
}

TEST(WorkerSlot, ReplacingALongRunningHandleLetsTheThreadGo) {
    WorkerSlot slot;
    std::promise<void> release;
    std::atomic<bool> ended{false};
    ASSERT_TRUE(slot.start([go = release.get_future(), &ended]() mutable {
        go.wait();
        ended = true;
    }));
    slot.release();  // no join: returns while the thread still waits
    EXPECT_TRUE(slot.empty());
    EXPECT_FALSE(slot.busy());
    EXPECT_FALSE(ended);
    release.set_value();
    EXPECT_TRUE(eventually([&] { return ended.load(); }));
}

// A thread the system refuses to create (here: a default stack larger than
// any address space) ends the process with a message.
TEST(WorkerSlotDeathTest, RefusedStartEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, std::size_t{1} << 46);
            pthread_setattr_default_np(&attr);
            WorkerSlot slot;
            slot.start([] {});
        },
        "Starting worker thread");
}

}  // namespace
}  // namespace tarvok
