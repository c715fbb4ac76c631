/*
 * Turns what udev or Windows records about a serial port into a PortRecord, or into nothing when
 * the port is to be left out, working only on strings and a property lookup. udev_port_record
 * picks a set of property names by ID_BUS, wraps the lookup in DeviceProperties and passes both to
 * usb_record, which reads the ids and display texts. The text helpers do the work on single
 * values. windows_port_record builds its record from the ids parse_usb_ids finds in a device
 * identifier.
 */
#include "platform/port_listing_rules.h"

#include <algorithm>
#include <array>

#include "tarvok/link/hex.h"
#include "text/utf8.h"

namespace tarvok {

namespace {

// The names under which udev records the details of a USB serial port: its
// own properties for a USB device, the ID_USB_* ones for a USB device that
// udev found under a PCI bus.
struct UsbPropertyNames {
    std::string_view vendor_id;
    std::string_view model_id;
    std::string_view serial;
    std::string_view vendor_enc;
    std::string_view vendor;
    std::string_view vendor_from_database;  // empty: no database fallback
    std::string_view model_enc;
    std::string_view model;
    std::string_view model_from_database;  // empty: no database fallback
};

constexpr UsbPropertyNames usb_device_properties{
    "ID_VENDOR_ID",  "ID_MODEL_ID", "ID_SERIAL_SHORT",
    "ID_VENDOR_ENC", "ID_VENDOR",   "ID_VENDOR_FROM_DATABASE",
    "ID_MODEL_ENC",  "ID_MODEL",    "ID_MODEL_FROM_DATABASE",
};

// Names for a USB device found under a PCI tty; the empty database names make text give nothing,
// so display_text stops after the plain property.
constexpr UsbPropertyNames usb_under_pci_properties{
    "ID_USB_VENDOR_ID",  "ID_USB_MODEL_ID", "ID_USB_SERIAL_SHORT",
    "ID_USB_VENDOR_ENC", "ID_USB_VENDOR",   "",
    "ID_USB_MODEL_ENC",  "ID_USB_MODEL",    "",
};

// A PCI tty counts as USB-attached when udev gives it all of these.
constexpr std::array<std::string_view, 5> usb_under_pci_required{
    "ID_USB_VENDOR_ID", "ID_USB_MODEL_ID", "ID_USB_VENDOR", "ID_USB_MODEL", "ID_USB_SERIAL_SHORT",
};

// Reads typed values through a UdevPropertyLookup held by reference, so the lookup must outlive
// this object; here it lives only within one udev_port_record call.
class DeviceProperties {
public:
    explicit DeviceProperties(const UdevPropertyLookup& lookup) : lookup_(lookup) {}

    [[nodiscard]] bool has(std::string_view name) const { return lookup_(name).has_value(); }

    // The value as text; a value that is not valid UTF-8 counts as missing.
    [[nodiscard]] std::optional<std::string> text(std::string_view name) const {
        // An empty name stands for no property at all and is never looked up.
        if (name.empty()) {
            return std::nullopt;
        }
        auto raw = lookup_(name);
        if (!raw || !is_valid_utf8(*raw)) {
            return std::nullopt;
        }
        return std::string(*raw);
    }

    // The decoded *_ENC property or, when it is missing or does not decode,
    // the plain one; underscores shown as spaces in both. Then the database
    // text unchanged, where there is one.
    [[nodiscard]] std::optional<std::string> display_text(std::string_view encoded_name,
                                                          std::string_view plain_name,
                                                          std::string_view database_name) const {
        // The raw ENC value is not checked for UTF-8; decode_udev_escapes checks the decoded
        // result. An empty ENC decodes to an empty text, which is returned and hides the plain and
        // database values.
        if (auto encoded = lookup_(encoded_name)) {
            if (auto decoded = decode_udev_escapes(*encoded)) {
                return underscores_as_spaces(std::move(*decoded));
            }
        }
        if (auto plain = text(plain_name)) {
            return underscores_as_spaces(std::move(*plain));
        }
        return text(database_name);
    }

