// One whole device search, as the program starts it, against a fake device
// tree: the binary runs under umockdev-wrapper, which points libudev and the
// /dev and /sys paths at the testbed.

#include <gtest/gtest.h>
#include <umockdev.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/configurator_app.h"
#include "app/device_search.h"
#include "device_entry_print.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;

// Deleter so the testbed is released with g_object_unref when the fixture ends.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Description lines giving the device a DRIVER property and a driver link under the bus's drivers
// directory.
std::string driver(const std::string& bus, const std::string& name) {
    return "E: DRIVER=" + name + "\nL: driver=../../bus/" + bus + "/drivers/" + name + "\n";
}

// A tty whose node /dev/`node` is a pseudo-terminal of the testbed.
std::string tty(const std::string& node, const std::string& properties) {
    // The "N:" line names the device node and each "E:" line adds a property; the extra properties
    // are appended unchanged.
    return "N: " + node + "\nE: DEVNAME=/dev/" + node + "\nE: SUBSYSTEM=tty\n" + properties;
}

class DeviceSearchUdev : public testing::Test {
protected:
    void SetUp() override {
        // The testbed is created first, then the wrapper is required, so a plain run fails here
        // with a message instead of reading the real device tree.
        testbed_.reset(umockdev_testbed_new());
        ASSERT_NE(testbed_, nullptr);
        ASSERT_TRUE(umockdev_in_mock_environment()) << "this test must run under umockdev-wrapper";
    }

    void add(const std::string& path, const std::string& lines) {
        // The sysfs path goes first as a "P:" line; a parse failure prints the GLib error and the
        // whole description.
        const std::string description = "P: " + path + "\n" + lines;
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_.get(), description.c_str(), &error))
            << (error != nullptr ? error->message : "unknown error") << "\n"
            << description;
    }

    // A USB serial adapter: USB device, interface, usb-serial port, tty.
    void usb_adapter(const std::string& port, const std::string& node, const std::string& properties) {
        // All adapters hang under one USB controller path; the port argument names the device and
        // its interface "<port>:1.0".
        const std::string device = "/devices/pci0000:00/0000:00:14.0/usb1/" + port;
        const std::string interface = device + "/" + port + ":1.0";
        add(device, "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n");
        add(interface, "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n");
        add(interface + "/" + node, "E: SUBSYSTEM=usb-serial\n" + driver("usb-serial", "ftdi_sio"));
        // The tty sits below the usb-serial port, with ID_BUS=usb plus the given properties.
        add(interface + "/" + node + "/tty/" + node, tty(node, "E: ID_BUS=usb\n" + properties));
    }

    // A tty of a PCI card whose driver is not serial8250.
    void pci_port(const std::string& slot, const std::string& node, const std::string& properties) {
        const std::string device = "/devices/pci0000:00/" + slot;
        // A PCI device bound to a driver named serial, with its tty directly below it.
        add(device, "E: SUBSYSTEM=pci\n" + driver("pci", "serial"));
        add(device + "/tty/" + node, tty(node, "E: ID_BUS=pci\n" + properties));
    }

private:
    std::unique_ptr<UMockdevTestbed, GObjectUnref> testbed_;
};

TEST_F(DeviceSearchUdev, ApplicationSearchPublishesTheListedPorts) {
    // The expected label comes from ID_MODEL_ENC with its escapes decoded, not from the
    // underscored ID_MODEL.
    ASSERT_NO_FATAL_FAILURE(usb_adapter("1-1", "ttyUSB0",
                                        "E: ID_VENDOR_ID=0403\nE: ID_MODEL_ID=6001\n"
                                        "E: ID_MODEL_ENC=TARvok\\x20Loader\\x28v2\\x29\n"
                                        "E: ID_MODEL=TARvok_Loader\n"));
    // No model text at all, so the expected label is "(Unknown)".
    ASSERT_NO_FATAL_FAILURE(usb_adapter("1-2", "ttyUSB1", "E: ID_VENDOR_ID=10c4\nE: ID_MODEL_ID=ea60\n"));
    // A vendor id that is not hexadecimal; this adapter is expected to be left out of the list.
    ASSERT_NO_FATAL_FAILURE(usb_adapter("1-3", "ttyUSB2", "E: ID_VENDOR_ID=zz\nE: ID_MODEL_ID=6001\n"));
    ASSERT_NO_FATAL_FAILURE(pci_port("0000:00:16.3", "ttyS4", ""));
    // A PCI-bus tty with ID_USB_* properties is expected as a USB entry, its label taken from
    // ID_USB_MODEL with underscores turned into spaces.
    ASSERT_NO_FATAL_FAILURE(
        pci_port("0000:00:1c.0", "ttyCH343USB0",
                 "E: ID_USB_VENDOR_ID=1a86\nE: ID_USB_MODEL_ID=55d3\n"
                 "E: ID_USB_VENDOR=QinHeng_Electronics\nE: ID_USB_MODEL=USB_Single_Serial\n"
                 "E: ID_USB_SERIAL_SHORT=5434012345\n"));

    ConfiguratorApp app;
    write_shared(app.shared)->status = "Initializing...";
    app.start_device_search();
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Polls every 5 ms for up to 20 s; the assertion below fails if the search never ended.
    while (app.busy() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(app.busy());

    const SharedReadAccess state = read_shared(app.shared);
    EXPECT_EQ(state->devices, (std::vector<DeviceEntry>{
                                  {"/dev/ttyUSB0", "/dev/ttyUSB0 (TARvok Loader(v2))", false},
                                  {"/dev/ttyUSB1", "/dev/ttyUSB1 (Unknown)", false},
                                  {"/dev/ttyS4", "/dev/ttyS4", true},
                                  {"/dev/ttyCH343USB0", "/dev/ttyCH343USB0 (USB Single Serial)", false},
                              }));
    // Three USB entries of four; ttyS4 is the only non-USB one.
    EXPECT_EQ(state->status, "Found 3 applicable serial devices (4 total)");
}

}  // namespace
}  // namespace tarvok
