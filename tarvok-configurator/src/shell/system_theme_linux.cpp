// The Linux build's part; the Windows build reads the app theme setting and
// watches its changes in system_theme_windows.cpp instead.
#include "shell/system_theme.h"

namespace tarvok {

// The desktops of the Linux build give the window no light or dark setting
// of its own: the default theme decides.
std::optional<Theme> window_system_theme(SDL_Window* /*window*/) { return std::nullopt; }

bool follows_system_theme_by_default() { return false; }

bool may_change_system_theme(const SDL_Event& event) { return event.type == SDL_SYSWMEVENT; }

}  // namespace tarvok
