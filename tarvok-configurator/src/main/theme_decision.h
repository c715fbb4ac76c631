#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "main/env_lookup.h"
#include "platform/desktop_preference.h"
#include "shell/run_shell.h"

namespace tarvok {

// The environment variable that chooses the theme.
inline constexpr const char* APP_THEME_VARIABLE = "APP_THEME";

// `text` with the ASCII capitals A to Z made small; every other byte stays.
std::string ascii_lowercase(std::string_view text);

// The default theme of the window. A value of "APP_THEME" decides alone:
// dark exactly when, ASCII-lower-cased and untrimmed, it reads "dark". When
// it is unset or not valid text, `ask_desktop` is called once and only a
// Dark answer gives the dark theme.
Theme decide_theme(const EnvLookup& app_theme, const std::function<DesktopPreference()>& ask_desktop);

}  // namespace tarvok
