/*
 * Turns platform port records into device list entries and runs the device search on a worker
 * thread. start_device_search gives a WorkerSlot its own copy of the shared-state handle and a
 * lister. search_devices then writes the searching text under one write lock and calls the lister
 * with no lock held. On success it publishes the entries and their count text together under a
 * second lock; on failure it writes only the failure text. The thread's handle is given back
 * through release_shared as the last step.
 */
#include "app/device_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/configurator_app.h"
#include "errors/context_error.h"

namespace tarvok {

namespace {

// The port name is UTF-8 text on every platform.
std::filesystem::path port_path(const std::string& name) {
    // Building the path from a char8_t string makes the bytes read as UTF-8 instead of the native
    // narrow encoding, so a name like "COM7" keeps its exact text.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::vector<DeviceEntry> device_entries(const std::vector<PortRecord>& records) {
    std::vector<DeviceEntry> entries;
    // One entry per record in listing order; duplicate records stay duplicates and nothing is
    // merged or sorted.
    entries.reserve(records.size());
    for (const PortRecord& record : records) {
        entries.push_back(device_entry_for(record));
    }
    return entries;
}

void set_status(const SharedStateHandle& shared, std::string text) {
    const SharedWriteAccess state = write_shared(shared);
    state->status = std::move(text);
}

// The list and the text that counts it change together, under one lock.
void publish_devices(const SharedStateHandle& shared, std::vector<DeviceEntry> entries) {
    const SharedWriteAccess state = write_shared(shared);
    state->devices = std::move(entries);
    // Counts the USB-attached entries, those with other false; one USB and two PCI ports give 1
    // applicable of 3.
    const auto applicable = static_cast<std::size_t>(std::count_if(
        state->devices.begin(), state->devices.end(), [](const DeviceEntry& e) { return !e.other; }));
    state->status = found_status_text(applicable, state->devices.size());
}

}  // namespace

DeviceEntry device_entry_for(const PortRecord& record) {
    if (record.kind != PortKind::Usb) {
        return DeviceEntry{port_path(record.port_name), record.port_name, true};
    }
    // A USB-kind record may carry no usb info at all; its product then counts as absent and the
    // label reads "(Unknown)".
    const std::optional<std::string>* product = record.usb ? &record.usb->product : nullptr;
    // Only an absent product falls back to "Unknown"; an empty product string is kept and gives
    // "name ()".
    const std::string& product_text = product != nullptr && product->has_value() ? **product : "Unknown";
    return DeviceEntry{port_path(record.port_name), record.port_name + " (" + product_text + ")", false};
}

std::string found_status_text(std::size_t applicable, std::size_t total) {
    return fmt::format("Found {} applicable serial device{} ({} total)", applicable,
                       applicable == 1 ? "" : "s", total);
}

std::string listing_failed_status_text(const ListingError& error) {
    const ContextError failure = ContextError::wrap("Listing available devices", error);
    const std::vector<std::string> messages = chain_messages(failure);
    // The wrapping context comes first, so the text is "Listing available devices failed", then
    // each inner message after ": ".
    std::string text = messages.front() + " failed";
    for (std::size_t i = 1; i < messages.size(); ++i) {
        text += ": " + messages[i];
    }
    return text;
}

void search_devices(SharedStateHandle shared) { search_devices(std::move(shared), list_ports); }

void search_devices(SharedStateHandle shared, const PortLister& list) {
    std::string searching(SEARCHING_STATUS);  // built before the lock is taken
    set_status(shared, std::move(searching));

    // Runs with no lock held, so a reader meanwhile sees the previous list beside the searching
    // text.
    PortListing ports = list();
    if (ports) {
        publish_devices(shared, device_entries(*ports));
    } else {
        // The previous list stays: it is still the list of the last completed search.
        set_status(shared, listing_failed_status_text(ports.error()));
    }
    // Giving the reference back comes after the last write, so once the worker is seen finished,
    // every write is visible and use_count is back to 1.
    release_shared(std::move(shared));
}

bool start_device_search(WorkerSlot& worker, const SharedStateHandle& shared) {
    return start_device_search(worker, shared, list_ports);
}

bool start_device_search(WorkerSlot& worker, const SharedStateHandle& shared, PortLister list) {
    // A busy slot means no handle copy is taken and the lister is never called.
    if (worker.busy()) {
        return false;
    }
    // This copy is the thread's own reference; it is moved into the closure and released by
    // search_devices.
    SharedStateHandle reference = shared;
    return worker.start([handle = std::move(reference), lister = std::move(list)]() mutable {
        search_devices(std::move(handle), lister);
    });
}

// The result is dropped: while the slot is busy the request is silently skipped.
void ConfiguratorApp::start_device_search() { tarvok::start_device_search(worker, shared); }

}  // namespace tarvok
