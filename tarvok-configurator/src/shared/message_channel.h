#pragma once

#include <expected>
#include <memory>
#include <optional>

#include "shared/worker_message.h"

namespace tarvok {

struct ChannelCore;

// The sending end of an unbounded first-in first-out channel of worker messages.
class MessageSender {
public:
    MessageSender(MessageSender&&) noexcept;
    MessageSender& operator=(MessageSender&&) noexcept;
    ~MessageSender();

    // Never blocks. Fails, handing the message back, when the receiving end
    // has been released.
    std::expected<void, WorkerMessage> send(WorkerMessage message) const;

private:
    friend struct MessageChannel;
    friend MessageChannel make_message_channel();
    explicit MessageSender(std::shared_ptr<ChannelCore> core);
    std::shared_ptr<ChannelCore> core_;
};

// The receiving end.
class MessageReceiver {
public:
    MessageReceiver(MessageReceiver&&) noexcept;
    MessageReceiver& operator=(MessageReceiver&&) noexcept;
    ~MessageReceiver();

    // Non-blocking: the oldest waiting message, or nothing when the channel is
    // empty or its sending end is gone.
    std::optional<WorkerMessage> try_receive() const;

private:
    friend MessageChannel make_message_channel();
    explicit MessageReceiver(std::shared_ptr<ChannelCore> core);
    std::shared_ptr<ChannelCore> core_;
};

struct MessageChannel {
    MessageSender sender;
    MessageReceiver receiver;
};

MessageChannel make_message_channel();

}  // namespace tarvok
