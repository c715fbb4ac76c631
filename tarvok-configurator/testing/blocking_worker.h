#pragma once

#include <chrono>
#include <future>

#include "app/configurator_app.h"

namespace tarvok {

// A worker that holds the application's worker slot until it is released,
// so that a test can make the application busy for exactly as long as it
// wants.
class BlockingWorker {
public:
    // Starts the worker into `app.worker`; the slot must be idle.
    explicit BlockingWorker(ConfiguratorApp& app);
    // Releases the worker if the test did not.
    ~BlockingWorker();
    BlockingWorker(const BlockingWorker&) = delete;
    BlockingWorker& operator=(const BlockingWorker&) = delete;

    // Lets the worker's body return.
    void release();

private:
    std::promise<void> gate_;
    bool released_ = false;
};

// Waits until the worker slot of `app` is no longer busy; false on time-out.
bool wait_until_idle(const ConfiguratorApp& app, std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace tarvok
