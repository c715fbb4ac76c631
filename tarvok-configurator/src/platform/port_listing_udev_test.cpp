// The Linux port listing against a fake device tree. The binary runs under
// umockdev-wrapper, which points libudev and the /dev and /sys paths at the
// testbed that each test builds.

#include <gtest/gtest.h>
#include <umockdev.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/port_listing.h"

namespace tarvok {
namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// The sysfs devices of one test, each given once however many ttys share it:
// sysfs path -> the lines of its description after the P: line.
class DeviceTree {
public:
    void device(const std::string& path, const std::string& lines) { devices_.emplace(path, lines); }

    // The paths in sorted order, so that every parent comes before its
    // children.
    [[nodiscard]] const std::map<std::string, std::string>& devices() const { return devices_; }

private:
    std::map<std::string, std::string> devices_;
};

class PortListingUdev : public testing::Test {
protected:
    void SetUp() override {
        testbed_.reset(umockdev_testbed_new());
        ASSERT_NE(testbed_, nullptr);
        // Asked only once a testbed exists: the answer is whether /sys now
        // leads to it, and it is kept for the rest of the process.
        ASSERT_TRUE(umockdev_in_mock_environment()) << "this test must run under umockdev-wrapper";
    }

    void install(const DeviceTree& tree) {
        for (const auto& [path, lines] : tree.devices()) {
            const std::string description = "P: " + path + "\n" + lines;
            GError* error = nullptr;
            const bool added = umockdev_testbed_add_from_string(testbed_.get(), description.c_str(), &error);
            ASSERT_TRUE(added) << (error != nullptr ? error->message : "unknown error") << "\n"
                               << description;
        }
    }

    // Replaces the first `from` in the testbed file at `path` (relative to
    // the testbed's root) by `to`.
    void replace_in_file(const std::string& path, const std::string& from, const std::string& to) {
        gchar* root = umockdev_testbed_get_root_dir(testbed_.get());
        const std::string file = std::string(root) + "/" + path;
        g_free(root);
        std::string content;
        {
            std::ifstream in(file, std::ios::binary);
            ASSERT_TRUE(in) << file;
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const auto at = content.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << file;
        content.replace(at, from.size(), to);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.flush()) << file;
    }

    std::vector<PortRecord> list() {
        auto ports = list_ports();
        EXPECT_TRUE(ports.has_value()) << (ports ? "" : ports.error().message());
        return ports ? *ports : std::vector<PortRecord>{};
    }

private:
    std::unique_ptr<UMockdevTestbed, GObjectUnref> testbed_;
};

std::string driver_link(const std::string& bus, const std::string& driver) {
    return "E: DRIVER=" + driver + "\nL: driver=../../bus/" + bus + "/drivers/" + driver + "\n";
}

// What stands at a tty's device node in the testbed. Where the testbed has
// no file, umockdev lets the path through to the real /dev, so the names of
// missing nodes are ones that no real system has.
enum class Node {
    Terminal,     // a pseudo-terminal
    NotTerminal,  // a plain file: opens, but has no terminal settings
    Missing,      // named in DEVNAME but not there
};

// The lines of a tty with the device node /dev/`node`.
std::string tty_lines(const std::string& node, Node state, const std::string& properties = "") {
    std::string lines;
    if (state == Node::Terminal) {
        lines = "N: " + node + "\n";
    } else if (state == Node::NotTerminal) {
        lines = "N: " + node + "=54564F4B\n";
    }
    return lines + "E: DEVNAME=/dev/" + node + "\nE: SUBSYSTEM=tty\n" + properties;
}

// A USB serial adapter: tty, usb-serial port, USB interface, USB device.
// `properties` are extra E: lines of the tty.
void usb_adapter(DeviceTree& tree, const std::string& port, const std::string& node,
                 const std::string& properties) {
    const std::string device = "/devices/pci0000:00/0000:00:14.0/usb1/" + port;
    const std::string interface = device + "/" + port + ":1.0";
    tree.device(device, "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n");
    tree.device(interface, "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n");
    tree.device(interface + "/" + node, "E: SUBSYSTEM=usb-serial\n" + driver_link("usb-serial", "ftdi_sio"));
    tree.device(interface + "/" + node + "/tty/" + node,
                tty_lines(node, Node::Terminal, "E: ID_BUS=usb\n" + properties));
}

// A port of the 8250 platform device as Linux 6.5 and later lay it out: the
// serial core's controller and port devices lie between the tty and the
// device that the serial8250 driver drives.
void serial8250_port_via_serial_base(DeviceTree& tree, int index, Node node_state) {
    const std::string platform = "/devices/platform/serial8250";
    const std::string controller = platform + "/serial8250:0";
    const std::string port = controller + "/serial8250:0." + std::to_string(index);
    const std::string node = "ttyS" + std::to_string(index);
    tree.device(platform, "E: SUBSYSTEM=platform\n" + driver_link("platform", "serial8250"));
    tree.device(controller, "E: SUBSYSTEM=serial-base\n" + driver_link("serial-base", "ctrl"));
    tree.device(port, "E: SUBSYSTEM=serial-base\n" + driver_link("serial-base", "port"));
    tree.device(port + "/tty/" + node, tty_lines(node, node_state));
}

// A port of the 8250 platform device as earlier kernels lay it out: the tty
// right under the device that the driver drives.
void serial8250_port_on_parent(DeviceTree& tree, int index, Node node_state) {
    const std::string platform = "/devices/platform/serial8250";
    const std::string node = "ttyS" + std::to_string(index);
    tree.device(platform, "E: SUBSYSTEM=platform\n" + driver_link("platform", "serial8250"));
    tree.device(platform + "/tty/" + node, tty_lines(node, node_state));
}

// A tty of a PCI serial card, whose driver is not serial8250.
void pci_port(DeviceTree& tree, const std::string& slot, const std::string& node, Node node_state,
              const std::string& properties) {
    const std::string device = "/devices/pci0000:00/" + slot;
    tree.device(device, "E: SUBSYSTEM=pci\n" + driver_link("pci", "serial"));
    tree.device(device + "/tty/" + node, tty_lines(node, node_state, "E: ID_BUS=pci\n" + properties));
}

struct Expected {
    std::string port_name;
    PortKind kind;
    std::optional<std::string> product;  // for USB ports
};

void expect_records(const std::vector<PortRecord>& ports, const std::vector<Expected>& expected) {
    std::vector<std::string> names;
    for (const auto& port : ports) {
        names.push_back(port.port_name);
    }
    std::vector<std::string> expected_names;
    for (const auto& e : expected) {
        expected_names.push_back(e.port_name);
    }
    ASSERT_EQ(names, expected_names);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i].port_name);
        EXPECT_EQ(ports[i].kind, expected[i].kind);
        EXPECT_EQ(ports[i].usb.has_value(), expected[i].kind == PortKind::Usb);
        if (ports[i].usb) {
            EXPECT_EQ(ports[i].usb->product, expected[i].product);
        }
    }
}

