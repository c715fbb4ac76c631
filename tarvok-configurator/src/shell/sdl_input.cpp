/*
 * Translates SDL's keyboard, text and pointer events into the application's raw-input types.
 * raw_event_from_sdl picks the kind by event type. For keys it combines three helpers:
 * key_from_keycode gives the key as the layout maps it, key_from_scancode gives the key's place,
 * and modifiers_from_sdl gives the flags. The helpers below turn an offset within a contiguous SDL
 * range into a Key by counting from the range's first enum member, so each range must stay in step
 * with the order of the Key enum.
 */
#include "shell/sdl_input.h"

namespace tarvok {

namespace {

// Offset 0 is Key::A; the result names a letter only while the Key enum lists A to Z in order and
// the offset stays within 0 to 25.
constexpr Key letter(int offset) { return static_cast<Key>(static_cast<int>(Key::A) + offset); }
constexpr Key digit(int offset) { return static_cast<Key>(static_cast<int>(Key::Num0) + offset); }
constexpr Key function_key(int offset) { return static_cast<Key>(static_cast<int>(Key::F1) + offset); }

}  // namespace

// The ranges are checked before the switch. A key code in none of them and not in the switch
// becomes Key::Unknown, never nothing, unlike key_from_scancode.
Key key_from_keycode(SDL_Keycode keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return letter(keycode - SDLK_a);
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        return digit(keycode - SDLK_0);
    }
    // SDL orders the keypad 1 to 9 and then 0, so keypad 0 is handled in the switch. For example
    // SDLK_KP_7 gives digit(1 + 6) = Num7, the same Key as the top-row 7.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) {
        return digit(1 + keycode - SDLK_KP_1);
    }
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return function_key(keycode - SDLK_F1);
    }
    switch (keycode) {
    case SDLK_KP_0: return Key::Num0;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LEFT: return Key::ArrowLeft;
    case SDLK_RIGHT: return Key::ArrowRight;
    case SDLK_UP: return Key::ArrowUp;
    case SDLK_DOWN: return Key::ArrowDown;
    // Lock keys count as modifiers here too, so a Caps Lock press is never taken for a named key.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return Key::Modifier;
    default: return Key::Unknown;
    }
}

std::optional<Key> key_from_scancode(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return letter(scancode - SDL_SCANCODE_A);
    }
    // SDL numbers the digit row 1 to 9, then 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return digit(1 + scancode - SDL_SCANCODE_1);
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return digit(1 + scancode - SDL_SCANCODE_KP_1);
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return function_key(scancode - SDL_SCANCODE_F1);
    }
    switch (scancode) {
    case SDL_SCANCODE_0:
    case SDL_SCANCODE_KP_0: return Key::Num0;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_LEFT: return Key::ArrowLeft;
    case SDL_SCANCODE_RIGHT: return Key::ArrowRight;
    case SDL_SCANCODE_UP: return Key::ArrowUp;
    case SDL_SCANCODE_DOWN: return Key::ArrowDown;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK: return Key::Modifier;
    default: return std::nullopt;
    }
}

// Left and right keys are merged, because the KMOD masks cover both sides. The lock states (Num,
// Caps) are not read, so they set no flag.
Modifiers modifiers_from_sdl(Uint16 mod) {
    Modifiers modifiers;
    modifiers.alt = (mod & KMOD_ALT) != 0;
    modifiers.ctrl = (mod & KMOD_CTRL) != 0;
    modifiers.shift = (mod & KMOD_SHIFT) != 0;
#if defined(__APPLE__)
    modifiers.mac_cmd = (mod & KMOD_GUI) != 0;
    modifiers.command = modifiers.mac_cmd;
#else
    modifiers.mac_cmd = false;
    modifiers.command = modifiers.ctrl;
#endif
    return modifiers;
}

RawEvent raw_event_from_sdl(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyEvent key;
        // Both keys are kept so shortcuts can follow the layout while the physical key stays the
        // same under AZERTY or QWERTZ.
        key.key = key_from_keycode(event.key.keysym.sym);
        key.physical_key = key_from_scancode(event.key.keysym.scancode);
        key.pressed = event.type == SDL_KEYDOWN;
        key.repeat = event.key.repeat != 0;
        key.modifiers = modifiers_from_sdl(event.key.keysym.mod);
        return key;
    }
    case SDL_TEXTINPUT: return TextEvent{event.text.text};
    case SDL_MOUSEMOTION:
        // SDL gives whole-pixel coordinates, which are converted to float, so (12, 34) becomes
        // (12.0, 34.0).
        return PointerEvent{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    // Button, wheel, window and quit events all end here and carry no data.
    default: return OtherEvent{};
    }
}

}  // namespace tarvok
