/*
 * Linux answers to the desktop hooks: SDL tries X11 then Wayland, llvmpipe gets two threads, and
 * links go through xdg-open.
 */
#include "shell/desktop.h"

#include <SDL.h>

#include "platform/child_process.h"

namespace tarvok {

const char* desktop_video_drivers() { return "x11,wayland"; }

// Overwrite flag 0 keeps any value the user already set.
void tune_software_renderer() { SDL_setenv("LP_NUM_THREADS", "2", 0); }

void open_url(const std::string& url, const std::optional<std::vector<std::string>>& environment) {
    if (const auto opener = find_on_path("xdg-open")) {
        (void)start_program(*opener, {url}, environment);
    }
}

}  // namespace tarvok
