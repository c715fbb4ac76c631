#pragma once

// The rules by which the port listings of both systems turn what the system
// records about a serial port into a PortRecord, or leave the port out. They
// are pure functions, so both systems' rules are tested on either.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/port_listing.h"

namespace tarvok {

// ---- Text helpers -------------------------------------------------------

// Decodes the \xNN escapes (two hexadecimal digits, either case) with which
// udev writes the *_ENC properties. Gives nothing when a backslash does not
// start such an escape, when the result is not valid UTF-8, or when it holds
// a NUL character.
std::optional<std::string> decode_udev_escapes(std::string_view encoded);

// A hexadecimal number (digits only, no sign or prefix, leading zeros
// allowed) whose value fits in 16 bits.
std::optional<std::uint16_t> parse_hex_u16(std::string_view text);

// `text` with every underscore replaced by a space.
std::string underscores_as_spaces(std::string text);

// ---- Linux: a tty device of udev ---------------------------------------

// The raw value of one udev property of a device, or nothing when the
// device does not carry it.
using UdevPropertyLookup = std::function<std::optional<std::string_view>(std::string_view name)>;

// The record of the tty device whose node is `devnode`, from its udev
// properties; nothing when the port is to be left out (a USB port whose
// vendor or model number is missing or not a 16-bit hexadecimal number).
// Property values that are not valid UTF-8 count as missing, except where
// only their presence is asked for.
std::optional<PortRecord> udev_port_record(std::string devnode, const UdevPropertyLookup& property);

// ---- Windows: a device of the setup class "Ports" ----------------------

struct UsbIds {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;

    friend bool operator==(const UsbIds&, const UsbIds&) = default;
};

// The USB vendor and product numbers in a device instance or hardware
// identifier such as "USB\VID_0403&PID_6001\A50285BI": the first "VID_" and
// the first "PID_" that are followed by four hexadecimal digits. Nothing
// unless both are there.
std::optional<UsbIds> parse_usb_ids(std::string_view device_id);

// Parallel ports share the setup class with the serial ports; their names
// begin with "LPT".
bool is_parallel_port_name(std::string_view port_name);

// The record of a port named `port_name` whose instance identifier (or,
// when that cannot be read, hardware identifier) is `device_id`: USB-attached
// when the identifier carries a USB vendor and product number, with the
// friendly name as the product text; of the unknown kind otherwise.
PortRecord windows_port_record(std::string port_name, std::string_view device_id,
                               std::optional<std::string> friendly_name,
                               std::optional<std::string> manufacturer);

}  // namespace tarvok
