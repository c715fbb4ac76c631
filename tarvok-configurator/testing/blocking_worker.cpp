/*
 * Holds the app's worker slot with a body waiting on a shared future, which release or the
 * destructor fulfils once, and polls the app until it is idle or past a deadline.
 */
#include "blocking_worker.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvok {

BlockingWorker::BlockingWorker(ConfiguratorApp& app) {
    std::shared_future<void> opened = gate_.get_future().share();
    const bool started = app.worker.start([opened] { opened.wait(); });
    EXPECT_TRUE(started) << "the worker slot was busy";
}

BlockingWorker::~BlockingWorker() { release(); }

void BlockingWorker::release() {
    // A promise can be set only once, so this flag makes the destructor's call harmless after an
    // explicit release.
    if (!released_) {
        released_ = true;
        gate_.set_value();
    }
}

bool wait_until_idle(const ConfiguratorApp& app, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (app.busy()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace tarvok
