#pragma once

// Readable failure output of device entries in tests: gtest finds it next to
// the type.

#include <ostream>

#include "shared/device_entry.h"

namespace tarvok {

inline void PrintTo(const DeviceEntry& entry, std::ostream* out) {
    *out << "{" << entry.port << ", \"" << entry.label << "\", " << (entry.other ? "other" : "usb") << "}";
}

}  // namespace tarvok
