// The window shell: one SDL2 window with an OpenGL 3 context, Dear ImGui's
// SDL and OpenGL 3 backends, and the event loop that drives the application.

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_sdl.h>

#include "gui/gui_context.h"
#if !defined(_WIN32)
#include "platform/child_process.h"
#endif
#include "shell/frame_pacer.h"
#include "shell/gl_texture_factory.h"
#include "shell/sdl_input.h"
#include "shell/shell_app.h"
#include "shell/system_theme.h"
#include "shell/window_decorations.h"
#include "theme/visuals.h"

namespace tarvok {

namespace {

ShellError sdl_error(const std::string& what) { return ShellError{what + ": " + SDL_GetError()}; }

// The clear colour when the application chooses none: a dark, partly
// transparent gray, hidden behind the panels that cover the whole window.
constexpr std::array<float, 4> DEFAULT_CLEAR_COLOUR{12.0F / 255.0F, 12.0F / 255.0F, 12.0F / 255.0F,
                                                    180.0F / 255.0F};

// --- Start-up -------------------------------------------------------------------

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
#if defined(_WIN32)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "windows");
#else
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
#endif
    // A click on the unfocused window reaches the GUI, not only the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A small utility window: leave the compositor alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// Mesa's software renderer (llvmpipe: virtual machines, remote desktops,
// Xvfb) starts one rasterizer thread per core and keeps them all in step in
// every frame; for a window this small that costs more than it gains (a
// third of the processor time of a spinner's frames). Two threads, unless
// the user chose otherwise. Hardware drivers do not read the variable.
void tune_software_renderer() {
#if !defined(_WIN32)
    SDL_setenv("LP_NUM_THREADS", "2", 0);
#endif
}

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

// Creates the window hidden, gives it its icon, minimum size and
// decorations, then shows it, so that the window manager sees all of them
// when it maps the window.
std::expected<WindowHandle, ShellError> create_window(const std::string& title,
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
        return std::unexpected(sdl_error("Creating the window"));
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

struct GlSetup {
    GlContextHandle context;
    const char* glsl_version = nullptr;
};

// OpenGL 3.0 with GLSL 1.30 first (any profile; Mesa's llvmpipe gives it),
// then a 3.2 core profile for drivers that offer core profiles only.
std::expected<GlSetup, ShellError> create_gl_context(SDL_Window* window) {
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
    return std::unexpected(ShellError{"Creating an OpenGL 3 context: " + failures});
}

// Dear ImGui's context and its two backends, shut down in reverse order.
class ImGuiSession {
public:
    ImGuiSession() : context_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        // Nothing of the GUI is kept between runs.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // Tab and the arrow keys move the focus; Space or Enter activates.
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    }
    ~ImGuiSession() {
        if (renderer_) {
            ImGui_ImplOpenGL3_Shutdown();
        }
        if (platform_) {
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext(context_);
    }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;

    std::expected<void, ShellError> init_backends(SDL_Window* window, void* gl_context, const char* glsl) {
        platform_ = ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
        if (!platform_) {
            return std::unexpected(ShellError{"Starting Dear ImGui's SDL backend"});
        }
        renderer_ = ImGui_ImplOpenGL3_Init(glsl);
        if (!renderer_) {
            return std::unexpected(
                ShellError{"Starting Dear ImGui's OpenGL 3 renderer (OpenGL 3.0 or later needed)"});
        }
        return {};
    }

    [[nodiscard]] ImGuiContext* context() const { return context_; }

private:
    ImGuiContext* context_;
    bool platform_ = false;
    bool renderer_ = false;
};

Visuals default_visuals(Theme theme) {
    return theme == Theme::Light ? default_light_visuals() : default_dark_visuals();
}

// --- Events ---------------------------------------------------------------------

bool is_quit(const SDL_Event& event, SDL_Window* window) {
    if (event.type == SDL_QUIT) {
        return true;
    }
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
           event.window.windowID == SDL_GetWindowID(window);
}

// Collects the events of one frame. Dear ImGui 1.86 reads key and button
// state once per frame, so a key or button that changes twice in one frame
// (a quick press and release, or a release and the next press) would lose a
// press: its second change closes the batch and waits, with every event after
// it, for the next frame.
class FrameEvents {
public:
    explicit FrameEvents(SDL_Window* window) : window_(window) {}

    // Starts a new frame's batch with the events held over, in order.
    void begin_frame() {
        input_.events.clear();
        changed_keys_.fill(false);
        changed_buttons_ = 0;
        closed_ = false;
        std::deque<SDL_Event> held = std::exchange(held_, {});
        while (!held.empty()) {
            take(held.front());
            held.pop_front();
        }
    }

    // Takes one event into the batch, or holds it for the next frame.
    void take(const SDL_Event& event) {
        if (closed_ || changes_again(event)) {
            held_.push_back(event);
            closed_ = true;
            return;
        }
        note_change(event);
        if (is_quit(event, window_)) {
            quit_ = true;
        }
        if (may_change_system_theme(event)) {
            theme_event_ = true;
        }
        ImGui_ImplSDL2_ProcessEvent(&event);
        input_.events.push_back(raw_event_from_sdl(event));
    }

    // True while the batch takes events.
    [[nodiscard]] bool open() const { return !closed_; }
    [[nodiscard]] bool has_held() const { return !held_.empty(); }
    [[nodiscard]] bool quit() const { return quit_; }
    [[nodiscard]] const RawInput& input() const { return input_; }
    bool take_theme_event() { return std::exchange(theme_event_, false); }

private:
    // The key of a press or release, or nothing for other events (auto-repeats
    // change no state).
    static std::optional<std::size_t> changed_key(const SDL_Event& event) {
        const bool change = event.type == SDL_KEYUP || (event.type == SDL_KEYDOWN && event.key.repeat == 0);
        if (!change) {
            return std::nullopt;
        }
        const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
        return code < SDL_NUM_SCANCODES ? std::optional<std::size_t>(code) : std::nullopt;
    }
    static unsigned changed_button(const SDL_Event& event) {
        const bool change = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
        return change && event.button.button < 32 ? 1U << event.button.button : 0U;
    }
    [[nodiscard]] bool changes_again(const SDL_Event& event) const {
        if (const auto key = changed_key(event)) {
            return changed_keys_[*key];
        }
        return (changed_buttons_ & changed_button(event)) != 0;
    }
    void note_change(const SDL_Event& event) {
        if (const auto key = changed_key(event)) {
            changed_keys_[*key] = true;
        }
        changed_buttons_ |= changed_button(event);
    }

    SDL_Window* window_;
    RawInput input_;
    std::array<bool, SDL_NUM_SCANCODES> changed_keys_{};
    unsigned changed_buttons_ = 0;
    bool closed_ = false;
    bool quit_ = false;
    bool theme_event_ = false;
    std::deque<SDL_Event> held_;
};

int timeout_ms(FramePacer::Clock::duration wait) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::clamp<long long>(ms, 1, 1000));
}

// Waits until a frame is owed and may start, taking the events that arrive
// meanwhile, then takes whatever else is queued.
void gather_events(FramePacer& pacer, FrameEvents& events) {
    SDL_Event event;
    if (events.has_held()) {
        pacer.on_input();
    }
    events.begin_frame();
    if (!pacer.wants_frame()) {
        // Nothing to draw: sleep until input arrives.
        if (SDL_WaitEvent(&event) == 1) {
            events.take(event);
            pacer.on_input();
        }
    }
    for (;;) {
        const auto wait = pacer.wait_before_frame(FramePacer::Clock::now());
        if (wait <= FramePacer::Clock::duration::zero() || events.quit()) {
            break;
        }
        if (events.open() && SDL_WaitEventTimeout(&event, timeout_ms(wait)) == 1) {
            events.take(event);
            pacer.on_input();
        } else if (!events.open()) {
            SDL_Delay(static_cast<Uint32>(timeout_ms(wait)));
        }
    }
    while (events.open() && !events.quit() && SDL_PollEvent(&event) == 1) {
        events.take(event);
        pacer.on_input();
    }
}

// --- Frames -----------------------------------------------------------------------

void upload_fonts(GuiContext& ctx) {
    ctx.build_fonts();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void open_requested_urls(GuiContext& ctx) {
    for (const OpenUrlRequest& request : ctx.take_open_url_requests()) {
        // The desktop's opener decides what to do; a failure is not reported.
#if defined(_WIN32)
        (void)SDL_OpenURL(request.url.c_str());
#else
        // xdg-open, started directly with the environment the program was
        // started with (SDL's opener would hand it ours).
        if (const auto opener = find_on_path("xdg-open")) {
            (void)start_program(*opener, {request.url}, ctx.child_environment());
        }
#endif
    }
}

void draw_frame(SDL_Window* window, GuiContext& ctx, ShellApp& app, const RawInput& input) {
    if (ctx.fonts_dirty()) {
        upload_fonts(ctx);
    }
    app.key_sequence_hook(ctx, input);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    app.run_frame(ctx);
    ImGui::Render();

    const ImGuiIO& io = ImGui::GetIO();
    const std::array<float, 4> clear = app.clear_colour(ctx.visuals()).value_or(DEFAULT_CLEAR_COLOUR);
    glViewport(0, 0, static_cast<GLsizei>(io.DisplaySize.x * io.DisplayFramebufferScale.x),
               static_cast<GLsizei>(io.DisplaySize.y * io.DisplayFramebufferScale.y));
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
}

// Follows a change of the window system's light or dark setting with the
// toolkit's default style of the new mode.
void follow_system_theme(SDL_Window* window, GuiContext& ctx) {
    const std::optional<Theme> theme = window_system_theme(window);
    if (theme && (*theme == Theme::Dark) != ctx.visuals().dark_mode) {
        ctx.set_visuals(default_visuals(*theme));
    }
}

void run_event_loop(SDL_Window* window, GuiContext& ctx, ShellApp& app, const WindowOptions& options) {
    FramePacer pacer;
    FrameEvents events(window);
    pacer.request_first_frame();
    for (;;) {
        gather_events(pacer, events);
        if (events.quit()) {
            return;
        }
        if (options.follow_system_theme && events.take_theme_event()) {
            follow_system_theme(window, ctx);
        }
        ctx.set_frame_cause(pacer.cause());
        pacer.on_frame(FramePacer::Clock::now());
        draw_frame(window, ctx, app, events.input());
        open_requested_urls(ctx);
        if (ctx.take_repaint_request() || ctx.fonts_dirty()) {
            pacer.on_repaint_request();
        }
    }
}

// Gives the context the toolkit's default style of the theme, creates the
// application and starts building its fonts on another thread.
std::expected<std::unique_ptr<ShellApp>, ShellError> prepare_app(GuiContext& ctx, Theme theme,
                                                                 const AppCreator& create) {
    ctx.set_visuals(default_visuals(theme));
    std::unique_ptr<ShellApp> app = create(ctx);
    if (!app) {
        return std::unexpected(ShellError{"The application creator made no application"});
    }
    // After the creator: it sets the text sizes the fonts are built for.
    ctx.start_building_fonts();
    return app;
}

}  // namespace

std::expected<void, ShellError> run_shell(const std::string& app_name, const WindowOptions& options,
                                          const AppCreator& create) {
    SDL_SetMainReady();
    set_app_id(options.app_id);
    set_hints();
    tune_software_renderer();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        return std::unexpected(sdl_error("Starting SDL's video subsystem"));
    }
    const SdlSession sdl;
    if (options.follow_system_theme) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }

    // Declared first: the OpenGL objects of everything below are deleted
    // while the context still exists.
    WindowHandle window;
    GlSetup gl;
    IMGUI_CHECKVERSION();
    ImGuiSession imgui;
    GlTextureFactory textures;
    {
        GuiContext ctx(imgui.context(), &textures);
        ctx.set_child_environment(options.child_environment);
        std::unique_ptr<ShellApp> app;
        // Loading the OpenGL driver takes most of the window's creation; the
        // application is created and its fonts and images prepared on other
        // threads before it, unless the theme is the window's own.
        if (!options.follow_system_theme) {
            auto prepared = prepare_app(ctx, options.default_theme, create);
            if (!prepared) {
                return std::unexpected(prepared.error());
            }
            app = std::move(*prepared);
        }

        std::optional<XErrorsToReturnValues> x_errors_as_failures(std::in_place);
        auto created = create_window(app_name, options);
        if (!created) {
            return std::unexpected(created.error());
        }
        window = std::move(*created);
        auto context = create_gl_context(window.get());
        if (!context) {
            return std::unexpected(context.error());
        }
        gl = std::move(*context);
        x_errors_as_failures.reset();
        if (auto started = imgui.init_backends(window.get(), gl.context.get(), gl.glsl_version); !started) {
            return std::unexpected(started.error());
        }

        if (options.follow_system_theme) {
            const Theme theme = window_system_theme(window.get()).value_or(options.default_theme);
            auto prepared = prepare_app(ctx, theme, create);
            if (!prepared) {
                return std::unexpected(prepared.error());
            }
            app = std::move(*prepared);
        }
        // The renderer compiles its shaders (with a stand-in font) while the
        // atlas is built, then uploads the atlas.
        const bool renderer_ready = ImGui_ImplOpenGL3_CreateDeviceObjects();
        ctx.finish_building_fonts();
        if (!renderer_ready) {
            return std::unexpected(ShellError{"Creating the OpenGL objects of Dear ImGui's renderer"});
        }
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();

        run_event_loop(window.get(), ctx, *app, options);

        app->exit_hook();
        // The application goes first; a worker it let go keeps running and
        // ends with the process.
        app.reset();
    }
    return {};
}

}  // namespace tarvok
