// The serial ports of a Linux system: the devices of udev's "tty" subsystem.

#include <fcntl.h>
#include <libudev.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "tarvok/link/io_error.h"
#include "platform/port_listing.h"
#include "platform/port_listing_rules.h"
#include "text/utf8.h"

namespace tarvok {

namespace {

struct UdevUnref {
    void operator()(udev* context) const { udev_unref(context); }
};
struct UdevEnumerateUnref {
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
};
struct UdevDeviceUnref {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using UdevPtr = std::unique_ptr<udev, UdevUnref>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevEnumerateUnref>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeviceUnref>;

// "<what failed>: <the system's reason>", the reason given by a (positive)
// error number; libudev reports its failures as negative ones or in errno.
ListingError listing_error(std::string_view what, int error_number) {
    if (error_number == 0) {
        return ListingError(std::string(what));
    }
    return ListingError(fmt::format("{}: {}", what, IoError::from_os(error_number).message()));
}

// True when the serial8250 driver drives the tty's parent or any device
// above it. Before Linux 6.5 the parent of an 8250 tty was the 8250 platform
// device itself; since then the serial core puts its "serial-base"
// controller and port devices in between, so the chain is walked from the
// direct parent up to the root.
bool driven_by_serial8250(udev_device* parent) {
    for (udev_device* device = parent; device != nullptr; device = udev_device_get_parent(device)) {
        const char* driver = udev_device_get_driver(device);
        if (driver != nullptr && std::string_view(driver) == "serial8250") {
            return true;
        }
    }
    return false;
}

// The 8250 driver registers a tty for every port slot it has, with or
// without a UART behind it; only the slots with hardware can be opened. The
// test opens without blocking and without becoming the controlling terminal,
// asks for the terminal settings and closes again. It changes no setting, so
// a port in use (a serial console, say) is left as it was.
bool can_open_port(const char* devnode) {
    int fd = -1;
    do {
        fd = ::open(devnode, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    termios settings{};
    const bool is_terminal = ::tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return is_terminal;
}

// The record of one tty device, or nothing when it is to be left out.
std::optional<PortRecord> describe_tty(udev* context, const char* syspath) {
    UdevDevicePtr device(udev_device_new_from_syspath(context, syspath));
    if (!device) {
        return std::nullopt;
    }
    udev_device* parent = udev_device_get_parent(device.get());
    const char* devnode = udev_device_get_devnode(device.get());
    if (parent == nullptr || devnode == nullptr || !is_valid_utf8(devnode)) {
        return std::nullopt;
    }
    if (driven_by_serial8250(parent) && !can_open_port(devnode)) {
        return std::nullopt;
    }
    const UdevPropertyLookup property = [&device](std::string_view name) -> std::optional<std::string_view> {
        const char* value = udev_device_get_property_value(device.get(), std::string(name).c_str());
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string_view(value);
    };
    return udev_port_record(devnode, property);
}

}  // namespace

expected<std::vector<PortRecord>, ListingError> list_ports() {
    UdevPtr context(udev_new());
    if (!context) {
        // Without a device database there is nothing to list.
        return std::vector<PortRecord>{};
    }
    errno = 0;
    UdevEnumeratePtr enumeration(udev_enumerate_new(context.get()));
    if (!enumeration) {
        return unexpected(listing_error("Could not create the device enumeration", errno));
    }
    if (int result = udev_enumerate_add_match_subsystem(enumeration.get(), "tty"); result < 0) {
        return unexpected(
            listing_error("Could not restrict the device enumeration to \"tty\"", -result));
    }
    if (int result = udev_enumerate_scan_devices(enumeration.get()); result < 0) {
        return unexpected(listing_error("Could not scan the \"tty\" devices", -result));
    }

    std::vector<PortRecord> ports;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        if (auto port = describe_tty(context.get(), udev_list_entry_get_name(entry))) {
            ports.push_back(std::move(*port));
        }
    }
    return ports;
}

}  // namespace tarvok
