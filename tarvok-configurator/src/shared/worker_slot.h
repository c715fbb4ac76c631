#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarvok {

// The handle of one background worker thread. The thread is never joined:
// dropping the handle lets it go. It counts as finished once its body has
// returned and everything the body held (its captured inputs) is released.
class WorkerThread {
public:
    // Starts `body` on a new detached thread (unnamed, default stack size).
    // A start that the system refuses ends the process.
    static WorkerThread spawn(std::move_only_function<void()> body);

    [[nodiscard]] bool finished() const;

private:
    explicit WorkerThread(std::shared_ptr<const std::atomic<bool>> done) : done_(std::move(done)) {}
    std::shared_ptr<const std::atomic<bool>> done_;
};

// The application's single worker slot: at most one background worker runs.
// Used on the GUI thread only.
class WorkerSlot {
public:
    // Busy: the slot holds a thread that has not finished. Tested afresh at
    // every call, never cached.
    [[nodiscard]] bool busy() const;
    [[nodiscard]] bool empty() const { return !thread_.has_value(); }

    // Lets go of the handle held until now (without waiting) and stores `thread`.
    void replace(WorkerThread thread);

    // The steps of every start: if busy, nothing happens and false is
    // returned (`body` and what it captured are dropped); otherwise `body` is
    // started on a new thread, and only then the old handle is let go and the
    // new one stored. Callers whose inputs must not even be prepared while
    // busy test busy() first.
    bool start(std::move_only_function<void()> body);

    // Lets go of the handle, if any (the application object's release).
    void release() { thread_.reset(); }

private:
    std::optional<WorkerThread> thread_;
};

}  // namespace tarvok