    [[nodiscard]] std::optional<std::uint16_t> hex_u16(std::string_view name) const {
        auto raw = lookup_(name);
        return raw ? parse_hex_u16(*raw) : std::nullopt;
    }

private:
    const UdevPropertyLookup& lookup_;
};

// Without a 16-bit vendor and product number the whole port is left out, while missing or
// non-UTF-8 texts only leave their own fields empty.
std::optional<PortRecord> usb_record(std::string devnode, const DeviceProperties& properties,
                                     const UsbPropertyNames& names) {
    auto vendor_id = properties.hex_u16(names.vendor_id);
    auto product_id = properties.hex_u16(names.model_id);
    if (!vendor_id || !product_id) {
        return std::nullopt;
    }
    UsbPortInfo usb{
        .vendor_id = *vendor_id,
        .product_id = *product_id,
        .serial_number = properties.text(names.serial),
        .manufacturer = properties.display_text(names.vendor_enc, names.vendor, names.vendor_from_database),
        .product = properties.display_text(names.model_enc, names.model, names.model_from_database),
    };
    return PortRecord{.port_name = std::move(devnode), .kind = PortKind::Usb, .usb = std::move(usb)};
}

}  // namespace

// A single pass that copies plain characters and turns each backslash, 'x' and two hex digits into
// one byte, so "\x41\x62" gives "Ab" and a decoded backslash is never read as a new escape.
std::optional<std::string> decode_udev_escapes(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '\\') {
            decoded.push_back(encoded[i]);
            continue;
        }
        // An escape needs four characters from i on; in "short\x2" the backslash is at 5 with only
        // three left, so it is refused. Only lower-case 'x' opens an escape.
        if (encoded.size() - i < 4 || encoded[i + 1] != 'x') {
            return std::nullopt;
        }
        auto high = hex_digit_value(encoded[i + 2]);
        auto low = hex_digit_value(encoded[i + 3]);
        if (!high || !low) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>((*high << 4U) | *low));
        i += 3;
    }
    // Checked on the whole result, since escapes can form multi-byte sequences that are valid only
    // together, as "\xc3\xa4"; a lone "\xc3" fails here.
    if (decoded.find('\0') != std::string::npos || !is_valid_utf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<std::uint16_t> parse_hex_u16(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        auto digit = hex_digit_value(c);
        if (!digit) {
            return std::nullopt;
        }
        value = value * 16U + *digit;
        // Checked after every digit, so leading zeros pass ("00001234" stays within range and
        // gives 0x1234) and "10000" fails at the fifth digit, when the value reaches 0x10000.
        if (value > 0xFFFFU) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint16_t>(value);
}

std::string underscores_as_spaces(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// ID_BUS is compared exactly: "usb" reads the device's own properties, "pci" reads the ID_USB_*
// ones when all five required ones exist, and anything else, including a missing, non-UTF-8 or
// upper-case value, gives the unknown kind.
std::optional<PortRecord> udev_port_record(std::string devnode, const UdevPropertyLookup& property) {
    const DeviceProperties properties(property);
    const auto bus = properties.text("ID_BUS");
    if (bus == "usb") {
        return usb_record(std::move(devnode), properties, usb_device_properties);
    }
    if (bus == "pci") {
        // Only presence is tested; a present but unparsable ID_USB_VENDOR_ID still takes the USB
        // path, where usb_record leaves the port out rather than listing it as PCI.
        const bool usb_under_pci = std::all_of(usb_under_pci_required.begin(), usb_under_pci_required.end(),
                                               [&](std::string_view name) { return properties.has(name); });
        if (usb_under_pci) {
            return usb_record(std::move(devnode), properties, usb_under_pci_properties);
        }
        return PortRecord{.port_name = std::move(devnode), .kind = PortKind::Pci, .usb = std::nullopt};
    }
    return PortRecord{.port_name = std::move(devnode), .kind = PortKind::Unknown, .usb = std::nullopt};
}

namespace {

// The number of four hexadecimal digits right after the first `prefix` in
// `id` that has them.
std::optional<std::uint16_t> four_hex_digits_after(std::string_view id, std::string_view prefix) {
    // Each further search starts one past the previous match, so a match whose digits are not hex
    // gives way to the next one.
    for (auto at = id.find(prefix); at != std::string_view::npos; at = id.find(prefix, at + 1)) {
        const auto digits = id.substr(at + prefix.size(), 4);
        if (digits.size() == 4) {
            if (auto value = parse_hex_u16(digits)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<UsbIds> parse_usb_ids(std::string_view device_id) {
    auto vendor_id = four_hex_digits_after(device_id, "VID_");
    auto product_id = four_hex_digits_after(device_id, "PID_");
    if (!vendor_id || !product_id) {
        return std::nullopt;
    }
    return UsbIds{.vendor_id = *vendor_id, .product_id = *product_id};
}

bool is_parallel_port_name(std::string_view port_name) {
    return port_name.starts_with("LPT");
}

PortRecord windows_port_record(std::string port_name, std::string_view device_id,
                               std::optional<std::string> friendly_name,
                               std::optional<std::string> manufacturer) {
    // An identifier lacking either number, an empty one included, gives the unknown kind and drops
    // the friendly name and manufacturer; on the USB path the serial number is always left empty.
    auto ids = parse_usb_ids(device_id);
    if (!ids) {
        return PortRecord{.port_name = std::move(port_name), .kind = PortKind::Unknown, .usb = std::nullopt};
    }
    UsbPortInfo usb{
        .vendor_id = ids->vendor_id,
        .product_id = ids->product_id,
        .serial_number = std::nullopt,
        .manufacturer = std::move(manufacturer),
        .product = std::move(friendly_name),
    };
    return PortRecord{.port_name = std::move(port_name), .kind = PortKind::Usb, .usb = std::move(usb)};
}

}  // namespace tarvok
