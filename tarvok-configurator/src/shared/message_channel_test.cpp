/*
 * Tests the channel end to end: the delivery order of every message kind, what each end sees once
 * the other is released or replaced, and how moved-from ends behave. Two threaded runs let a
 * worker thread own the sender while the test thread polls or releases the receiver. Each threaded
 * test sets up a Watchdog with a time limit and a message naming what it waits for.
 */
#include "shared/message_channel.h"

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

TEST(MessageChannel, DeliversInOrderAndYieldsNothingWhenEmpty) {
    MessageChannel channel = make_message_channel();
    // A fresh channel holds nothing, so the first receive yields no value rather than waiting.
    EXPECT_EQ(channel.receiver.try_receive(), std::nullopt);
    ASSERT_TRUE(channel.sender.send(Note{"one"}));
    ASSERT_TRUE(channel.sender.send(Warning{"two"}));
    ASSERT_TRUE(channel.sender.send(ProgressUpdate{Progress{0.5F, "Transferred 50%"}}));
    ASSERT_TRUE(channel.sender.send(ProgressUpdate{std::nullopt}));
    EXPECT_EQ(channel.receiver.try_receive(), WorkerMessage(Note{"one"}));
    EXPECT_EQ(channel.receiver.try_receive(), WorkerMessage(Warning{"two"}));
    EXPECT_EQ(channel.receiver.try_receive(),
              WorkerMessage(ProgressUpdate{Progress{0.5F, "Transferred 50%"}}));
    EXPECT_EQ(channel.receiver.try_receive(), WorkerMessage(ProgressUpdate{std::nullopt}));
    EXPECT_EQ(channel.receiver.try_receive(), std::nullopt);
}

TEST(MessageChannel, MessagesSentBeforeTheSenderWentAreStillDelivered) {
    MessageChannel channel = make_message_channel();
    {
        // Moving the sender into this scope means its destruction at the closing brace disconnects
        // the channel after one message has been queued.
        MessageSender sender = std::move(channel.sender);
        ASSERT_TRUE(sender.send(Note{"Updated successfully!"}));
    }
    EXPECT_EQ(channel.receiver.try_receive(), WorkerMessage(Note{"Updated successfully!"}));
    // Polling more than once checks that the disconnected channel stays quiet on later calls as
    // well.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(channel.receiver.try_receive(), std::nullopt);  // disconnected: nothing, no error
    }
}

TEST(MessageChannel, SendToAReleasedReceiverFailsAndHandsTheMessageBack) {
    MessageChannel channel = make_message_channel();
    ASSERT_TRUE(channel.sender.send(Note{"waiting"}));
    { const MessageReceiver gone = std::move(channel.receiver); }
    const auto sent = channel.sender.send(Warning{"late"});
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), WorkerMessage(Warning{"late"}));
}

TEST(MessageChannel, ReplacingTheReceiverDiscardsTheOldChannel) {
    MessageChannel first = make_message_channel();
    // Holding the receiver in an optional lets the test overwrite it in place, which runs
    // MessageReceiver's move assignment and so disconnects the first channel.
    std::optional<MessageReceiver> installed = std::move(first.receiver);
    ASSERT_TRUE(first.sender.send(Note{"old run"}));

    MessageChannel second = make_message_channel();
    installed = std::move(second.receiver);  // the old receiving end is released
    EXPECT_FALSE(first.sender.send(Note{"after replacement"}));
    ASSERT_TRUE(second.sender.send(Note{"new run"}));
    EXPECT_EQ(installed->try_receive(), WorkerMessage(Note{"new run"}));
    EXPECT_EQ(installed->try_receive(), std::nullopt);
}

TEST(MessageChannel, MovedFromEndsAreHarmless) {
    MessageChannel channel = make_message_channel();
    MessageSender sender = std::move(channel.sender);
    MessageReceiver receiver = std::move(channel.receiver);
    // A moved-from std::shared_ptr is null, so send takes the early path that returns the message,
    // and try_receive returns nothing.
    EXPECT_FALSE(channel.sender.send(Note{"x"}));             // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(channel.receiver.try_receive(), std::nullopt);  // NOLINT(bugprone-use-after-move)
    ASSERT_TRUE(sender.send(Note{"y"}));
    EXPECT_EQ(receiver.try_receive(), WorkerMessage(Note{"y"}));
}

// One thread sends while another drains with non-blocking receives; every
// message arrives once, in order.
TEST(MessageChannel, ConcurrentSendsAndDrains) {
    constexpr int count = 20000;
    const Watchdog watchdog(60s, end_test_process("sending and draining"));
    MessageChannel channel = make_message_channel();
    std::thread worker([sender = std::move(channel.sender)] {
        for (int i = 0; i < count; ++i) {
            // Even and odd indices alternate between Note and Warning, so the receiver checks both
            // order and kind: index 3 must arrive as Warning "3".
            ASSERT_TRUE(sender.send(i % 2 == 0 ? WorkerMessage(Note{fmt::format("{}", i)})
                                               : WorkerMessage(Warning{fmt::format("{}", i)})));
        }
    });
    int next = 0;
    while (next < count) {
        const std::optional<WorkerMessage> message = channel.receiver.try_receive();
        if (!message) {
            // An empty poll only yields the thread and retries; the loop ends once all 20000
            // messages have been matched.
            std::this_thread::yield();
            continue;
        }
        const std::string expected = fmt::format("{}", next);
        if (next % 2 == 0) {
            ASSERT_EQ(*message, WorkerMessage(Note{expected}));
        } else {
            ASSERT_EQ(*message, WorkerMessage(Warning{expected}));
        }
        ++next;
    }
    worker.join();
    // The worker's lambda, and the sender with it, is gone after the join, and every message has
    // been taken, so the queue stays empty.
    EXPECT_EQ(channel.receiver.try_receive(), std::nullopt);
}

// The receiver goes away while the sender keeps sending: from then on every
// send fails; nothing crashes or blocks.
TEST(MessageChannel, ReceiverReleasedWhileSending) {
    const Watchdog watchdog(30s, end_test_process("the sender after the receiver went"));
    MessageChannel channel = make_message_channel();
    std::atomic<bool> later_send_succeeded{false};
    std::thread worker([sender = std::move(channel.sender), &later_send_succeeded] {
        // Sends succeed until the receiver is released; the first failure ends this loop, and the
        // 1000 sends after it must all fail because receiver_alive stays false.
        while (sender.send(Note{"line"})) {
        }
        for (int i = 0; i < 1000; ++i) {
            if (sender.send(Note{"late"})) {
                later_send_succeeded = true;
            }
        }
    });
    // A hundred receives let the worker get some messages through before the release; their
    // results are ignored.
    for (int i = 0; i < 100; ++i) {
        static_cast<void>(channel.receiver.try_receive());
    }
    { const MessageReceiver gone = std::move(channel.receiver); }
    worker.join();
    EXPECT_FALSE(later_send_succeeded);
}

}  // namespace
}  // namespace tarvok
