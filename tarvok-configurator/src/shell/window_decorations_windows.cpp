#include "shell/window_decorations.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace tarvok {

void disable_maximize_button(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) {
        return;
    }
    HWND hwnd = info.info.win.window;
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX));
    // Let the frame pick up the changed style.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Windows places a window created without a position itself.
void let_window_system_place(SDL_Window* /*window*/) {}

// No Xlib on Windows.
XErrorsToReturnValues::XErrorsToReturnValues() = default;
XErrorsToReturnValues::~XErrorsToReturnValues() = default;

}  // namespace tarvok
