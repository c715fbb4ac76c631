// The hidden key sequence fed with key events as SDL delivers them: presses
// of modifier and lock keys between the ten keys neither count nor reset.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/key_sequence.h"
#include "sdl_event_builders.h"
#include "shell/sdl_input.h"

namespace tarvok {
namespace {

TEST(KeySequenceFromSdl, ModifierAndLockKeyPressesBetweenTheKeysAreSkipped) {
    struct ModifierKey {
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;  // the modifier state SDL reports with the key's own press
    };
    const ModifierKey modifier_keys[] = {
        {"left Super", SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_LGUI},
        {"right Super", SDLK_RGUI, SDL_SCANCODE_RGUI, KMOD_RGUI},
        {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS},
        {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM},
        {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT},
        {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT},
        {"left Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL},
        {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL},
        {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT},
        {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT},
        // Without the flag too: a press SDL reports before its state changes.
        {"left Super, no flag", SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_NONE},
        {"left Shift, no flag", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_NONE},
    };
    const SDL_Keycode letters[] = {SDLK_t, SDLK_g, SDLK_b, SDLK_y, SDLK_h, SDLK_n, SDLK_u, SDLK_j, SDLK_m, SDLK_k};
    for (const ModifierKey& modifier : modifier_keys) {
        SCOPED_TRACE(modifier.name);
        std::vector<RawEvent> events;
        for (const SDL_Keycode letter : letters) {
            const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - SDLK_a));
            events.push_back(raw_event_from_sdl(sdl_key_event(SDL_KEYDOWN, letter, scancode, KMOD_NONE)));
            events.push_back(
                raw_event_from_sdl(sdl_key_event(SDL_KEYDOWN, modifier.sym, modifier.scancode, modifier.mod)));
        }
        std::size_t index = 0;
        EXPECT_TRUE(follow_key_sequence(index, events));
        EXPECT_EQ(index, 0U);
    }
}

}  // namespace
}  // namespace tarvok
