// The program's entry point: decides the theme, describes the window and runs
// the window shell until the window is closed.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "main/create_app.h"
#include "main/env_lookup.h"
#include "main/run_configurator.h"
#include "main/theme_decision.h"
#include "main/window_options.h"
#include "platform/desktop_preference.h"
#include "platform/start_environment.h"
#include "shell/run_shell.h"

namespace tarvok {

int run_configurator() {
    // The programs the window starts for the user get the environment as it
    // is now, without what the program sets for itself from here on.
    std::optional<std::vector<std::string>> child_environment = start_environment();
    // SDL connects to the buses with no time limit when it starts: a bus that
    // does not answer is hidden from it, and the session bus is not asked for
    // the desktop's preference then either.
    const SilentBuses silent = find_silent_buses();
    const Theme theme = decide_theme(lookup_env(APP_THEME_VARIABLE), [&silent] {
        return silent.session ? DesktopPreference::Unspecified : desktop_preference();
    });
    hide_buses(silent);
    WindowOptions options = make_window_options(theme);
    options.child_environment = std::move(child_environment);
    const auto result = run_shell(app_name(), options, create_app);
    if (!result) {
        fmt::print(stderr, "Error: {}\n", result.error().debug_text());
        return 1;
    }
    return 0;
}

}  // namespace tarvok

// Command-line arguments are not read.
int main() { return tarvok::run_configurator(); }
