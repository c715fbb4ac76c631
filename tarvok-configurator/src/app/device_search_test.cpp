/*
 * Tests how records become entries, the status texts, search_devices over injected listers, and
 * start_device_search against a WorkerSlot. Listers are plain lambdas, so the platform listing
 * runs only in the last test. Tests that need a busy slot hold it with a lambda that waits on a
 * promise. They poll with eventually until the slot is free before reading the shared state. One
 * test runs up to 300 searches against a reading loop to check that the list and its count text
 * always change together.
 */
#include "app/device_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/configurator_app.h"
#include "device_entry_print.h"
#include "eventually.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

// Vendor and model ids are fixed; only the name and product reach the entries.
PortRecord usb(std::string name, std::optional<std::string> product) {
    return PortRecord{std::move(name), PortKind::Usb,
                      UsbPortInfo{0x0403, 0x6001, "A1", "FTDI", std::move(product)}};
}
// Non-USB records carry no usb info.
PortRecord pci(std::string name) { return PortRecord{std::move(name), PortKind::Pci, std::nullopt}; }
PortRecord unknown(std::string name) { return PortRecord{std::move(name), PortKind::Unknown, std::nullopt}; }

// A lister that always succeeds with a copy of the same records on each call.
PortLister listing_of(std::vector<PortRecord> records) {
    return [records = std::move(records)]() -> PortListing { return records; };
}

// --- Entries and texts ---------------------------------------------------------

TEST(DeviceSearch, PortRecordsBecomeEntries) {
    struct Case {
        PortRecord record;
        DeviceEntry entry;
    };
    // The fourth case is USB-kind with no usb info and still gets "(Unknown)"; the last shows
    // parentheses inside the product kept as they are.
    const Case cases[] = {
        {usb("/dev/ttyUSB0", "TARvok Loader"), {"/dev/ttyUSB0", "/dev/ttyUSB0 (TARvok Loader)", false}},
        {usb("/dev/ttyUSB1", std::nullopt), {"/dev/ttyUSB1", "/dev/ttyUSB1 (Unknown)", false}},
        {usb("/dev/ttyACM0", ""), {"/dev/ttyACM0", "/dev/ttyACM0 ()", false}},
        {PortRecord{"/dev/ttyUSB2", PortKind::Usb, std::nullopt},
         {"/dev/ttyUSB2", "/dev/ttyUSB2 (Unknown)", false}},
        {pci("/dev/ttyS4"), {"/dev/ttyS4", "/dev/ttyS4", true}},
        {unknown("/dev/ttyS0"), {"/dev/ttyS0", "/dev/ttyS0", true}},
        {usb("COM7", "USB Serial Device (COM7)"), {"COM7", "COM7 (USB Serial Device (COM7))", false}},
    };
    for (const Case& c : cases) {
        const DeviceEntry entry = device_entry_for(c.record);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(entry.port.native(), c.entry.port.native());  // exact, not only the same components
    }
}

// The plural follows the applicable count alone: 0 of 2 is plural, 1 of 3 singular, and 11 of 1000
// plural.
TEST(DeviceSearch, FoundTextFollowsTheApplicableCountForThePlural) {
    EXPECT_EQ(found_status_text(0, 0), "Found 0 applicable serial devices (0 total)");
    EXPECT_EQ(found_status_text(1, 3), "Found 1 applicable serial device (3 total)");
    EXPECT_EQ(found_status_text(0, 2), "Found 0 applicable serial devices (2 total)");
    EXPECT_EQ(found_status_text(1, 1), "Found 1 applicable serial device (1 total)");
    EXPECT_EQ(found_status_text(2, 2), "Found 2 applicable serial devices (2 total)");
    EXPECT_EQ(found_status_text(11, 1000), "Found 11 applicable serial devices (1000 total)");
}

// --- The search over an injected listing -----------------------------------

struct SearchCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* name;
    std::vector<PortRecord> records;
    std::vector<DeviceEntry> entries;
    std::string status;
};

