#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvok {

// Bounds a test that waits on a stream, so that it ends well within the test
// runner's time-out even when the code under test fails to stop waiting:
// when the watchdog is still armed after `bound`, it calls `on_expiry` once
// (which breaks the stream, e.g. stops the simulated device) and notes that
// it fired. The test checks `fired()` after its wait; the watchdog is
// disarmed when it goes out of scope.
//
//     Watchdog watchdog(10s, [&] { link.device().stop(); });
//     const auto header = wait_for_header(link.port());
//     EXPECT_FALSE(watchdog.fired()) << "the wait did not end by itself";
//
// When nothing can wake the test's thread (a lock that never comes free, a
// loop that never ends), `end_test_process` is the action: the test program
// ends at once with a message rather than at the runner's time-out.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds bound, std::function<void()> on_expiry)
        : thread_([this, bound, on_expiry = std::move(on_expiry)] {
              std::unique_lock lock(mutex_);
              if (!disarmed_cv_.wait_for(lock, bound, [this] { return disarmed_; })) {
                  fired_ = true;
                  lock.unlock();
                  on_expiry();
              }
          }) {}

    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        disarmed_cv_.notify_all();
        thread_.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    [[nodiscard]] bool fired() const {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable disarmed_cv_;
    bool disarmed_ = false;
    bool fired_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

inline std::function<void()> end_test_process(const char* what) {
    return [what] {
        std::fprintf(stderr, "watchdog: %s did not end within its bound; ending the test program\n", what);
        std::fflush(stderr);
        std::abort();
    };
}

}  // namespace tarvok
