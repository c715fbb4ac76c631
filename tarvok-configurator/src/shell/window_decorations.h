#pragma once

struct SDL_Window;

namespace tarvok {

// Takes the maximize button (and the maximize function) away from `window`
// where the window system lets a program do so: on X11 through the Motif
// window manager hints, on Windows through the window style. Window managers
// that ignore the hints keep their button. Call after the window is created
// and before it is shown.
void disable_maximize_button(SDL_Window* window);

}  // namespace tarvok
