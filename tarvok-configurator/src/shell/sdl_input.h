#pragma once

#include <optional>

#include <SDL.h>

#include "gui/shell_app.h"

namespace tarvok {

// The logical key of an SDL key code (the key as the keyboard layout maps it).
// Shift, Ctrl, Alt and the GUI keys are Key::Modifier; keys the program has
// no name for are Key::Unknown.
[[nodiscard]] Key key_from_keycode(SDL_Keycode keycode);
// The key at a place on the keyboard (SDL scan code), nothing when it has no
// name here.
[[nodiscard]] std::optional<Key> key_from_scancode(SDL_Scancode scancode);
// The five modifier flags of an SDL modifier state.
[[nodiscard]] Modifiers modifiers_from_sdl(Uint16 mod);

// The raw-input event the application sees for one SDL event: key presses
// and releases, text input and pointer moves in their own kinds, every other
// event as OtherEvent.
[[nodiscard]] RawEvent raw_event_from_sdl(const SDL_Event& event);

}  // namespace tarvok
