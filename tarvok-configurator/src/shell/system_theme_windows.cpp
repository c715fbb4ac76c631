// The window system's light or dark setting in the Windows build: the
// per-user app mode "AppsUseLightTheme" (0 dark, anything else light), which
// the platform layer's desktop_preference() reads, and its changes, which
// Windows announces to every top-level window with WM_SETTINGCHANGE and the
// text "ImmersiveColorSet".
//
// The text of a WM_SETTINGCHANGE is only valid while the window procedure
// runs; by the time SDL hands the message out as an event it may be gone.
// So the window procedure is wrapped: the wrapper checks the text right
// there and posts a private message of its own, which SDL then passes on
// as a window-system event like any other. The original procedure is kept
// in a window property, so nothing lives outside the window.

#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cwchar>

#include "platform/desktop_preference.h"
#include "shell/system_theme.h"

namespace tarvok {

namespace {

constexpr const wchar_t* ORIGINAL_PROC_PROPERTY = L"tarvok-configurator.original-window-proc";

// The private message that tells the shell to read the setting again; the
// same number every time it is asked for within the session.
UINT theme_changed_message() { return RegisterWindowMessageW(L"tarvok-configurator.system-theme-changed"); }

bool announces_theme_change(UINT message, LPARAM lparam) {
    if (message != WM_SETTINGCHANGE || lparam == 0) {
        return false;
    }
    return std::wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0;
}

LRESULT CALLBACK theme_watching_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, ORIGINAL_PROC_PROPERTY));
    if (announces_theme_change(message, lparam)) {
        PostMessageW(hwnd, theme_changed_message(), 0, 0);
    }
    if (message == WM_NCDESTROY) {
        // The window goes away: give it its own procedure back.
        RemovePropW(hwnd, ORIGINAL_PROC_PROPERTY);
        if (original != nullptr) {
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        }
    }
    if (original == nullptr) {
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return CallWindowProcW(original, hwnd, message, wparam, lparam);
}

HWND native_window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WINDOWS) {
        return nullptr;
    }
    return info.info.win.window;
}

// Starts watching `hwnd` for changes of the setting, once per window.
void watch_theme_changes(HWND hwnd) {
    if (hwnd == nullptr || GetPropW(hwnd, ORIGINAL_PROC_PROPERTY) != nullptr) {
        return;
    }
    const LONG_PTR original = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    if (original == 0 || !SetPropW(hwnd, ORIGINAL_PROC_PROPERTY, reinterpret_cast<HANDLE>(original))) {
        return;
    }
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&theme_watching_proc));
}

}  // namespace

// Windows always has an app mode, so there is always an answer. The first
// call for a window also starts watching it for changes of the mode.
std::optional<Theme> window_system_theme(SDL_Window* window) {
    watch_theme_changes(native_window(window));
    return desktop_preference() == DesktopPreference::Dark ? Theme::Dark : Theme::Light;
}

bool follows_system_theme_by_default() { return true; }

bool may_change_system_theme(const SDL_Event& event) {
    return event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr &&
           event.syswm.msg->subsystem == SDL_SYSWM_WINDOWS &&
           event.syswm.msg->msg.win.msg == theme_changed_message();
}

}  // namespace tarvok
