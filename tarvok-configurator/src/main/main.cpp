// The program's entry point: decides the theme, describes the window and runs
// the window shell until the window is closed.

#include <cstdio>

#include <fmt/core.h>

#include "main/create_app.h"
#include "main/env_lookup.h"
#include "main/theme_decision.h"
#include "main/window_options.h"
#include "platform/desktop_preference.h"
#include "shell/shell_app.h"

namespace {

int run_program() {
    using namespace tarvok;
    const Theme theme = decide_theme(lookup_env(APP_THEME_VARIABLE), [] { return desktop_preference(); });
    const WindowOptions options = make_window_options(theme);
    const auto result = run_shell(app_name(), options, create_app);
    if (!result) {
        fmt::print(stderr, "Error: {}\n", result.error().debug_text());
        return 1;
    }
    return 0;
}

}  // namespace

// Command-line arguments are not read.
int main() { return run_program(); }

#ifdef _WIN32
// The Windows build is linked with -municode, whose start-up calls wmain.
int wmain() { return run_program(); }
#endif
