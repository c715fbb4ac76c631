/*
 * Checks same_path and DeviceEntry equality on paths that differ only in separators, dot elements,
 * letter case or being relative, with each case tried in both argument orders. Also checks that
 * optional entries compare through that same equality.
 */
#include "shared/device_entry.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

TEST(DeviceEntry, PortsAreComparedComponentByComponent) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Only "." elements and extra or trailing separators are ignored. ".." is kept as written, and
    // a leading "./" still counts because skip_non_components passes over "." only after the first
    // element.
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", true},
        {"/dev//ttyUSB0", "/dev/ttyUSB0", true},
        {"/dev/ttyUSB0/", "/dev/ttyUSB0", true},
        {"//dev///ttyUSB0//", "/dev/ttyUSB0", true},
        {"/dev/./ttyUSB0", "/dev/ttyUSB0", true},
        {"/dev/ttyUSB0", "/dev/ttyUSB1", false},
        {"/dev/ttyUSB0", "dev/ttyUSB0", false},
        {"/dev/ttyUSB0", "/dev/ttyusb0", false},
        {"/dev/ttyUSB0", "/dev", false},
        {"./ttyUSB0", "ttyUSB0", false},
        {"/dev/../dev/ttyUSB0", "/dev/ttyUSB0", false},
        {"COM3", "COM3", true},
        {"", "", true},
        {"", "/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // The case is also run swapped, so the check holds in both argument orders.
        EXPECT_EQ(same_path(c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
}

TEST(DeviceEntry, EqualityComparesAllThreeFields) {
    const DeviceEntry entry{"/dev/ttyUSB0", "/dev/ttyUSB0 (TARvok)", false};
    EXPECT_EQ(entry, (DeviceEntry{"/dev//ttyUSB0/", "/dev/ttyUSB0 (TARvok)", false}));
    EXPECT_NE(entry, (DeviceEntry{"/dev/ttyUSB1", "/dev/ttyUSB0 (TARvok)", false}));
    // A trailing space changes the label, since labels are compared as plain strings.
    EXPECT_NE(entry, (DeviceEntry{"/dev/ttyUSB0", "/dev/ttyUSB0 (TARvok) ", false}));
    EXPECT_NE(entry, (DeviceEntry{"/dev/ttyUSB0", "/dev/ttyUSB0 (TARvok)", true}));
}

TEST(DeviceEntry, OptionalEntriesCompareAsTheChosenDeviceDoes) {
    const std::optional<DeviceEntry> none;
    const std::optional<DeviceEntry> some = DeviceEntry{"/dev/ttyS0", "/dev/ttyS0", true};
    EXPECT_EQ(none, std::optional<DeviceEntry>{});
    EXPECT_NE(none, some);
    // std::optional's == calls DeviceEntry's operator==, so the trailing separator is ignored here
    // as well.
    EXPECT_EQ(some, (std::optional<DeviceEntry>{DeviceEntry{"/dev/ttyS0/", "/dev/ttyS0", true}}));
}

}  // namespace
}  // namespace tarvok
