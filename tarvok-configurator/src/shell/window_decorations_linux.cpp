#include "shell/window_decorations.h"

#include <array>
#include <optional>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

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
using XAllocSizeHintsFn = XSizeHints* (*)();
using XGetWMNormalHintsFn = Status (*)(Display*, Window, XSizeHints*, long*);
using XSetWMNormalHintsFn = void (*)(Display*, Window, XSizeHints*);
using XFreeFn = int (*)(void*);
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);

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

// The X11 window of an SDL window, or nothing on another window system.
std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return info;
}

// Reported errors are left to the failing calls' return values.
int ignore_x_error(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

}  // namespace

void let_window_system_place(SDL_Window* window) {
    const auto info = x11_info(window);
    const Xlib xlib;
    if (!info || xlib.library == nullptr) {
        return;
    }
    const auto alloc_hints = reinterpret_cast<XAllocSizeHintsFn>(SDL_LoadFunction(xlib.library, "XAllocSizeHints"));
    const auto get_hints = reinterpret_cast<XGetWMNormalHintsFn>(SDL_LoadFunction(xlib.library, "XGetWMNormalHints"));
    const auto set_hints = reinterpret_cast<XSetWMNormalHintsFn>(SDL_LoadFunction(xlib.library, "XSetWMNormalHints"));
    const auto free_memory = reinterpret_cast<XFreeFn>(SDL_LoadFunction(xlib.library, "XFree"));
    if (alloc_hints == nullptr || get_hints == nullptr || set_hints == nullptr || free_memory == nullptr ||
        !xlib.usable()) {
        return;
    }
    XSizeHints* hints = alloc_hints();
    if (hints == nullptr) {
        return;
    }
    Display* display = info->info.x11.display;
    long supplied = 0;
    if (get_hints(display, info->info.x11.window, hints, &supplied) != 0) {
        // The minimum size and the rest stay; only the position goes.
        hints->flags &= ~(USPosition | PPosition);
        set_hints(display, info->info.x11.window, hints);
        xlib.flush(display);
    }
    free_memory(hints);
}

XErrorsToReturnValues::XErrorsToReturnValues() : library_(SDL_LoadObject("libX11.so.6")) {
    if (library_ == nullptr) {
        return;
    }
    const auto set_handler = reinterpret_cast<XSetErrorHandlerFn>(SDL_LoadFunction(library_, "XSetErrorHandler"));
    if (set_handler == nullptr) {
        return;
    }
    previous_ = reinterpret_cast<void*>(set_handler(ignore_x_error));
}

XErrorsToReturnValues::~XErrorsToReturnValues() {
    if (library_ == nullptr) {
        return;
    }
    if (const auto set_handler = reinterpret_cast<XSetErrorHandlerFn>(SDL_LoadFunction(library_, "XSetErrorHandler"))) {
        set_handler(reinterpret_cast<XErrorHandlerFn>(previous_));
    }
    SDL_UnloadObject(library_);
}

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
