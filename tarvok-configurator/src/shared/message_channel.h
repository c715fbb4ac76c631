#pragma once

#include <memory>
#include <optional>

#include "shared/worker_message.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// The state both ends share (defined in message_channel.cpp).
struct ChannelCore;

struct MessageChannel;
MessageChannel make_message_channel();

// The sending end of an unbounded first-in first-out channel of worker
// messages. Move-only; there is exactly one per channel, and releasing it
// disconnects the channel.
class MessageSender {
public:
    MessageSender(MessageSender&&) noexcept;
    MessageSender& operator=(MessageSender&&) noexcept;
    ~MessageSender();

    // Never blocks. Fails, handing the message back, when the receiving end
    // has been released.
    expected<void, WorkerMessage> send(WorkerMessage message) const;

private:
    friend MessageChannel make_message_channel();
    explicit MessageSender(std::shared_ptr<ChannelCore> core);
    void disconnect();
    std::shared_ptr<ChannelCore> core_;
};

// The receiving end. Move-only; releasing it discards the messages still
// waiting, and later sends fail.
class MessageReceiver {
public:
    MessageReceiver(MessageReceiver&&) noexcept;
    MessageReceiver& operator=(MessageReceiver&&) noexcept;
    ~MessageReceiver();

    // Non-blocking: the oldest waiting message, or nothing when the channel is
    // empty. Messages sent before the sending end went away are still
    // delivered; after them a disconnected channel yields nothing, like an
    // empty one.
    std::optional<WorkerMessage> try_receive() const;

private:
    friend MessageChannel make_message_channel();
    explicit MessageReceiver(std::shared_ptr<ChannelCore> core);
    void disconnect();
    std::shared_ptr<ChannelCore> core_;
};

struct MessageChannel {
    MessageSender sender;
    MessageReceiver receiver;
};

MessageChannel make_message_channel();

}  // namespace tarvok