TEST_F(PortListingUdev, NoTtyDevicesListsNoPorts) {
    EXPECT_TRUE(list().empty());
}

TEST_F(PortListingUdev, ListsPortsInEnumerationOrderWithKindsAndProducts) {
    DeviceTree tree;
    usb_adapter(tree, "1-1", "ttyUSB0",
                "E: ID_VENDOR_ID=0403\n"
                "E: ID_MODEL_ID=6001\n"
                "E: ID_MODEL_ENC=TARvok\\x20Loader\n"
                "E: ID_MODEL=TARvok_Loader_not_used\n");
    usb_adapter(tree, "1-2", "ttyUSB1",
                "E: ID_VENDOR_ID=10c4\n"
                "E: ID_MODEL_ID=ea60\n");
    usb_adapter(tree, "1-3", "ttyUSB2",
                "E: ID_VENDOR_ID=1a86\n"
                "E: ID_MODEL_ID=7523\n"
                "E: ID_MODEL_ENC=\n");
    usb_adapter(tree, "1-4", "ttyUSB3",
                "E: ID_VENDOR_ID=12345\n"
                "E: ID_MODEL_ID=6001\n"
                "E: ID_MODEL=Bad_vendor\n");
    usb_adapter(tree, "1-5", "ttyUSB4",
                "E: ID_VENDOR_ID=zz\n"
                "E: ID_MODEL_ID=6001\n"
                "E: ID_MODEL=Bad_vendor\n");
    usb_adapter(tree, "1-6", "ttyUSB5",
                "E: ID_VENDOR_ID=0403\n"
                "E: ID_MODEL_ID=6015\n"
                "E: ID_MODEL_ENC=bad\\x2\n"
                "E: ID_MODEL=FT230X_Basic_UART\n");
    // A USB tty without a device node.
    tree.device("/devices/pci0000:00/0000:00:14.0/usb1/1-7", "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n");
    tree.device("/devices/pci0000:00/0000:00:14.0/usb1/1-7/1-7:1.0",
                "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n" + driver_link("usb", "cdc_acm"));
    tree.device("/devices/pci0000:00/0000:00:14.0/usb1/1-7/1-7:1.0/tty/ttyACM0",
                "E: SUBSYSTEM=tty\nE: ID_BUS=usb\nE: ID_VENDOR_ID=2341\nE: ID_MODEL_ID=0043\n");
    // A PCI card without the USB properties. It is not probed, so a node
    // that cannot be opened does not keep it out.
    pci_port(tree, "0000:00:16.3", "ttyS4", Node::NotTerminal, "");
    // A USB bridge that udev found under PCI.
    pci_port(tree, "0000:00:1c.0", "ttyCH343USB0", Node::Terminal,
             "E: ID_USB_VENDOR_ID=1a86\n"
             "E: ID_USB_MODEL_ID=55d3\n"
             "E: ID_USB_VENDOR=QinHeng_Electronics\n"
             "E: ID_USB_MODEL=USB_Single_Serial\n"
             "E: ID_USB_MODEL_ENC=USB\\x20Single\\x20Serial_Port\n"
             "E: ID_USB_SERIAL_SHORT=5434012345\n"
             "E: ID_MODEL_FROM_DATABASE=not used\n");
    // A tty on some other bus.
    tree.device("/devices/platform/fe201000.serial",
                "E: SUBSYSTEM=amba\n" + driver_link("amba", "uart-pl011"));
    tree.device("/devices/platform/fe201000.serial/tty/ttyAMA0", tty_lines("ttyAMA0", Node::Terminal));
    // A device node path that is not UTF-8 text (umockdev takes only UTF-8,
    // so the byte is put into the kernel's record afterwards).
    usb_adapter(tree, "1-8", "ttyUSB9",
                "E: ID_VENDOR_ID=0403\n"
                "E: ID_MODEL_ID=6001\n");
    // A virtual console: no parent device.
    tree.device("/devices/virtual/tty/tty1", tty_lines("tty1", Node::Terminal));
    ASSERT_NO_FATAL_FAILURE(install(tree));
    ASSERT_NO_FATAL_FAILURE(replace_in_file(
        "sys/devices/pci0000:00/0000:00:14.0/usb1/1-8/1-8:1.0/ttyUSB9/tty/ttyUSB9/uevent", "DEVNAME=ttyUSB9",
        "DEVNAME=ttyUSB" + std::string(1, '\xff') + "9"));

    expect_records(list(), {
                               {"/dev/ttyUSB0", PortKind::Usb, "TARvok Loader"},
                               {"/dev/ttyUSB1", PortKind::Usb, std::nullopt},
                               {"/dev/ttyUSB2", PortKind::Usb, ""},
                               {"/dev/ttyUSB5", PortKind::Usb, "FT230X Basic UART"},
                               {"/dev/ttyS4", PortKind::Pci, std::nullopt},
                               {"/dev/ttyCH343USB0", PortKind::Usb, "USB Single Serial Port"},
                               {"/dev/ttyAMA0", PortKind::Unknown, std::nullopt},
                           });
}

