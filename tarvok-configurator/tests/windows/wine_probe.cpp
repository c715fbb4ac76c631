// A small console tool for the Windows tests' scripts, run under wine beside
// the program:
//
//   wine_probe preference               prints the desktop preference the
//                                       program reads: dark, light or unspecified
//   wine_probe maximize-box <title>     prints "yes" or "no": whether the
//                                       top-level window <title> has a maximize box
//   wine_probe resize <title> <w> <h>   asks the window <title> for an outer size
//                                       of w x h pixels, as a program may (the
//                                       window keeps its minimum size)
//   wine_probe announce-theme-change    tells every top-level window that the
//                                       light or dark app mode has changed, as
//                                       Windows does (WM_SETTINGCHANGE with
//                                       "ImmersiveColorSet")
//
// Exit status 0 on success, 1 when the window is not found or the message
// cannot be sent, 2 on a usage error.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop_preference.h"

namespace {

std::wstring widen(std::string_view text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

int print_preference() {
    switch (tarvok::desktop_preference()) {
        case tarvok::DesktopPreference::Dark: std::puts("dark"); break;
        case tarvok::DesktopPreference::Light: std::puts("light"); break;
        case tarvok::DesktopPreference::Unspecified: std::puts("unspecified"); break;
    }
    return 0;
}

int print_maximize_box(std::string_view title) {
    const HWND window = FindWindowW(nullptr, widen(title).c_str());
    if (window == nullptr) {
        std::fprintf(stderr, "no window titled \"%.*s\"\n", static_cast<int>(title.size()), title.data());
        return 1;
    }
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    std::puts((style & WS_MAXIMIZEBOX) != 0 ? "yes" : "no");
    return 0;
}

int resize(std::string_view title, int width, int height) {
    const HWND window = FindWindowW(nullptr, widen(title).c_str());
    if (window == nullptr) {
        std::fprintf(stderr, "no window titled \"%.*s\"\n", static_cast<int>(title.size()), title.data());
        return 1;
    }
    if (SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) == 0) {
        std::fprintf(stderr, "SetWindowPos failed (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

int announce_theme_change() {
    DWORD_PTR result = 0;
    const LRESULT sent =
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                            SMTO_ABORTIFHUNG, 5000, &result);
    if (sent == 0) {
        std::fprintf(stderr, "WM_SETTINGCHANGE could not be sent (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "preference" && argc == 2) {
        return print_preference();
    }
    if (command == "maximize-box" && argc == 3) {
        return print_maximize_box(argv[2]);
    }
    if (command == "resize" && argc == 5) {
        return resize(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (command == "announce-theme-change" && argc == 2) {
        return announce_theme_change();
    }
    std::fprintf(stderr, "usage: wine_probe preference | maximize-box <title> | resize <title> <w> <h> | "
                 "announce-theme-change\n");
    return 2;
}
