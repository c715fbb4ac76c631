#pragma once

#include <filesystem>
#include <string>

namespace tarvok {

// One serial port as the device search found it.
struct DeviceEntry {
    std::filesystem::path port;  // device node path (Linux) or COM name (Windows)
    std::string label;           // the text shown in the device combo box
    bool other = false;          // true when the port is not attached through USB
};

// All three fields; ports are compared as paths, component by component, so
// a doubled separator or a separator at the end makes no difference.
bool operator==(const DeviceEntry& a, const DeviceEntry& b);

// The same component-wise comparison of two paths.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tarvok
