#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tarvok/link/chained_error.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// How a serial port is attached to the computer.
enum class PortKind { Usb, Pci, Unknown };

// What the system tells about a USB-attached serial port.
struct UsbPortInfo {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::optional<std::string> serial_number;
    std::optional<std::string> manufacturer;
    // The product text; absent when the system records none. A present but
    // empty text is kept as it is.
    std::optional<std::string> product;

    friend bool operator==(const UsbPortInfo&, const UsbPortInfo&) = default;
};

// One serial port of the computer as the port listing yields it.
struct PortRecord {
    // The device node path on Linux, the COM name on Windows.
    std::string port_name;
    PortKind kind = PortKind::Unknown;
    // Present exactly when `kind` is PortKind::Usb.
    std::optional<UsbPortInfo> usb;

    friend bool operator==(const PortRecord&, const PortRecord&) = default;
};

// The port listing failed as a whole: the system's device list could not be
// read. The description says which step failed and why.
class ListingError final : public ChainedError {
public:
    explicit ListingError(std::string description) : description_(std::move(description)) {}

    [[nodiscard]] const std::string& description() const { return description_; }

    [[nodiscard]] std::string message() const override { return description_; }
    [[nodiscard]] const ChainedError* cause() const override { return nullptr; }
    [[nodiscard]] std::string debug_text() const override;

    friend bool operator==(const ListingError&, const ListingError&) = default;

private:
    std::string description_;
};

// The serial ports of the computer, in the order in which the system lists
// them. Ports that cannot be described are left out; only a failure to read
// the device list at all is an error.
expected<std::vector<PortRecord>, ListingError> list_ports();

}  // namespace tarvok
