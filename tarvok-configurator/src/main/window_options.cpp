/*
 * Builds the main window's description. The title comes from the build's window title and the icon
 * is decoded from the embedded PNG; the sizes are fixed and the theme settings are added. An icon
 * that does not decode ends the program.
 */
#include "main/window_options.h"

#include <fmt/core.h>

#include "build_info/build_info.h"
#include "gui/png.h"
#include "gui/resources.h"
#include "shared/fatal.h"
#include "shell/system_theme.h"

namespace tarvok {

std::string app_name() { return std::string(WINDOW_TITLE); }

WindowIcon decode_window_icon(std::span<const std::uint8_t> png) {
    auto decoded = decode_png(png);
    if (!decoded) {
        fatal_fault(fmt::format("Parsing app icon: {}", decoded.error().message()));
    }
    return WindowIcon{std::move(decoded->rgba), decoded->width, decoded->height};
}

WindowOptions make_window_options(Theme default_theme) {
    WindowOptions options;
    options.app_id = APP_ID;
    options.icon = decode_window_icon(app_icon_png());
    options.inner_size = Vec2{420.0F, 480.0F};
    options.min_inner_size = Vec2{320.0F, 320.0F};
    options.resizable = true;
    options.maximize_button = false;
    options.default_theme = default_theme;
    // Whether the window follows the system theme comes from the platform's default, not from
    // default_theme.
    options.follow_system_theme = follows_system_theme_by_default();
    return options;
}

}  // namespace tarvok
