#pragma once

// SDL and OpenGL start-up of the window shell: the settings SDL reads when it
// starts, the window, the OpenGL context and the holders that release them.

#include <memory>
#include <string>

#include <SDL.h>

#include "shell/run_shell.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// A failure of the SDL call `what` names, with SDL's own message.
[[nodiscard]] ShellError sdl_error(const std::string& what);

// SDL 2.26 takes the X11 WM_CLASS and the Wayland app id from the environment
// when the video subsystem starts.
void set_app_id(const std::string& app_id);

// The hints SDL reads when its video subsystem starts: the window systems,
// click-through, the compositor.
void set_hints();

// Ends SDL when the shell returns.
struct SdlSession {
    SdlSession() = default;
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;

struct GlContextDeleter {
    void operator()(void* context) const { SDL_GL_DeleteContext(context); }
};
using GlContextHandle = std::unique_ptr<void, GlContextDeleter>;

// The OpenGL context and the GLSL version of the renderer's shaders.
struct GlSetup {
    GlContextHandle context;
    const char* glsl_version = nullptr;
};

// Creates the window hidden, gives it its icon, minimum size and
// decorations, then shows it, so that the window manager sees all of them
// when it maps the window.
[[nodiscard]] expected<WindowHandle, ShellError> create_window(const std::string& title,
                                                               const WindowOptions& options);

// OpenGL 3.0 with GLSL 1.30 first (any profile; Mesa's llvmpipe gives it),
// then a 3.2 core profile for drivers that offer core profiles only.
[[nodiscard]] expected<GlSetup, ShellError> create_gl_context(SDL_Window* window);

}  // namespace tarvok
