#pragma once

struct SDL_Window;

namespace tarvok {

// Takes the maximize button (and the maximize function) away from `window`
// where the window system lets a program do so: on X11 through the Motif
// window manager hints, on Windows through the window style. Window managers
// that ignore the hints keep their button. Call after the window is created
// and before it is shown.
void disable_maximize_button(SDL_Window* window);

// Leaves the window's position to the window system. SDL places a new window
// itself and on X11 marks that position as chosen by the user
// (WM_NORMAL_HINTS), which window managers obey; the mark is taken away, so
// that the window manager places the window by its own rules. Call after the
// window is created and before it is shown.
void let_window_system_place(SDL_Window* window);

// While it lives, errors that the X server reports to Xlib end nothing: the
// calls that caused them fail by their own return values, and the program
// reports that failure its own way. (Xlib's default handler ends the process
// with its own message; a broken OpenGL driver makes SDL's first context
// request fail that way.) The previous handler comes back afterwards. Does
// nothing where there is no Xlib.
class XErrorsToReturnValues {
public:
    XErrorsToReturnValues();
    ~XErrorsToReturnValues();
    XErrorsToReturnValues(const XErrorsToReturnValues&) = delete;
    XErrorsToReturnValues& operator=(const XErrorsToReturnValues&) = delete;

private:
    void* library_ = nullptr;
    void* previous_ = nullptr;
};

}  // namespace tarvok
