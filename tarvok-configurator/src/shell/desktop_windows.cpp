/*
 * Windows answers to the desktop hooks: SDL's own driver, no renderer tuning, and SDL's URL
 * opener.
 */
#include "shell/desktop.h"

#include <SDL.h>

namespace tarvok {

const char* desktop_video_drivers() { return "windows"; }

void tune_software_renderer() {}

void open_url(const std::string& url, const std::optional<std::vector<std::string>>& /*environment*/) {
    (void)SDL_OpenURL(url.c_str());
}

}  // namespace tarvok
