#pragma once

#include <string_view>

#include "app/configurator_app.h"
#include "gui/gui_context.h"

namespace tarvok {

// The maker's logo for dark and for light styles.
inline constexpr std::string_view LOGO_WHITE_URI = "bytes://../res/qor-logo-full-white.png";
inline constexpr std::string_view LOGO_BLACK_URI = "bytes://../res/qor-logo-full-black.png";

// The content of the top panel: the menus "Devices" and "Help" and the logo
// at the right end. Called inside the top panel's menu bar.
void draw_menu_bar(ConfiguratorApp& app, GuiContext& ctx);
// The items of the "Devices" menu: "Refresh" and "Show all", usable only while idle.
void draw_devices_menu(ConfiguratorApp& app, const GuiContext& ctx);
// The items of the "Help" menu.
void draw_help_menu(ConfiguratorApp& app, GuiContext& ctx);
// The logo, fitted into the rest of the menu bar at its right end; a click
// opens the home page.
void draw_logo(GuiContext& ctx);

}  // namespace tarvok
