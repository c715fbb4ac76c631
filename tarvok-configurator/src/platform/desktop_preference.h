#pragma once

namespace tarvok {

// The desktop's light or dark preference for applications.
enum class DesktopPreference { Dark, Light, Unspecified };

// Asks the desktop once, blocking for at most about a second.
// Linux: the desktop portal's "color-scheme" setting over the session bus; no
// bus, no portal, no answer in time or any error is Unspecified.
// Windows: the per-user registry value "AppsUseLightTheme"; 0 is Dark, any
// other value, a missing value or one of another type is Light.
DesktopPreference desktop_preference();

}  // namespace tarvok
