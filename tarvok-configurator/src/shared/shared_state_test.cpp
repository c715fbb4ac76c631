/*
 * Tests the handle's sharing and release rules and the lock's behaviour: readers that overlap, a
 * writer that waits for a reader, a reader that never sees a write half done, and lock failures
 * that end the process. The threaded tests set up a Watchdog with a time limit.
 */
#include "shared/shared_state.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "watchdog.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

TEST(SharedStateHandle, DefaultHandleHoldsTheEmptyState) {
    const SharedStateHandle handle;
    const SharedReadAccess state = read_shared(handle);
    EXPECT_TRUE(state->devices.empty());
    EXPECT_EQ(state->status, "");
}

TEST(SharedStateHandle, CopiesShareOneStateAndTheLastReleaseFreesIt) {
    SharedStateHandle first(SharedState{{}, "Initializing..."});
    SharedStateHandle second = first;
    // The copy shares the cell, so the two references count to 2, and a write through one handle
    // is read through the other.
    EXPECT_EQ(first.use_count(), 2);

    write_shared(second)->status = "Searching for serial devices...";
    EXPECT_EQ(read_shared(first)->status, "Searching for serial devices...");

    release_shared(std::move(second));
    // A released handle holds no cell, so its count reads 0 while the other handle stays usable.
    EXPECT_EQ(second.use_count(), 0);
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(read_shared(first)->status, "Searching for serial devices...");
}

TEST(SharedStateHandle, ReleasedOnAnotherThread) {
    SharedStateHandle handle(SharedState{{}, "x"});
    std::thread worker([copy = handle]() mutable { release_shared(std::move(copy)); });
    worker.join();
    // The copy's release on the worker thread leaves only this handle's reference.
    EXPECT_EQ(handle.use_count(), 1);
}

TEST(SharedStateHandle, ReadersRunTogether) {
    const SharedStateHandle handle;
    const Watchdog watchdog(30s, end_test_process("the second reader"));
    const SharedReadAccess first = read_shared(handle);
    std::atomic<bool> second_read{false};
    std::thread reader([&] {
        const SharedReadAccess second = read_shared(handle);
        second_read = true;
    });
    reader.join();  // would hang if readers excluded each other
    EXPECT_TRUE(second_read);
}

TEST(SharedStateHandle, WriterWaitsForTheReader) {
    const Watchdog watchdog(30s, end_test_process("the writer"));
    const SharedStateHandle handle;
    std::atomic<bool> written{false};
    std::thread writer;
    {
        const SharedReadAccess frame = read_shared(handle);
        writer = std::thread([&] {
            write_shared(handle)->status = "Updating...";
            written = true;
        });
        // The pause gives the writer thread time to reach write_shared. While the read guard frame
        // lives, the writer must still be waiting and the status unchanged.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(written);
        EXPECT_EQ(frame->status, "");
    }
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(read_shared(handle)->status, "Updating...");
}

// A writer replaces the list and the status text that counts it under one
// lock; a reader taking the lock in a loop must never see the two apart.
TEST(SharedStateHandle, ReaderNeverSeesAHalfWrittenResult) {
    const SharedStateHandle handle(SharedState{{}, "0 entries"});
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int round = 1; round <= 2000; ++round) {
            std::vector<DeviceEntry> devices;
            // Each round writes round % 7 entries, 0 to 6: round 9 writes two entries and the
            // status "2 entries".
            for (int i = 0; i < round % 7; ++i) {
                devices.push_back(DeviceEntry{fmt::format("/dev/ttyUSB{}", i), "label", false});
            }
            const SharedWriteAccess state = write_shared(handle);
            state->devices = std::move(devices);
            state->status = fmt::format("{} entries", state->devices.size());
        }
        stop = true;
    });
    int reads = 0;
    // The read loop runs at least once, even if the writer has finished all 2000 rounds before the
    // first read.
    while (!stop || reads == 0) {
        const SharedReadAccess state = read_shared(handle);
        ASSERT_EQ(state->status, fmt::format("{} entries", state->devices.size()));
        ++reads;
    }
    writer.join();
}

// Taking the write lock twice on one thread is the kind of fault the lock
// reports; the process ends with the guard's message.
TEST(SharedStateHandleDeathTest, WriteLockFailureEndsTheProcess) {
    // The threadsafe death-test style is chosen because tests in this binary start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedStateHandle handle;
    EXPECT_DEATH(
        {
            const SharedWriteAccess first = write_shared(handle);
            const SharedWriteAccess second = write_shared(handle);
        },
        "Accessing shared state\n");
}

TEST(SharedStateHandleDeathTest, ReadLockFailureEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Here the same thread holds the write lock and then asks for a read lock, which fails and
    // ends the process with the read message.
    const SharedStateHandle handle;
    EXPECT_DEATH(
        {
            const SharedWriteAccess writing = write_shared(handle);
            const SharedReadAccess reading = read_shared(handle);
        },
        "Reading shared state\n");
}

}  // namespace
}  // namespace tarvok
