// SDL and OpenGL start-up of the window shell.

#include "shell/sdl_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "shell/desktop.h"
#include "shell/window_decorations.h"

namespace tarvok {

namespace {

int points_to_pixels(float points) { return std::max(1, static_cast<int>(std::lround(points))); }

void set_window_icon(SDL_Window* window, const std::optional<WindowIcon>& icon) {
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->rgba.size() !=
            static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4) {
        return;
    }
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon->rgba.data()), icon->width,
                                           icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return;
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

ShellError sdl_error(const std::string& what) { return ShellError{what + ": " + SDL_GetError()}; }

// SDL 2.26 takes the X11 WM_CLASS and the Wayland app id from the environment
// when the video subsystem starts.
void set_app_id(const std::string& app_id) {
    if (app_id.empty()) {
        return;
    }
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", app_id.c_str(), 1);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_id.c_str(), 1);
}

void set_hints() {
    // The desktop's window systems only: without them SDL would fall back to
    // its invisible off-screen driver, and the program would run with no
    // window at all instead of failing to start. SDL_VIDEODRIVER still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktop_video_drivers());
    // A click on the unfocused window reaches the GUI, not only the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A small utility window: leave the compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// Creates the window hidden, gives it its icon, minimum size and
// decorations, then shows it, so that the window manager sees all of them
// when it maps the window.
expected<WindowHandle, ShellError> create_window(const std::string& title,
                                                 const WindowOptions& options) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    WindowHandle window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         points_to_pixels(options.inner_size.x),
                                         points_to_pixels(options.inner_size.y), flags));
    if (!window) {
        return unexpected(sdl_error("Creating the window"));
    }
    SDL_SetWindowMinimumSize(window.get(), points_to_pixels(options.min_inner_size.x),
                             points_to_pixels(options.min_inner_size.y));
    set_window_icon(window.get(), options.icon);
    if (!options.maximize_button) {
        disable_maximize_button(window.get());
    }
    let_window_system_place(window.get());
    SDL_ShowWindow(window.get());
    // SDL 2.26 on Wayland keeps a minimum size set while the window is hidden
    // to itself and tells the compositor none; the toplevel exists once the
    // window is shown, so a second call reaches the compositor. Not on X11:
    // there the hint is already in place, and a repeat would move the window
    // the window manager has just placed.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "wayland") == 0) {
        SDL_SetWindowMinimumSize(window.get(), points_to_pixels(options.min_inner_size.x),
                                 points_to_pixels(options.min_inner_size.y));
    }
    return window;
}

// OpenGL 3.0 with GLSL 1.30 first (any profile; Mesa's llvmpipe gives it),
// then a 3.2 core profile for drivers that offer core profiles only.
expected<GlSetup, ShellError> create_gl_context(SDL_Window* window) {
    struct Attempt {
        int major;
        int minor;
        int profile;
        int flags;
        const char* glsl;
    };
    constexpr std::array<Attempt, 2> attempts{{
        {3, 0, 0, 0, "#version 130"},
        {3, 2, SDL_GL_CONTEXT_PROFILE_CORE, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG, "#version 150"},
    }};
    std::string failures;
    for (const Attempt& attempt : attempts) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attempt.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt.minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, attempt.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, attempt.flags);
        GlContextHandle context(SDL_GL_CreateContext(window));
        if (context && SDL_GL_MakeCurrent(window, context.get()) == 0) {
            // Vertical sync where the driver has it; the frame pacer caps the
            // rate where it has not.
            SDL_GL_SetSwapInterval(1);
            return GlSetup{std::move(context), attempt.glsl};
        }
        if (!failures.empty()) {
            failures += "; ";
        }
        failures +=
            std::to_string(attempt.major) + "." + std::to_string(attempt.minor) + ": " + SDL_GetError();
    }
    return unexpected(ShellError{"Creating an OpenGL 3 context: " + failures});
}

}  // namespace tarvok
