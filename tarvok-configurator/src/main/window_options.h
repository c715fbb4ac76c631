#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shell/run_shell.h"

namespace tarvok {

// The application id that the window system knows the program by.
inline constexpr const char* APP_ID = "tarvok-configurator";

// The window title of the build info ("TARvok Configurator - " followed by
// the version text); the window shell shows it as the window's title.
std::string app_name();

// The window icon decoded from PNG data. Data that does not decode is a
// fault of the build: the program ends with "Parsing app icon: " and the
// decoder's error.
WindowIcon decode_window_icon(std::span<const std::uint8_t> png);

// The main window's options: application id, the embedded icon, inner size
// 420 x 480, at least 320 x 320, resizable, no maximize button, and the
// default theme.
WindowOptions make_window_options(Theme default_theme);

}  // namespace tarvok
