#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared/device_entry.h"

namespace tarvok {

// The state the GUI thread and the workers share.
struct SharedState {
    std::vector<DeviceEntry> devices;  // the list of the last completed search, in listing order
    std::string status;                // the status line
};

// The reader-writer lock and the state it guards (defined in shared_state.cpp).
struct SharedStateCell;

class SharedStateHandle;

// Exclusive access to the shared state; the write lock is held until this is
// destroyed. The handle it came from must outlive it.
class SharedWriteAccess {
public:
    SharedState& operator*() const { return *state_; }
    SharedState* operator->() const { return state_; }
    ~SharedWriteAccess();
    SharedWriteAccess(const SharedWriteAccess&) = delete;
    SharedWriteAccess& operator=(const SharedWriteAccess&) = delete;

private:
    friend SharedWriteAccess write_shared(const SharedStateHandle& handle);
    SharedWriteAccess(SharedStateCell* cell, SharedState* state) : cell_(cell), state_(state) {}
    SharedStateCell* cell_;
    SharedState* state_;
};

// Shared read access; the read lock is held until this is destroyed. The
// handle it came from must outlive it.
class SharedReadAccess {
public:
    const SharedState& operator*() const { return *state_; }
    const SharedState* operator->() const { return state_; }
    ~SharedReadAccess();
    SharedReadAccess(const SharedReadAccess&) = delete;
    SharedReadAccess& operator=(const SharedReadAccess&) = delete;

private:
    friend SharedReadAccess read_shared(const SharedStateHandle& handle);
    SharedReadAccess(SharedStateCell* cell, const SharedState* state) : cell_(cell), state_(state) {}
    SharedStateCell* cell_;
    const SharedState* state_;
};

// A reference-counted handle to a reader-writer lock holding one SharedState.
// Copying takes another reference; the state is destroyed with the last one
// (first the device list, then the status text, then the lock).
// The count is atomic, so handles may be copied and released on any thread.
class SharedStateHandle {
public:
    SharedStateHandle();  // over the all-empty state
    explicit SharedStateHandle(SharedState initial);

    // The number of references to this handle's state (for tests and checks);
    // 0 for a handle that has been released.
    [[nodiscard]] long use_count() const;

private:
    friend SharedWriteAccess write_shared(const SharedStateHandle& handle);
    friend SharedReadAccess read_shared(const SharedStateHandle& handle);
    friend void release_shared(SharedStateHandle&& handle);
    std::shared_ptr<SharedStateCell> cell_;
};

// Blocks until no reader and no other writer holds the lock. Ends the process
// with "Accessing shared state" if the lock cannot be taken.
SharedWriteAccess write_shared(const SharedStateHandle& handle);
// Blocks while a writer holds the lock. Ends the process with "Reading shared
// state" if the lock cannot be taken.
SharedReadAccess read_shared(const SharedStateHandle& handle);
// Gives up one reference; the last one destroys the state. The handle is
// empty afterwards and must not be used for access again.
void release_shared(SharedStateHandle&& handle);

}  // namespace tarvok
