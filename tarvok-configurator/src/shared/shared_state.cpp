/*
 * Backs SharedStateHandle with one heap cell holding a pthread reader-writer lock and the state it
 * guards, shared through std::shared_ptr. write_shared and read_shared take the lock and return a
 * guard whose destructor unlocks it. release_shared drops one reference, and the last one destroys
 * the cell.
 */
#include "shared/shared_state.h"

#include <pthread.h>

#include "shared/fatal.h"

namespace tarvok {

struct SharedStateCell {
    explicit SharedStateCell(SharedState initial) : state(std::move(initial)) {
        // A lock that cannot be initialised ends the process, so every cell that exists holds a
        // usable lock.
        if (pthread_rwlock_init(&lock, nullptr) != 0) {
            fatal_fault("Creating shared state lock");
        }
    }
    SharedStateCell(const SharedStateCell&) = delete;
    SharedStateCell& operator=(const SharedStateCell&) = delete;

    // The device list goes first, then the status text, then the lock.
    ~SharedStateCell() {
        std::vector<DeviceEntry>().swap(state.devices);
        std::string().swap(state.status);
        pthread_rwlock_destroy(&lock);
    }

    pthread_rwlock_t lock{};
    SharedState state;
};

SharedStateHandle::SharedStateHandle() : SharedStateHandle(SharedState{}) {}

SharedStateHandle::SharedStateHandle(SharedState initial)
    : cell_(std::make_shared<SharedStateCell>(std::move(initial))) {}

long SharedStateHandle::use_count() const { return cell_.use_count(); }

SharedWriteAccess write_shared(const SharedStateHandle& handle) {
    SharedStateCell* cell = handle.cell_.get();
    // A released handle has no cell. Both that case and a lock call that returns an error end the
    // process, as when one thread asks for the write lock twice.
    if (cell == nullptr || pthread_rwlock_wrlock(&cell->lock) != 0) {
        fatal_fault("Accessing shared state");
    }
    return SharedWriteAccess(cell, &cell->state);
}

SharedReadAccess read_shared(const SharedStateHandle& handle) {
    SharedStateCell* cell = handle.cell_.get();
    if (cell == nullptr || pthread_rwlock_rdlock(&cell->lock) != 0) {
        fatal_fault("Reading shared state");
    }
    return SharedReadAccess(cell, &cell->state);
}

SharedWriteAccess::~SharedWriteAccess() { pthread_rwlock_unlock(&cell_->lock); }

SharedReadAccess::~SharedReadAccess() { pthread_rwlock_unlock(&cell_->lock); }

void release_shared(SharedStateHandle&& handle) { handle.cell_.reset(); }

}  // namespace tarvok
