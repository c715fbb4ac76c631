/*
 * Implements a one-sender, one-receiver message queue: make_message_channel creates one
 * ChannelCore and gives each end a shared reference to it. Sends append under the core's mutex and
 * try_receive pops the front under it. Releasing the receiver marks the core dead, so later sends
 * hand their message back. The core lives until both ends have let go of it.
 */
#include "shared/message_channel.h"

#include <deque>
#include <mutex>

namespace tarvok {

struct ChannelCore {
    std::mutex mutex;
    std::deque<WorkerMessage> queue;
    // Cleared once, by the receiver's disconnect, and read by send under the same mutex, so no
    // send can append after the queue has been emptied.
    bool receiver_alive = true;
};

MessageChannel make_message_channel() {
    auto core = std::make_shared<ChannelCore>();
    return MessageChannel{MessageSender(core), MessageReceiver(core)};
}

MessageSender::MessageSender(std::shared_ptr<ChannelCore> core) : core_(std::move(core)) {}
MessageSender::MessageSender(MessageSender&&) noexcept = default;

MessageSender& MessageSender::operator=(MessageSender&& other) noexcept {
    if (this != &other) {
        // The old channel is let go first, so its other end sees this end gone before the new
        // channel is taken over.
        disconnect();
        core_ = std::move(other.core_);
    }
    return *this;
}

MessageSender::~MessageSender() { disconnect(); }

// The sender keeps nothing but its reference: the receiver tells a
// disconnected channel from a connected one only by the queue running dry,
// which is all the GUI needs.
void MessageSender::disconnect() { core_.reset(); }

expected<void, WorkerMessage> MessageSender::send(WorkerMessage message) const {
    if (!core_) {
        return unexpected(std::move(message));
    }
    const std::lock_guard lock(core_->mutex);
    if (!core_->receiver_alive) {
        return unexpected(std::move(message));
    }
    core_->queue.push_back(std::move(message));
    return {};
}

MessageReceiver::MessageReceiver(std::shared_ptr<ChannelCore> core) : core_(std::move(core)) {}
MessageReceiver::MessageReceiver(MessageReceiver&&) noexcept = default;

MessageReceiver& MessageReceiver::operator=(MessageReceiver&& other) noexcept {
    if (this != &other) {
        disconnect();
        core_ = std::move(other.core_);
    }
    return *this;
}

MessageReceiver::~MessageReceiver() { disconnect(); }

void MessageReceiver::disconnect() {
    if (!core_) {
        return;
    }
    // The waiting messages are swapped out under the lock and destroyed after it is released, when
    // this function returns.
    std::deque<WorkerMessage> discarded;
    {
        const std::lock_guard lock(core_->mutex);
        core_->receiver_alive = false;
        discarded.swap(core_->queue);
    }
    core_.reset();
}

std::optional<WorkerMessage> MessageReceiver::try_receive() const {
    if (!core_) {
        return std::nullopt;
    }
    const std::lock_guard lock(core_->mutex);
    if (core_->queue.empty()) {
        return std::nullopt;
    }
    WorkerMessage message = std::move(core_->queue.front());
    core_->queue.pop_front();
    return message;
}

}  // namespace tarvok
