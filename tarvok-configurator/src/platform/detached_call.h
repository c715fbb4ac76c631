#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvok {

// A call made on a thread of its own, so that waiting for it can end at a
// deadline even where the call itself cannot be bounded (a blocking
// connect() inside a library). A call still running at the deadline goes on
// detached, and ends with the process if it never returns. It must own all
// it uses: capture by value.
template <typename Result>
class DetachedCall {
public:
    template <typename Function>
    explicit DetachedCall(Function function) : state_(std::make_shared<State>()) {
        try {
            std::thread([state = state_, function = std::move(function)]() mutable {
                Result result = function();
                const std::lock_guard lock(state->mutex);
                state->result = std::move(result);
                state->ended = true;
                state->ended_changed.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the call is over, without a result.
            state_->ended = true;
        }
    }

    // The call's result, or nullopt when it has not returned by `deadline`
    // (or could not be started).
    std::optional<Result> wait_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(state_->mutex);
        state_->ended_changed.wait_until(lock, deadline, [this] { return state_->ended; });
        return std::move(state_->result);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended_changed;
        bool ended = false;
        std::optional<Result> result;
    };
    std::shared_ptr<State> state_;
};

}  // namespace tarvok
