#pragma once

// SDL events built as SDL delivers them, for the tests of the code that reads
// them. Every field not named is zero.

#include <SDL.h>

#include <cstring>

namespace tarvok {

// An event of `type` with nothing else set.
inline SDL_Event sdl_event(Uint32 type) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    return event;
}

// A press (SDL_KEYDOWN) or release (SDL_KEYUP) of the key that the layout
// calls `sym`, at the place `scancode`, with the modifier state `mod` as SDL
// reports it; `repeat` marks a press that the key repeat sends while the key
// is held.
inline SDL_Event sdl_key_event(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod,
                               bool repeat = false) {
    SDL_Event event = sdl_event(type);
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

// Text typed, in UTF-8; cut to the size of SDL's text field.
inline SDL_Event sdl_text_event(const char* typed) {
    SDL_Event event = sdl_event(SDL_TEXTINPUT);
    std::strncpy(event.text.text, typed, sizeof event.text.text - 1);
    return event;
}

// The pointer moved to (x, y) in the window.
inline SDL_Event sdl_motion_event(int x, int y) {
    SDL_Event event = sdl_event(SDL_MOUSEMOTION);
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

}  // namespace tarvok