TEST(DeviceSearch, ReplacesListAndStatus) {
    const SearchCase cases[] = {
        {"no port at all", {}, {}, "Found 0 applicable serial devices (0 total)"},
        {"one USB port and two others",
         {pci("/dev/ttyS4"), usb("/dev/ttyUSB0", "TARvok"), unknown("/dev/ttyS0")},
         {{"/dev/ttyS4", "/dev/ttyS4", true},
          {"/dev/ttyUSB0", "/dev/ttyUSB0 (TARvok)", false},
          {"/dev/ttyS0", "/dev/ttyS0", true}},
         "Found 1 applicable serial device (3 total)"},
        {"two ports, neither USB",
         {unknown("/dev/ttyS1"), pci("/dev/ttyS0")},
         {{"/dev/ttyS1", "/dev/ttyS1", true}, {"/dev/ttyS0", "/dev/ttyS0", true}},
         "Found 0 applicable serial devices (2 total)"},
        {"two identical adapters, listing order kept, nothing merged",
         {usb("/dev/ttyUSB1", "FT232R USB UART"), usb("/dev/ttyUSB0", "FT232R USB UART"),
          usb("/dev/ttyUSB1", "FT232R USB UART")},
         {{"/dev/ttyUSB1", "/dev/ttyUSB1 (FT232R USB UART)", false},
          {"/dev/ttyUSB0", "/dev/ttyUSB0 (FT232R USB UART)", false},
          {"/dev/ttyUSB1", "/dev/ttyUSB1 (FT232R USB UART)", false}},
         "Found 3 applicable serial devices (3 total)"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a stale one-entry list and status, so an empty result proves the
        // old list was replaced, not appended to.
        const SharedStateHandle shared(
            SharedState{{DeviceEntry{"/dev/old", "/dev/old", true}}, "Initializing..."});
        search_devices(shared, listing_of(c.records));
        const SharedReadAccess state = read_shared(shared);
        EXPECT_EQ(state->devices, c.entries);
        EXPECT_EQ(state->status, c.status);
        EXPECT_EQ(shared.use_count(), 1);  // the search gave its reference back
    }
}

// While the ports are listed no lock is held: the GUI can read and sees the
// previous list under the searching text.
TEST(DeviceSearch, ListsWithoutHoldingTheLock) {
    const std::vector<DeviceEntry> previous{{"/dev/ttyUSB7", "/dev/ttyUSB7 (Old)", false}};
    const SharedStateHandle shared(SharedState{previous, "Initializing..."});
    // Filled inside the lister, that is between the search's two writes.
    std::optional<SharedState> seen;
    search_devices(shared, [&]() -> PortListing {
        const SharedReadAccess state = read_shared(shared);  // would fail if the search held the lock
        seen = *state;
        return std::vector<PortRecord>{usb("/dev/ttyUSB0", "TARvok")};
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->status, "Searching for serial devices...");
    EXPECT_EQ(seen->devices, previous);
    // The final text counts the single USB record the lister returned.
    EXPECT_EQ(read_shared(shared)->status, "Found 1 applicable serial device (1 total)");
}

TEST(DeviceSearch, FailedListingKeepsThePreviousListAndSaysWhy) {
    const std::vector<DeviceEntry> previous{{"/dev/ttyUSB7", "/dev/ttyUSB7 (Old)", false}};
    const SharedStateHandle shared(SharedState{previous, "Initializing..."});
    search_devices(shared, []() -> PortListing {
        // The search must put the listing context in front of this text.
        return unexpected(
            ListingError("Scanning the tty devices failed: Permission denied (os error 13)"));
    });
    const SharedReadAccess state = read_shared(shared);
    EXPECT_EQ(
        state->status,
        "Listing available devices failed: Scanning the tty devices failed: Permission denied (os error 13)");
    EXPECT_EQ(state->devices, previous);
    // The reference is given back on the failure path too.
    EXPECT_EQ(shared.use_count(), 1);
}

// --- Starting the search into the worker slot ---------------------------------

TEST(DeviceSearch, StartWhileBusyDoesNothing) {
    const SharedStateHandle shared(SharedState{{}, "Updating..."});
    WorkerSlot worker;
    std::promise<void> release;
    // Keeps the slot busy until release is set; the future is moved into the closure.
    ASSERT_TRUE(worker.start([go = release.get_future()]() mutable { go.wait(); }));

    // Set only if the lister runs, which a refused start must prevent.
    std::atomic<bool> listed{false};
    EXPECT_FALSE(start_device_search(worker, shared, [&]() -> PortListing {
        listed = true;
        return std::vector<PortRecord>{};
    }));
    EXPECT_EQ(shared.use_count(), 1);  // no reference taken
    EXPECT_TRUE(worker.busy());        // the running worker keeps the slot
    release.set_value();
    // The blocker has ended here, so a search started anyway would have written its status by the
    // checks below.
    ASSERT_TRUE(eventually([&] { return !worker.busy(); }));
    EXPECT_FALSE(listed);
    EXPECT_EQ(read_shared(shared)->status, "Updating...");
}

TEST(DeviceSearch, StartAfterAFinishedWorkerRunsANewSearch) {
    const SharedStateHandle shared(SharedState{{}, "Updated!"});
    WorkerSlot worker;
    // A worker that has run and finished must not stop a new start.
    ASSERT_TRUE(worker.start([] {}));
    ASSERT_TRUE(eventually([&] { return !worker.busy(); }));

    ASSERT_TRUE(
        start_device_search(worker, shared, listing_of({usb("/dev/ttyUSB0", "TARvok"), pci("/dev/ttyS0")})));
    ASSERT_TRUE(eventually([&] { return !worker.busy(); }));
    // Finished only after its last write and its release: all is visible now.
    const SharedReadAccess state = read_shared(shared);
    EXPECT_EQ(state->status, "Found 1 applicable serial device (2 total)");
    EXPECT_EQ(state->devices.size(), 2U);
    EXPECT_EQ(shared.use_count(), 1);
}

// Searches run one after the other while the GUI side reads in a loop: no
// read ever sees a list beside a text that counts another list. While the
// searching text shows, the list is still the one of the search before, so
// a new list never shows beside the searching text either.
TEST(DeviceSearch, ResultIsNeverSeenHalfWritten) {
    const SharedStateHandle shared(SharedState{{}, "Initializing..."});
    WorkerSlot worker;
    std::atomic<int> round{0};
    // Each call returns 0 to 5 records alternating USB and PCI, so consecutive searches differ in
    // length and count; round 3 gives ttyUSB0, ttyS1 and ttyUSB2, which is 2 of 3.
    const PortLister growing = [&round]() -> PortListing {
        const int n = round.fetch_add(1) % 6;
        std::vector<PortRecord> records;
        for (int i = 0; i < n; ++i) {
            records.push_back(i % 2 == 0 ? usb("/dev/ttyUSB" + std::to_string(i), "X")
                                         : pci("/dev/ttyS" + std::to_string(i)));
        }
        return records;
    };
    int searches = 0;
    int searching_reads = 0;
    std::vector<DeviceEntry> previous_list;  // the list when the running search started
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Bounded both by count and by a 30 second deadline, so a stuck worker ends the loop and then
    // fails the count check.
    while (searches < 300 && std::chrono::steady_clock::now() < deadline) {
        if (!worker.busy()) {
            // Nothing writes between this read and the start.
            previous_list = read_shared(shared)->devices;
            // Only searches that really started are counted.
            if (start_device_search(worker, shared, growing)) {
                ++searches;
            }
        }
        const SharedReadAccess state = read_shared(shared);
        // Until the first search writes, the initial text has no list to check against.
        if (state->status == "Initializing...") {
            continue;
        }
        if (state->status == SEARCHING_STATUS) {
            ++searching_reads;
            ASSERT_EQ(state->devices, previous_list) << "a new list beside the searching text";
            continue;
        }
        // Recounts the entries the same way publish_devices does and compares the exact text, so a
        // list paired with another list's text fails.
        std::size_t applicable = 0;
        for (const DeviceEntry& entry : state->devices) {
            applicable += entry.other ? 0 : 1;
        }
        ASSERT_EQ(state->status, found_status_text(applicable, state->devices.size()));
    }
    EXPECT_EQ(searches, 300);
    // Shows the loop really caught the window between the two writes.
    EXPECT_GT(searching_reads, 0);
    ASSERT_TRUE(eventually([&] { return !worker.busy(); }));
    // Every one of the searches gave its reference back.
    EXPECT_EQ(shared.use_count(), 1);
}

// The application object's own entry point starts the production search
// into its slot, and does nothing while the slot is busy.
TEST(DeviceSearch, ApplicationStartsItsSearchUnlessBusy) {
    // Uses the production lister, so the final text depends on the machine's ports.
    ConfiguratorApp app;
    std::promise<void> release;
    ASSERT_TRUE(app.worker.start([go = release.get_future()]() mutable { go.wait(); }));
    // Marker text that a search would overwrite if the busy start had run one.
    write_shared(app.shared)->status = "Updating...";
    app.start_device_search();
    // The refused start took no reference.
    EXPECT_EQ(app.shared.use_count(), 1);
    release.set_value();
    ASSERT_TRUE(eventually([&] { return !app.busy(); }));
    EXPECT_EQ(read_shared(app.shared)->status, "Updating...");

    app.start_device_search();
    ASSERT_TRUE(eventually([&] { return !app.busy(); }));
    const std::string status = read_shared(app.shared)->status;
    // Either outcome is accepted, since the real listing may fail on the test machine.
    EXPECT_TRUE(status.starts_with("Found ") || status.starts_with("Listing available devices failed: "))
        << status;
}

}  // namespace
}  // namespace tarvok
