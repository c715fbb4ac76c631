/*
 * Checks the SDL input translation against hand-built SDL events from the event builders. It
 * covers the logical and physical key of each row in a table, the flags of single modifier masks,
 * the press, repeat and modifier fields of key events, and the kinds of text, motion and other
 * events. The modifier expectations are those of a non-Apple build, where command follows Ctrl and
 * the GUI key sets nothing.
 */
#include "shell/sdl_input.h"

#include <variant>

#include <gtest/gtest.h>

#include "sdl_event_builders.h"

namespace tarvok {
namespace {

TEST(SdlInput, LogicalKeysFollowTheLayoutAndPhysicalKeysThePlace) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Key logical;
        std::optional<Key> physical;
    };
    // Each row pairs a key code with a scan code that need not match, so a layout's remapping
    // shows as different logical and physical keys. The last row is named by neither mapping and
    // gives Unknown and nothing.
    const Case cases[] = {
        {SDLK_t, SDL_SCANCODE_T, Key::T, Key::T},
        {SDLK_a, SDL_SCANCODE_Z, Key::A, Key::Z},  // AZERTY: "a" on the place of Z
        {SDLK_z, SDL_SCANCODE_Y, Key::Z, Key::Y},  // QWERTZ
        {SDLK_0, SDL_SCANCODE_0, Key::Num0, Key::Num0},
        {SDLK_1, SDL_SCANCODE_1, Key::Num1, Key::Num1},
        {SDLK_9, SDL_SCANCODE_9, Key::Num9, Key::Num9},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, Key::Num7, Key::Num7},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, Key::Num0, Key::Num0},
        {SDLK_F1, SDL_SCANCODE_F1, Key::F1, Key::F1},
        {SDLK_F12, SDL_SCANCODE_F12, Key::F12, Key::F12},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, Key::Enter, Key::Enter},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Key::Enter, Key::Enter},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, Key::Escape, Key::Escape},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, Key::ArrowDown, Key::ArrowDown},
        // Modifier and lock keys, both sides.
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Key::Modifier, Key::Modifier},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, Key::Modifier, Key::Modifier},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, Key::Modifier, Key::Modifier},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, Key::Modifier, Key::Modifier},
        {SDLK_LALT, SDL_SCANCODE_LALT, Key::Modifier, Key::Modifier},
        {SDLK_RALT, SDL_SCANCODE_RALT, Key::Modifier, Key::Modifier},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, Key::Modifier, Key::Modifier},
        {SDLK_RGUI, SDL_SCANCODE_RGUI, Key::Modifier, Key::Modifier},
        {SDLK_MODE, SDL_SCANCODE_MODE, Key::Modifier, Key::Modifier},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, Key::Modifier, Key::Modifier},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, Key::Modifier, Key::Modifier},
        {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, Key::Modifier, Key::Modifier},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, Key::Unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        // Labels a failure with SDL's key name for the row, since all rows run in one test.
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        EXPECT_EQ(key_from_keycode(c.sym), c.logical);
        EXPECT_EQ(key_from_scancode(c.scancode), c.physical);
    }
}

TEST(SdlInput, ModifierFlags) {
    EXPECT_EQ(modifiers_from_sdl(KMOD_NONE), Modifiers{});
    // KMOD_NUM and KMOD_CAPS are lock states that modifiers_from_sdl never reads, so no flag may
    // be set.
    EXPECT_FALSE(modifiers_from_sdl(KMOD_NUM | KMOD_CAPS).any()) << "lock states are no modifiers";
    const Modifiers shift = modifiers_from_sdl(KMOD_RSHIFT);
    EXPECT_TRUE(shift.shift);
    EXPECT_FALSE(shift.ctrl || shift.alt || shift.command || shift.mac_cmd);
    const Modifiers ctrl = modifiers_from_sdl(KMOD_LCTRL);
    EXPECT_TRUE(ctrl.ctrl);
    EXPECT_TRUE(ctrl.command) << "the command modifier is ctrl outside the Mac";
    EXPECT_FALSE(ctrl.mac_cmd);
    EXPECT_TRUE(modifiers_from_sdl(KMOD_RALT).alt);
    const Modifiers gui = modifiers_from_sdl(KMOD_LGUI);
    // Outside the Mac modifiers_from_sdl ignores the GUI mask, so LGUI must leave all five flags
    // false.
    EXPECT_FALSE(gui.any()) << "the Windows/Super key is none of the five outside the Mac";
}

TEST(SdlInput, KeyEventsCarryPressRepeatAndModifiers) {
    const RawEvent press = raw_event_from_sdl(sdl_key_event(SDL_KEYDOWN, SDLK_g, SDL_SCANCODE_G, KMOD_NONE));
    ASSERT_TRUE(std::holds_alternative<KeyEvent>(press));
    const auto& key = std::get<KeyEvent>(press);
    EXPECT_EQ(key.key, Key::G);
    EXPECT_EQ(key.physical_key, Key::G);
    EXPECT_TRUE(key.pressed);
    EXPECT_FALSE(key.repeat);
    EXPECT_FALSE(key.modifiers.any());

    const RawEvent held =
        raw_event_from_sdl(sdl_key_event(SDL_KEYDOWN, SDLK_g, SDL_SCANCODE_G, KMOD_LSHIFT | KMOD_CAPS, true));
    const auto& repeat = std::get<KeyEvent>(held);
    EXPECT_TRUE(repeat.repeat);
    EXPECT_TRUE(repeat.modifiers.shift);

    const RawEvent release = raw_event_from_sdl(sdl_key_event(SDL_KEYUP, SDLK_g, SDL_SCANCODE_G, KMOD_NONE));
    EXPECT_FALSE(std::get<KeyEvent>(release).pressed);

    // SDL reports a modifier key's own press with its flag already set.
    const RawEvent shift =
        raw_event_from_sdl(sdl_key_event(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    EXPECT_EQ(std::get<KeyEvent>(shift).key, Key::Modifier);
    EXPECT_TRUE(std::get<KeyEvent>(shift).modifiers.shift);
}

TEST(SdlInput, TextPointerAndOtherEvents) {
    // The text is the UTF-8 bytes of é and must arrive unchanged in the TextEvent.
    EXPECT_EQ(raw_event_from_sdl(sdl_text_event("\xC3\xA9")), RawEvent{TextEvent{"\xC3\xA9"}});  // é
    EXPECT_EQ(raw_event_from_sdl(sdl_motion_event(12, 34)), (RawEvent{PointerEvent{12.0F, 34.0F}}));

    // Each of these types must fall through to OtherEvent, including button and wheel events,
    // which the translation does not model.
    for (const Uint32 type :
         {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEWHEEL}, Uint32{SDL_WINDOWEVENT}, Uint32{SDL_QUIT}}) {
        EXPECT_TRUE(std::holds_alternative<OtherEvent>(raw_event_from_sdl(sdl_event(type)))) << type;
    }
}

}  // namespace
}  // namespace tarvok
