#pragma once

// The application as the window shell sees it (ShellApp), and the raw input
// of a frame that the shell hands to it. The shell itself: shell/run_shell.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

}  // namespace tarvok
