#include "platform/desktop_preference.h"

#include <windows.h>

namespace tarvok {

DesktopPreference desktop_preference() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    // A missing key or value, or a value that is not a 32-bit number, reads
    // as the light default.
    if (status != ERROR_SUCCESS) {
        return DesktopPreference::Light;
    }
    return value == 0 ? DesktopPreference::Dark : DesktopPreference::Light;
}

// Windows has no D-Bus.
SilentBuses find_silent_buses() { return {}; }
void hide_buses(const SilentBuses& /*silent*/) {}

}  // namespace tarvok
