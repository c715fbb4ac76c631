#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "errors/message_error.h"
#include "gui/gui_context.h"

namespace tarvok {

// Logical keys (the key as the keyboard layout maps it), one byte each.
enum class Key : std::uint8_t {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Escape, Tab, Backspace, Enter, Space, Insert, Delete, Home, End, PageUp, PageDown,
    ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Modifier,  // a modifier or lock key itself: Shift, Ctrl, Alt, AltGr, Super, Caps/Num/Scroll Lock
};

struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    bool command = false;  // the platform's command modifier: ctrl outside the Mac
    [[nodiscard]] bool any() const { return alt || ctrl || shift || mac_cmd || command; }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
    Key key = Key::Unknown;                 // logical key
    std::optional<Key> physical_key;        // the key's place on the keyboard
    bool pressed = false;                   // press (true) or release (false)
    bool repeat = false;                    // an auto-repeat of a held key
    Modifiers modifiers;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};
struct TextEvent {
    std::string text;
    friend bool operator==(const TextEvent&, const TextEvent&) = default;
};
struct PointerEvent {
    float x = 0.0F;
    float y = 0.0F;
    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};
struct OtherEvent {
    friend bool operator==(const OtherEvent&, const OtherEvent&) = default;
};
using RawEvent = std::variant<KeyEvent, TextEvent, PointerEvent, OtherEvent>;

// The raw input of one frame, in order of arrival.
struct RawInput {
    std::vector<RawEvent> events;
};

// The application interface that the window shell drives.
class ShellApp {
public:
    virtual ~ShellApp() = default;
    virtual void run_frame(GuiContext& ctx) = 0;
    virtual void exit_hook() {}
    // nullopt: the window shell's default clear colour.
    [[nodiscard]] virtual std::optional<std::array<float, 4>> clear_colour(const Visuals&) const {
        return std::nullopt;
    }
    virtual void key_sequence_hook(GuiContext&, const RawInput&) {}

protected:
    ShellApp() = default;
};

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
std::expected<void, ShellError> run_shell(const std::string& app_name, const WindowOptions& options,
                                          const AppCreator& create);

}  // namespace tarvok
