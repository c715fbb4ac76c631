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

// What the session bus does when asked to connect. Linux only; the Windows
// build has none.
enum class SessionBusState {
    NotFound,  // no address in the environment and no standard socket
    Answers,   // connected, authenticated and answered Hello in time
    Silent,    // named, but it refused, failed or did not answer in time
};

// Connects to the session bus and says Hello, blocking for at most about a
// second.
SessionBusState probe_session_bus();

// Keeps the session bus from libraries of this process that connect to it
// later without a time limit (SDL does, for input methods and the screen
// saver): the bus address in this process's environment becomes one that
// fails at once. Call before starting them, when probe_session_bus() found
// the bus Silent.
void hide_session_bus();

}  // namespace tarvok
