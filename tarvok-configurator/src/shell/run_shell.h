#pragma once

// The window shell: its window options, its failure and run_shell.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors/message_error.h"
#include "gui/gui_context.h"
#include "gui/shell_app.h"
#include "tarvok/link/expected.h"

namespace tarvok {

enum class Theme { Light, Dark };

struct WindowIcon {
    std::vector<std::uint8_t> rgba;  // row by row
    int width = 0;
    int height = 0;
};

struct WindowOptions {
    std::string app_id;
    std::optional<WindowIcon> icon;
    Vec2 inner_size{420.0F, 480.0F};
    Vec2 min_inner_size{320.0F, 320.0F};
    bool resizable = true;
    bool maximize_button = false;
    Theme default_theme = Theme::Light;
    // Follow the system's light or dark setting (on in the Windows build).
    bool follow_system_theme = false;
    // The environment of the programs the window starts for the user (the
    // URL opener, file dialogs): "NAME=value" entries. None: the process's
    // environment as it is then, which includes what the shell sets for
    // itself before it starts SDL.
    std::optional<std::vector<std::string>> child_environment;
};

// The window shell's failure to start or run.
class ShellError final : public MessageError {
public:
    explicit ShellError(std::string message) : MessageError(std::move(message)) {}
    [[nodiscard]] std::string debug_text() const override { return debug_text_of("ShellError"); }
};

using AppCreator = std::function<std::unique_ptr<ShellApp>(GuiContext&)>;

// Opens the window titled `app_name`, applies the toolkit's default style of
// the chosen theme, calls `create` once and runs frames until the window is
// closed.
expected<void, ShellError> run_shell(const std::string& app_name, const WindowOptions& options,
                                     const AppCreator& create);

}  // namespace tarvok
