#include "shared/worker_slot.h"

#include <fmt/format.h>

#include <system_error>
#include <thread>

#include "shared/fatal.h"

namespace tarvok {

namespace {

// The thread's whole life: run the body, destroy it (and with it every input
// it captured), and only then raise the flag. The release store pairs with
// the acquire load in finished(), so whoever sees the flag also sees every
// effect of the body and of its inputs' destruction.
void run_worker(std::move_only_function<void()> body, std::shared_ptr<std::atomic<bool>> done) {
    body();
    body = nullptr;
    done->store(true, std::memory_order_release);
}

}  // namespace

WorkerThread WorkerThread::spawn(std::move_only_function<void()> body) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread(run_worker, std::move(body), done);
        thread.detach();
    } catch (const std::system_error& error) {
        fatal_fault(fmt::format("Starting worker thread: {}", error.what()));
    }
    return WorkerThread(std::move(done));
}

bool WorkerThread::finished() const { return done_->load(std::memory_order_acquire); }

bool WorkerSlot::busy() const { return thread_.has_value() && !thread_->finished(); }

void WorkerSlot::replace(WorkerThread thread) { thread_ = std::move(thread); }

bool WorkerSlot::start(std::move_only_function<void()> body) {
    if (busy()) {
        return false;
    }
    WorkerThread thread = WorkerThread::spawn(std::move(body));
    replace(std::move(thread));
    return true;
}

}  // namespace tarvok
