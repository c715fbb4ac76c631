// The window shell: one SDL2 window with an OpenGL 3 context, Dear ImGui's
// SDL and OpenGL 3 backends, and the event loop that drives the application.

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_sdl.h>

#include "gui/gui_context.h"
#include "tarvok/link/try.h"
#include "shell/desktop.h"
#include "shell/frame_events.h"
#include "shell/frame_pacer.h"
#include "shell/gl_texture_factory.h"
#include "shell/run_shell.h"
#include "shell/sdl_window.h"
#include "shell/system_theme.h"
#include "shell/window_decorations.h"
#include "theme/visuals.h"

namespace tarvok {

namespace {

// The clear colour when the application chooses none: a dark, partly
// transparent gray, hidden behind the panels that cover the whole window.
constexpr std::array<float, 4> DEFAULT_CLEAR_COLOUR{12.0F / 255.0F, 12.0F / 255.0F, 12.0F / 255.0F,
                                                    180.0F / 255.0F};

// --- Start-up -------------------------------------------------------------------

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

    expected<void, ShellError> init_backends(SDL_Window* window, void* gl_context, const char* glsl) {
        platform_ = ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
        if (!platform_) {
            return unexpected(ShellError{"Starting Dear ImGui's SDL backend"});
        }
        renderer_ = ImGui_ImplOpenGL3_Init(glsl);
        if (!renderer_) {
            return unexpected(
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

Visuals toolkit_visuals(Theme theme) {
    return theme == Theme::Light ? toolkit_light_visuals() : toolkit_dark_visuals();
}

// --- Frames -----------------------------------------------------------------------

void upload_fonts(GuiContext& ctx) {
    ctx.build_fonts();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

void open_requested_urls(GuiContext& ctx) {
    for (const OpenUrlRequest& request : ctx.take_open_url_requests()) {
        open_url(request.url, ctx.child_environment());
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
        ctx.set_visuals(toolkit_visuals(*theme));
    }
}

void run_event_loop(SDL_Window* window, GuiContext& ctx, ShellApp& app, const WindowOptions& options) {
    FramePacer pacer;
    FrameEvents events(window, [](const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); });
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
expected<std::unique_ptr<ShellApp>, ShellError> prepare_app(GuiContext& ctx, Theme theme,
                                                            const AppCreator& create) {
    ctx.set_visuals(toolkit_visuals(theme));
    std::unique_ptr<ShellApp> app = create(ctx);
    if (!app) {
        return unexpected(ShellError{"The application creator made no application"});
    }
    // After the creator: it sets the text sizes the fonts are built for.
    ctx.start_building_fonts();
    return app;
}

}  // namespace

expected<void, ShellError> run_shell(const std::string& app_name, const WindowOptions& options,
                                     const AppCreator& create) {
    SDL_SetMainReady();
    set_app_id(options.app_id);
    set_hints();
    tune_software_renderer();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        return unexpected(sdl_error("Starting SDL's video subsystem"));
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
            app = TARVOK_TRY(prepare_app(ctx, options.default_theme, create));
        }

        std::optional<XErrorsToReturnValues> x_errors_as_failures(std::in_place);
        window = TARVOK_TRY(create_window(app_name, options));
        gl = TARVOK_TRY(create_gl_context(window.get()));
        x_errors_as_failures.reset();
        TARVOK_TRY(imgui.init_backends(window.get(), gl.context.get(), gl.glsl_version));

        if (options.follow_system_theme) {
            const Theme theme = window_system_theme(window.get()).value_or(options.default_theme);
            app = TARVOK_TRY(prepare_app(ctx, theme, create));
        }
        // The renderer compiles its shaders (with a stand-in font) while the
        // atlas is built, then uploads the atlas.
        const bool renderer_ready = ImGui_ImplOpenGL3_CreateDeviceObjects();
        ctx.finish_building_fonts();
        if (!renderer_ready) {
            return unexpected(ShellError{"Creating the OpenGL objects of Dear ImGui's renderer"});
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
