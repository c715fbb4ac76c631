#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvok {

// What the window shell does differently on each system's desktop
// (desktop_linux.cpp, desktop_windows.cpp).

// The video drivers of SDL for the desktop's window systems, for
// SDL_HINT_VIDEODRIVER: "x11,wayland" on Linux, "windows" on Windows.
const char* desktop_video_drivers();

// Mesa's software renderer (llvmpipe: virtual machines, remote desktops,
// Xvfb) starts one rasterizer thread per core and keeps them all in step in
// every frame; for a window this small that costs more than it gains (a
// third of the processor time of a spinner's frames). Two threads, unless
// the user chose otherwise. Hardware drivers do not read the variable.
// Nothing on Windows.
void tune_software_renderer();

// Hands `url` to the desktop's opener, which decides what to do; a failure is
// not reported. On Linux that is xdg-open, started directly with
// `environment` (SDL's opener would hand it the program's own); on Windows
// SDL's opener.
void open_url(const std::string& url, const std::optional<std::vector<std::string>>& environment);

}  // namespace tarvok