TEST_F(PortListingUdev, UsbDetailsComeFromTheProperties) {
    DeviceTree tree;
    usb_adapter(tree, "1-1", "ttyUSB0",
                "E: ID_VENDOR_ID=0403\n"
                "E: ID_MODEL_ID=6001\n"
                "E: ID_SERIAL_SHORT=TV000123\n"
                "E: ID_VENDOR_ENC=QOR\\x20Labs\n"
                "E: ID_MODEL_ENC=TARvok\\x20Loader\n");
    ASSERT_NO_FATAL_FAILURE(install(tree));
    const auto ports = list();
    ASSERT_EQ(ports.size(), 1U);
    const UsbPortInfo expected{.vendor_id = 0x0403,
                               .product_id = 0x6001,
                               .serial_number = "TV000123",
                               .manufacturer = "QOR Labs",
                               .product = "TARvok Loader"};
    EXPECT_EQ(ports[0].usb, expected);
}

TEST_F(PortListingUdev, Serial8250PortsAreListedOnlyWhenTheyOpen) {
    DeviceTree tree;
    // Behind the serial-base devices (Linux 6.5 and later).
    serial8250_port_via_serial_base(tree, 1, Node::Terminal);
    serial8250_port_via_serial_base(tree, 2, Node::NotTerminal);
    serial8250_port_via_serial_base(tree, 97, Node::Missing);
    // Right under the driven device (earlier kernels).
    serial8250_port_on_parent(tree, 3, Node::Terminal);
    serial8250_port_on_parent(tree, 5, Node::NotTerminal);
    serial8250_port_on_parent(tree, 98, Node::Missing);
    ASSERT_NO_FATAL_FAILURE(install(tree));

    expect_records(list(), {
                               {"/dev/ttyS1", PortKind::Unknown, std::nullopt},
                               {"/dev/ttyS3", PortKind::Unknown, std::nullopt},
                           });
}

}  // namespace
}  // namespace tarvok
