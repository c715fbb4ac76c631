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

// The buses that start-up keeps from the libraries of this process that
// connect to them later without a time limit (SDL does: the session bus for
// input methods and the screen saver, then the system bus).
struct SilentBuses {
    bool session = false;
    bool system = false;
};

// Linux: connects to the session and the system bus at once and says Hello
// on each, waiting at most about a second in all; a bus that is not there,
// refuses, fails or has not answered by then is silent. Without a session
// bus address or the standard per-user socket the session bus is silent and
// not started. Windows: none.
SilentBuses find_silent_buses();

// Hides the silent buses: their addresses in this process's environment
// become ones that fail at once. Call before starting the libraries.
void hide_buses(const SilentBuses& silent);

}  // namespace tarvok
