#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvok/link/chained_error.h"
#include "platform/port_listing.h"
#include "shared/device_entry.h"
#include "shared/shared_state.h"
#include "shared/worker_slot.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// The status text while a search runs.
inline constexpr std::string_view SEARCHING_STATUS = "Searching for serial devices...";

// Where the search gets its port records from: list_ports() in the program,
// anything else in tests.
using PortListing = expected<std::vector<PortRecord>, ListingError>;
using PortLister = std::function<PortListing()>;

// One port record as a device list entry: the port name as path; the label
// "<name> (<product>)" for a USB-attached port ("Unknown" when the record
// carries no product text, an empty one kept as it is) and the bare name for
// any other; `other` set when the port is not USB-attached.
DeviceEntry device_entry_for(const PortRecord& record);

// "Found {applicable} applicable serial device{s} ({total} total)", the
// plural following {applicable} alone.
std::string found_status_text(std::size_t applicable, std::size_t total);

// The status after a failed listing: "Listing available devices failed: "
// and the listing error's text.
std::string listing_failed_status_text(const ListingError& error);

// The body of the search thread: publishes "Searching for serial devices...",
// lists the ports without holding a lock, then replaces the device list and
// the final status text together under one write lock. A failed listing
// keeps the previous list and says in the status why the listing failed.
// The thread's reference to the shared state is given back at the end.
void search_devices(SharedStateHandle shared);
void search_devices(SharedStateHandle shared, const PortLister& list);

// Starts a search into `worker` unless it is busy: takes a new reference to
// the shared state and starts search_devices with it. Returns whether a
// search was started.
bool start_device_search(WorkerSlot& worker, const SharedStateHandle& shared);
bool start_device_search(WorkerSlot& worker, const SharedStateHandle& shared, PortLister list);

}  // namespace tarvok
