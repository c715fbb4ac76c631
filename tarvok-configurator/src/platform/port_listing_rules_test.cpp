/*
 * Tests the port listing rules with table-driven cases: the udev text helpers, the mapping of udev
 * property maps to records, and the Windows identifier parsing and record building. record_from
 * feeds a std::map through a UdevPropertyLookup into udev_port_record, and usb_adapter and
 * usb_under_pci build the property maps most cases start from. Each loop streams the input into
 * the failure message so a failing case can be told from the others.
 */
#include "platform/port_listing_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarvok {
namespace {

TEST(UdevEscapes, DecodeOrRefuse) {
    struct Case {
        std::string encoded;
        std::optional<std::string> decoded;
    };
    // The empty text decodes to an empty one rather than to nothing; "bad\X20" and "bad\n" fail
    // because only a backslash followed by lower-case 'x' opens an escape.
    const std::vector<Case> cases = {
        {"", ""},
        {"FT232R_USB_UART", "FT232R_USB_UART"},
        {"TARvok\\x20Loader", "TARvok Loader"},
        {"\\x41\\x62", "Ab"},
        {"a\\x5cb", "a\\b"},                 // an escaped backslash stays one
        {"Ger\\xc3\\xa4t", "Ger\xC3\xA4t"},  // escaped UTF-8 bytes, lower-case digits
        {"Ger\\xC3\\xA4t", "Ger\xC3\xA4t"},  // upper-case digits
        {"Ger\xC3\xA4t", "Ger\xC3\xA4t"},    // UTF-8 left unescaped
        {"trailing\\", std::nullopt},
        {"short\\x2", std::nullopt},
        {"bad\\x2g", std::nullopt},
        {"bad\\X20", std::nullopt},
        {"bad\\n", std::nullopt},
        {"\\xff\\xfe", std::nullopt},  // decodes to bytes that are not UTF-8
        {"\\xc3", std::nullopt},       // cut-off UTF-8 sequence
        {"nul\\x00inside", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_udev_escapes(c.encoded), c.decoded) << c.encoded;
    }
}

TEST(HexU16, OnlyDigitsThatFitInSixteenBits) {
    struct Case {
        std::string text;
        std::optional<std::uint16_t> value;
    };
    // Leading zeros past four digits are fine because only the value is bounded; "10000" and
    // "12345" overflow, and any sign, prefix or space is refused.
    const std::vector<Case> cases = {
        {"0403", 0x0403},
        {"6001", 0x6001},
        {"ffff", 0xFFFF},
        {"FfFf", 0xFFFF},
        {"0", 0},
        {"1", 1},
        {"00001234", 0x1234},
        {"", std::nullopt},
        {"12345", std::nullopt},
        {"10000", std::nullopt},
        {"zz", std::nullopt},
        {"12g4", std::nullopt},
        {"0x12", std::nullopt},
        {"+12", std::nullopt},
        {"-1", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_hex_u16(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Underscores, AllBecomeSpaces) {
    // Doubled and trailing underscores each become a space of their own.
    EXPECT_EQ(underscores_as_spaces("FT232R_USB__UART_"), "FT232R USB  UART ");
    EXPECT_EQ(underscores_as_spaces(""), "");
}

// ---- udev properties to a record ----------------------------------------

using Properties = std::map<std::string, std::string>;

// The lookup captures the map by reference and returns views into its values, so it is valid only
// while `properties` lives, which covers the udev_port_record call.
std::optional<PortRecord> record_from(const Properties& properties, std::string devnode = "/dev/ttyX") {
    const UdevPropertyLookup lookup = [&](std::string_view name) -> std::optional<std::string_view> {
        auto it = properties.find(std::string(name));
        if (it == properties.end()) {
            return std::nullopt;
        }
        return std::string_view(it->second);
    };
    return udev_port_record(std::move(devnode), lookup);
}

// A minimal USB adapter with ids 0403 and 6001; entries in `extra` are added or replace these
// defaults.
Properties usb_adapter(Properties extra = {}) {
    Properties properties = {{"ID_BUS", "usb"}, {"ID_VENDOR_ID", "0403"}, {"ID_MODEL_ID", "6001"}};
    for (auto& [name, value] : extra) {
        properties[name] = value;
    }
    return properties;
}

// On a missing or non-USB record it adds a failure and returns a text no case expects, so the
// caller's EXPECT_EQ fails as well.
std::optional<std::string> product_of(const std::optional<PortRecord>& record) {
    if (!record || !record->usb) {
        ADD_FAILURE() << "not a USB record";
        return "<no record>";
    }
    return record->usb->product;
}

// ENC values are decoded and preferred, so "FTDI\x20Ltd" wins over ID_VENDOR's "FTDI" as
// manufacturer.
TEST(UdevRecord, UsbAdapterCarriesIdsAndDetails) {
    const auto record = record_from(usb_adapter({{"ID_SERIAL_SHORT", "A50285BI"},
                                                 {"ID_VENDOR_ENC", "FTDI\\x20Ltd"},
                                                 {"ID_VENDOR", "FTDI"},
                                                 {"ID_MODEL_ENC", "FT232R\\x20USB\\x20UART"}}),
                                    "/dev/ttyUSB0");
    const PortRecord expected{
        .port_name = "/dev/ttyUSB0",
        .kind = PortKind::Usb,
        .usb = UsbPortInfo{.vendor_id = 0x0403,
                           .product_id = 0x6001,
                           .serial_number = "A50285BI",
                           .manufacturer = "FTDI Ltd",
                           .product = "FT232R USB UART"},
    };
    EXPECT_EQ(record, expected);
}

TEST(UdevRecord, ProductTextSources) {
    struct Case {
        const char* what;
        Properties extra;
        std::optional<std::string> product;
    };
    // Precedence is ENC, then MODEL, then the database text. "a\x5fb" shows that underscores are
    // replaced after decoding, so an escaped one becomes a space too; the empty cases show that an
    // empty but present value stops the fallback.
    const std::vector<Case> cases = {
        {"decoded ENC", {{"ID_MODEL_ENC", "TARvok\\x20Loader"}, {"ID_MODEL", "other"}}, "TARvok Loader"},
        {"ENC with underscores", {{"ID_MODEL_ENC", "TARvok_Loader\\x20v2"}}, "TARvok Loader v2"},
        {"escaped underscore in ENC", {{"ID_MODEL_ENC", "a\\x5fb"}}, "a b"},
        {"bad ENC falls back to MODEL",
         {{"ID_MODEL_ENC", "bad\\x2"}, {"ID_MODEL", "TARvok_Loader"}},
         "TARvok Loader"},
        {"ENC not UTF-8 falls back", {{"ID_MODEL_ENC", "\\xff"}, {"ID_MODEL", "Plain"}}, "Plain"},
        {"MODEL alone", {{"ID_MODEL", "USB_Serial"}}, "USB Serial"},
        {"MODEL not UTF-8 falls to database",
         {{"ID_MODEL", "\xFF"}, {"ID_MODEL_FROM_DATABASE", "DB_Name"}},
         "DB_Name"},
        {"database unchanged",
         {{"ID_MODEL_FROM_DATABASE", "FT232 Serial (UART) IC_x"}},
         "FT232 Serial (UART) IC_x"},
        {"bad ENC, no MODEL: database", {{"ID_MODEL_ENC", "\\q"}, {"ID_MODEL_FROM_DATABASE", "DB"}}, "DB"},
        {"empty ENC stays empty", {{"ID_MODEL_ENC", ""}, {"ID_MODEL", "other"}}, ""},
        {"empty MODEL stays empty", {{"ID_MODEL", ""}, {"ID_MODEL_FROM_DATABASE", "DB"}}, ""},
        {"none at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(product_of(record_from(usb_adapter(c.extra))), c.product) << c.what;
    }
}

TEST(UdevRecord, UsbIdsMustBeSixteenBitHex) {
    struct Case {
        const char* what;
        Properties properties;
        bool listed;
    };
    // A USB tty is left out, not downgraded, when either id is missing or does not parse; "1" and
    // "00ff" are valid since fewer than four digits are allowed.
    const std::vector<Case> cases = {
        {"good", usb_adapter(), true},
        {"vendor too long", usb_adapter({{"ID_VENDOR_ID", "12345"}}), false},
        {"vendor not hex", usb_adapter({{"ID_VENDOR_ID", "zz"}}), false},
        {"model not hex", usb_adapter({{"ID_MODEL_ID", "60O1"}}), false},
        {"model empty", usb_adapter({{"ID_MODEL_ID", ""}}), false},
        {"vendor missing", {{"ID_BUS", "usb"}, {"ID_MODEL_ID", "6001"}}, false},
        {"model missing", {{"ID_BUS", "usb"}, {"ID_VENDOR_ID", "0403"}}, false},
        {"short numbers are fine", usb_adapter({{"ID_VENDOR_ID", "1"}, {"ID_MODEL_ID", "00ff"}}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record_from(c.properties).has_value(), c.listed) << c.what;
    }
}

// A PCI tty carrying all five required ID_USB_* properties, plus bad device-level ones that would
// change the result if they were read.
Properties usb_under_pci() {
    return {{"ID_BUS", "pci"},
            {"ID_USB_VENDOR_ID", "1a86"},
            {"ID_USB_MODEL_ID", "7523"},
            {"ID_USB_VENDOR", "QinHeng_Electronics"},
            {"ID_USB_MODEL", "CH340_serial"},
            {"ID_USB_SERIAL_SHORT", "0001"},
            // The device's own USB properties are not the ones looked at here.
            {"ID_VENDOR_ID", "zzzz"},
            {"ID_MODEL", "wrong"},
            {"ID_MODEL_FROM_DATABASE", "wrong too"}};
}

TEST(UdevRecord, UsbDeviceUnderPciUsesTheUsbProperties) {
    const PortRecord expected{
        .port_name = "/dev/ttyX",
        .kind = PortKind::Usb,
        .usb = UsbPortInfo{.vendor_id = 0x1a86,
                           .product_id = 0x7523,
                           .serial_number = "0001",
                           .manufacturer = "QinHeng Electronics",
                           .product = "CH340 serial"},
    };
    // The plain ID_USB_VENDOR and ID_USB_MODEL texts with underscores turned into spaces, since no
    // ENC property is given.
    EXPECT_EQ(record_from(usb_under_pci()), expected);

    auto with_enc = usb_under_pci();
    // Decoding gives "CH340 serial_B", and the underscore then becomes a space.
    with_enc["ID_USB_MODEL_ENC"] = "CH340\\x20serial_B";
    EXPECT_EQ(product_of(record_from(with_enc)), "CH340 serial B");
    // A backslash and 'x' with no digits fail to decode, so the product falls back to
    // ID_USB_MODEL.
    with_enc["ID_USB_MODEL_ENC"] = "broken\\x";
    EXPECT_EQ(product_of(record_from(with_enc)), "CH340 serial");

    auto bad_vendor = usb_under_pci();
    bad_vendor["ID_USB_VENDOR_ID"] = "12345";
    // All five required properties are present, so the USB path is taken and the bad vendor id
    // leaves the port out instead of listing it as PCI.
    EXPECT_EQ(record_from(bad_vendor), std::nullopt);
}

TEST(UdevRecord, KindFollowsTheBus) {
    // Fails when no record comes back and checks that USB details are present exactly for the USB
    // kind; a missing record reports Unknown.
    auto kind_of = [](const Properties& properties) {
        auto record = record_from(properties);
        EXPECT_TRUE(record.has_value());
        EXPECT_EQ(record && record->kind == PortKind::Usb, record && record->usb.has_value());
        return record ? record->kind : PortKind::Unknown;
    };
    EXPECT_EQ(kind_of(usb_adapter()), PortKind::Usb);
    EXPECT_EQ(kind_of(usb_under_pci()), PortKind::Usb);
    EXPECT_EQ(kind_of({{"ID_BUS", "pci"}}), PortKind::Pci);
    // Each of the five ID_USB_* properties is needed for a PCI tty to count as USB.
    for (const char* name :
         {"ID_USB_VENDOR_ID", "ID_USB_MODEL_ID", "ID_USB_VENDOR", "ID_USB_MODEL", "ID_USB_SERIAL_SHORT"}) {
        // Each pass removes one required property from an otherwise complete set.
        auto properties = usb_under_pci();
        properties.erase(name);
        EXPECT_EQ(kind_of(properties), PortKind::Pci) << "without " << name;
    }
    // A PCI tty with no usable USB properties is listed as PCI, bad ids and all.
    EXPECT_EQ(kind_of({{"ID_BUS", "pci"}, {"ID_VENDOR_ID", "zz"}}), PortKind::Pci);
    // No ID_BUS at all gives the unknown kind, as does any bus other than exactly "usb" or "pci".
    EXPECT_EQ(kind_of({}), PortKind::Unknown);
    EXPECT_EQ(kind_of({{"ID_BUS", "platform"}}), PortKind::Unknown);
    // "USB" in upper case is not "usb", so the ids are never read.
    EXPECT_EQ(kind_of({{"ID_BUS", "USB"}, {"ID_VENDOR_ID", "0403"}, {"ID_MODEL_ID", "6001"}}),
              PortKind::Unknown);
}

// ---- Windows ------------------------------------------------------------

TEST(WindowsUsbIds, FromInstanceAndHardwareIdentifiers) {
    struct Case {
        std::string id;
        std::optional<UsbIds> ids;
    };
    // Cases cover either order, extra digits after the four, a malformed first VID_ followed by a
    // good one, lower-case prefixes that are not found, and identifiers without USB numbers.
    const std::vector<Case> cases = {
        {"USB\\VID_0403&PID_6001\\A50285BI", UsbIds{0x0403, 0x6001}},
        {"USB\\VID_2341&PID_0043&REV_0001", UsbIds{0x2341, 0x0043}},
        {"FTDIBUS\\VID_0403+PID_6015+DK0ABCDEA\\0000", UsbIds{0x0403, 0x6015}},
        {"USB\\VID_abcd&PID_Ef01\\5&3A2B", UsbIds{0xABCD, 0xEF01}},
        {"USB\\PID_6001&VID_0403", UsbIds{0x0403, 0x6001}},           // order does not matter
        {"USB\\VID_040312&PID_60019", UsbIds{0x0403, 0x6001}},        // digits after the four are ignored
        {"USB\\VID_04G3&VID_0403&PID_6001", UsbIds{0x0403, 0x6001}},  // the first well-formed one counts
        {"USB\\VID_040&PID_6001", std::nullopt},                      // three digits only
        {"USB\\VID_0403", std::nullopt},
        {"USB\\PID_6001", std::nullopt},
        {"USB\\vid_0403&pid_6001", std::nullopt},
        {"ACPI\\PNP0501\\1", std::nullopt},
        {"", std::nullopt},
        {"VID_", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_usb_ids(c.id), c.ids) << c.id;
    }
}

// A case-sensitive prefix test, so "LPT" alone counts while "lpt1" and "XLPT1" do not.
TEST(WindowsPortNames, ParallelPortsAreRecognised) {
    EXPECT_TRUE(is_parallel_port_name("LPT1"));
    EXPECT_TRUE(is_parallel_port_name("LPT"));
    EXPECT_FALSE(is_parallel_port_name("COM3"));
    EXPECT_FALSE(is_parallel_port_name("lpt1"));
    EXPECT_FALSE(is_parallel_port_name("XLPT1"));
    EXPECT_FALSE(is_parallel_port_name(""));
}

// The friendly name becomes the product and the manufacturer is kept as given; no serial number is
// filled in.
TEST(WindowsRecord, UsbWhenTheIdentifierCarriesIds) {
    const PortRecord usb =
        windows_port_record("COM3", "USB\\VID_0403&PID_6001\\A50285BI", "USB Serial Port (COM3)", "FTDI");
    const PortRecord expected_usb{
        .port_name = "COM3",
        .kind = PortKind::Usb,
        .usb = UsbPortInfo{.vendor_id = 0x0403,
                           .product_id = 0x6001,
                           .serial_number = std::nullopt,
                           .manufacturer = "FTDI",
                           .product = "USB Serial Port (COM3)"},
    };
    EXPECT_EQ(usb, expected_usb);

    // With ids but no friendly name the record is still USB, only without product text.
    const PortRecord no_name =
        windows_port_record("COM4", "USB\\VID_0403&PID_6001\\X", std::nullopt, std::nullopt);
    ASSERT_TRUE(no_name.usb.has_value());
    EXPECT_EQ(no_name.usb->product, std::nullopt);

    // An ACPI identifier has no VID_ and PID_ pair, so the port is of the unknown kind and its
    // names are dropped.
    const PortRecord builtin = windows_port_record("COM1", "ACPI\\PNP0501\\1", "Communications Port (COM1)",
                                                   "(Standard port types)");
    const PortRecord expected_builtin{.port_name = "COM1", .kind = PortKind::Unknown, .usb = std::nullopt};
    EXPECT_EQ(builtin, expected_builtin);

    // Neither identifier could be read.
    EXPECT_EQ(windows_port_record("COM9", "", "x", std::nullopt).kind, PortKind::Unknown);
}

// The message is the description unchanged, and there is no cause.
TEST(ListingErrorText, IsItsDescriptionWithoutCause) {
    const ListingError error("Could not scan the \"tty\" devices: Permission denied (os error 13)");
    EXPECT_EQ(error.message(), "Could not scan the \"tty\" devices: Permission denied (os error 13)");
    EXPECT_EQ(error.cause(), nullptr);
}

}  // namespace
}  // namespace tarvok
