// The serial ports of a Windows system: the present devices of the device
// setup class "Ports".

// clang-format off
#include <windows.h>
#include <setupapi.h>
#include <initguid.h>
#include <devguid.h>
// clang-format on

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

#include "tarvok/link/io_error.h"
#include "tarvok/link/wide_text.h"
#include "platform/port_listing.h"
#include "platform/port_listing_rules.h"

namespace tarvok {

namespace {

// Closes the device information set when the listing ends.
class DeviceInfoSet {
public:
    explicit DeviceInfoSet(HDEVINFO set) : set_(set) {}
    ~DeviceInfoSet() {
        if (set_ != INVALID_HANDLE_VALUE) {
            SetupDiDestroyDeviceInfoList(set_);
        }
    }
    DeviceInfoSet(const DeviceInfoSet&) = delete;
    DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;

    [[nodiscard]] HDEVINFO get() const { return set_; }
    [[nodiscard]] bool valid() const { return set_ != INVALID_HANDLE_VALUE; }

private:
    HDEVINFO set_;
};

std::string to_utf8(std::wstring_view wide) { return lossy_utf16_to_utf8(utf16_units(wide)); }

// The text of a wide buffer up to its first NUL (for a list of strings, the
// first of them).
std::wstring first_string(const std::wstring& buffer) {
    const auto end = buffer.find(L'\0');
    return end == std::wstring::npos ? buffer : buffer.substr(0, end);
}

// The device's registry value "PortName", e.g. "COM3".
std::optional<std::string> read_port_name(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<std::string> name;
    DWORD size = 0;
    if (RegGetValueW(key, nullptr, L"PortName", RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size >= sizeof(wchar_t)) {
        std::wstring buffer(size / sizeof(wchar_t), L'\0');
        if (RegGetValueW(key, nullptr, L"PortName", RRF_RT_REG_SZ, nullptr, buffer.data(), &size) ==
            ERROR_SUCCESS) {
            buffer.resize(size / sizeof(wchar_t));
            name = to_utf8(first_string(buffer));
        }
    }
    RegCloseKey(key);
    return name;
}

// The device's instance identifier, e.g. "USB\VID_0403&PID_6001\A50285BI".
std::optional<std::string> read_instance_id(HDEVINFO set, SP_DEVINFO_DATA& device) {
    DWORD required = 0;
    std::wstring buffer(256, L'\0');
    if (!SetupDiGetDeviceInstanceIdW(set, &device, buffer.data(), static_cast<DWORD>(buffer.size()),
                                     &required)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || required == 0) {
            return std::nullopt;
        }
        buffer.assign(required, L'\0');
        if (!SetupDiGetDeviceInstanceIdW(set, &device, buffer.data(), static_cast<DWORD>(buffer.size()),
                                         &required)) {
            return std::nullopt;
        }
    }
    return to_utf8(first_string(buffer));
}

// A text property of the device (for a list of texts, its first entry).
std::optional<std::string> read_text_property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    DWORD type = 0;
    DWORD required = 0;
    // Asked for its size first; a property without data counts as missing.
    const BOOL no_data =
        SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &required);
    if (no_data || GetLastError() != ERROR_INSUFFICIENT_BUFFER || required == 0) {
        return std::nullopt;
    }
    // One wide character more than asked for, so the text always ends in NUL.
    std::wstring buffer(required / sizeof(wchar_t) + 1, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                           reinterpret_cast<PBYTE>(buffer.data()), required, nullptr)) {
        return std::nullopt;
    }
    if (type != REG_SZ && type != REG_MULTI_SZ) {
        return std::nullopt;
    }
    return to_utf8(first_string(buffer));
}

// The record of one port, or nothing when it is to be left out: a device
// without a port name cannot be opened by name, and parallel ports are not
// serial ports.
std::optional<PortRecord> describe_port(HDEVINFO set, SP_DEVINFO_DATA& device) {
    auto port_name = read_port_name(set, device);
    if (!port_name || is_parallel_port_name(*port_name)) {
        return std::nullopt;
    }
    auto device_id = read_instance_id(set, device);
    if (!device_id) {
        device_id = read_text_property(set, device, SPDRP_HARDWAREID);
    }
    return windows_port_record(std::move(*port_name), device_id.value_or(std::string()),
                               read_text_property(set, device, SPDRP_FRIENDLYNAME),
                               read_text_property(set, device, SPDRP_MFG));
}

}  // namespace

expected<std::vector<PortRecord>, ListingError> list_ports() {
    const DeviceInfoSet set(SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT));
    if (!set.valid()) {
        const auto error = static_cast<int>(GetLastError());
        return unexpected(ListingError(fmt::format(
            "Could not look up the device setup class \"Ports\": {}", IoError::from_os(error).message())));
    }

    std::vector<PortRecord> ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set.get(), index, &device); ++index) {
        if (auto port = describe_port(set.get(), device)) {
            ports.push_back(std::move(*port));
        }
    }
    return ports;
}

}  // namespace tarvok
