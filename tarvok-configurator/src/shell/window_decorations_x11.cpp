#include "shell/window_decorations.h"

#include <array>

#include <SDL.h>
#include <SDL_syswm.h>

namespace tarvok {

namespace {

// The Motif window manager hints record (_MOTIF_WM_HINTS): flags, functions,
// decorations, input mode, status, each a 32-bit property item.
constexpr unsigned long MWM_HINTS_FUNCTIONS = 1UL << 0;
constexpr unsigned long MWM_HINTS_DECORATIONS = 1UL << 1;
// Resize, move, minimize and close, without maximize.
constexpr unsigned long MWM_FUNCTIONS_NO_MAXIMIZE = 0x02 | 0x04 | 0x08 | 0x20;
// Border, resize handles, title, window menu and minimize, without maximize.
constexpr unsigned long MWM_DECORATIONS_NO_MAXIMIZE = 0x02 | 0x04 | 0x08 | 0x10 | 0x20;

// Xlib is loaded at run time by SDL; the three functions needed are looked up
// in the same library so that the program does not link against it.
using XInternAtomFn = Atom (*)(Display*, const char*, Bool);
using XChangePropertyFn = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using XFlushFn = int (*)(Display*);

struct Xlib {
    void* library = nullptr;
    XInternAtomFn intern_atom = nullptr;
    XChangePropertyFn change_property = nullptr;
    XFlushFn flush = nullptr;

    Xlib() : library(SDL_LoadObject("libX11.so.6")) {
        if (library == nullptr) {
            return;
        }
        intern_atom = reinterpret_cast<XInternAtomFn>(SDL_LoadFunction(library, "XInternAtom"));
        change_property = reinterpret_cast<XChangePropertyFn>(SDL_LoadFunction(library, "XChangeProperty"));
        flush = reinterpret_cast<XFlushFn>(SDL_LoadFunction(library, "XFlush"));
    }
    ~Xlib() {
        if (library != nullptr) {
            SDL_UnloadObject(library);
        }
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;

    [[nodiscard]] bool usable() const {
        return intern_atom != nullptr && change_property != nullptr && flush != nullptr;
    }
};

}  // namespace

void disable_maximize_button(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        // Wayland has no way for a client to do this.
        return;
    }
    const Xlib xlib;
    if (!xlib.usable()) {
        return;
    }
    Display* display = info.info.x11.display;
    const Atom hints_atom = xlib.intern_atom(display, "_MOTIF_WM_HINTS", False);
    if (hints_atom == 0) {
        return;
    }
    // Format-32 property items are longs in Xlib's client-side form.
    const std::array<long, 5> hints{
        static_cast<long>(MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS),
        static_cast<long>(MWM_FUNCTIONS_NO_MAXIMIZE),
        static_cast<long>(MWM_DECORATIONS_NO_MAXIMIZE),
        0,
        0,
    };
    xlib.change_property(display, info.info.x11.window, hints_atom, hints_atom, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(hints.data()),
                         static_cast<int>(hints.size()));
    xlib.flush(display);
}

}  // namespace tarvok
