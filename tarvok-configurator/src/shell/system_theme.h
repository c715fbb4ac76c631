#pragma once

#include <optional>

#include <SDL.h>

#include "shell/run_shell.h"

namespace tarvok {

// The window system's light or dark setting for the program's windows, when
// the shell follows it (WindowOptions::follow_system_theme, on in the
// Windows build). Nothing when the platform does not tell one; then the
// default theme of the options stays in force.
[[nodiscard]] std::optional<Theme> window_system_theme(SDL_Window* window);

// Whether the window follows that setting (WindowOptions::follow_system_theme)
// unless told otherwise: on Windows, which has one; not on Linux.
[[nodiscard]] bool follows_system_theme_by_default();

// Whether `event` may announce a change of that setting; the shell then asks
// window_system_theme() again and, on a change, switches to the toolkit's
// default style of the new mode. Only window-system messages can.
[[nodiscard]] bool may_change_system_theme(const SDL_Event& event);

}  // namespace tarvok
