#include "app/configurator_app.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/about_window.h"
#include "app/debugging_window.h"
#include "app/menu_bar.h"
#include "app/status_bar.h"
#include "app/update_panel.h"
#include "gui/growing_window.h"
#include "gui/widgets.h"
#include "imgui.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tarvok {

namespace {

// Inner margins of the panels: the central panel keeps 8 points on every
// side, the status bar 8 at the sides and 2 above and below its row.
const ImVec2 CENTRAL_PANEL_MARGIN{8.0F, 8.0F};
const ImVec2 STATUS_PANEL_MARGIN{8.0F, 2.0F};
const ImVec2 TOP_PANEL_MARGIN{8.0F, 0.0F};

// Panels are borderless windows that fill their strip of the main window.
// They never come to the front when clicked, and Dear ImGui puts windows
// with that flag behind all others when it creates them, so the floating
// windows and popups always stay above the panels.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing |
                                         ImGuiWindowFlags_NoScrollWithMouse;

struct Strip {
    ImVec2 pos;
    ImVec2 size;
};

struct PanelLayout {
    Strip top;
    Strip central;
    Strip bottom;
};

// The three strips of the main window. The status bar's strip is taken off
// the bottom before the central panel is laid out, so the central panel
// (and the log in it) ends above the status bar instead of running under it.
PanelLayout layout_panels() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 origin = viewport->WorkPos;
    const ImVec2 size = viewport->WorkSize;
    const float top_height = ImGui::GetFrameHeight() + 2.0F * TOP_PANEL_MARGIN.y;
    const float bottom_height = ImGui::GetFrameHeight() + 2.0F * STATUS_PANEL_MARGIN.y;
    const float central_height = std::max(0.0F, size.y - top_height - bottom_height);
    return {
        .top = {origin, {size.x, top_height}},
        .central = {{origin.x, origin.y + top_height}, {size.x, central_height}},
        .bottom = {{origin.x, origin.y + top_height + central_height}, {size.x, bottom_height}},
    };
}

// Opens a panel window over `strip`; End() must follow whatever it returns.
bool begin_panel(const char* id, const Strip& strip, ImVec2 margin, const GuiContext& ctx,
                 ImGuiWindowFlags extra_flags = ImGuiWindowFlags_None) {
    ImGui::SetNextWindowPos(strip.pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(strip.size, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0F);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0F);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0F, 1.0F));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, imgui_color(ctx.visuals().panel_fill));
    const bool shown = ImGui::Begin(id, nullptr, PANEL_FLAGS | extra_flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    return shown;
}

// The line between a side panel and the central area: the non-interactive
// stroke across the panel's whole width, its top edge at `y`. It is drawn as
// a filled strip rather than an anti-aliased line, so that a 1-point stroke
// is one crisp row of pixels, and past the window's inner clip rectangle
// (which leaves out the menu bar and the margins).
void panel_separator(const GuiContext& ctx, float y) {
    const Stroke& stroke = ctx.visuals().widgets.noninteractive.bg_stroke;
    if (stroke.width <= 0.0F) {
        return;
    }
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    draw_list->PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
    draw_list->AddRectFilled(ImVec2(pos.x, y), ImVec2(pos.x + size.x, y + stroke.width),
                             ImGui::GetColorU32(imgui_color(stroke.color)));
    draw_list->PopClipRect();
}

void drain_worker_messages(ConfiguratorApp& app, const GuiContext& ctx) {
    if (!app.receiver) {
        return;
    }
    while (std::optional<WorkerMessage> message = app.receiver->try_receive()) {
        // A warning takes the error colour of the style in force right now.
        app.update_log.apply(*message, ctx.visuals().error_fg_color);
    }
}

void draw_about_window(ConfiguratorApp& app, GuiContext& ctx) {
    bool open = app.show_about;
    if (open) {
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5F, 0.5F));
        constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoSavedSettings;
        if (ImGui::Begin("About", &open, flags)) {
            about_contents(ctx, app.show_about);
        }
        ImGui::End();
    }
    app.show_about = app.show_about && open;
}

void draw_debugging_window(ConfiguratorApp& app, GuiContext& ctx) {
    bool open = app.show_debugging;
    if (open) {
        // Dear ImGui's default placement; sized to its content, growing with
        // it until the user resizes it.
        if (begin_growing_window("Debugging", &open)) {
            debugging_contents(ctx, app);
        }
        ImGui::End();
    }
    app.show_debugging = app.show_debugging && open;
}

void draw_top_panel(ConfiguratorApp& app, GuiContext& ctx, const Strip& strip) {
    if (begin_panel("top_panel", strip, TOP_PANEL_MARGIN, ctx, ImGuiWindowFlags_MenuBar)) {
        if (ImGui::BeginMenuBar()) {
            draw_menu_bar(app, ctx);
            ImGui::EndMenuBar();
        }
        // The panel's lowest row, over the menu bar's background.
        panel_separator(ctx, strip.pos.y + strip.size.y - ctx.visuals().widgets.noninteractive.bg_stroke.width);
    }
    ImGui::End();
}

void draw_central_panel(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state, const Strip& strip) {
    if (begin_panel("central_panel", strip, CENTRAL_PANEL_MARGIN, ctx)) {
        draw_update_panel(app, ctx, state);
    }
    ImGui::End();
}

void draw_bottom_panel(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state, const Strip& strip) {
    if (begin_panel("bottom_status_panel", strip, STATUS_PANEL_MARGIN, ctx)) {
        panel_separator(ctx, strip.pos.y);
        draw_status_bar(app, ctx, state);
    }
    ImGui::End();
}

}  // namespace

ConfiguratorApp::ConfiguratorApp() = default;

ConfiguratorApp::~ConfiguratorApp() {
    release_shared(std::move(shared));
    selected.reset();
    firmware_file.reset();
    worker.release();  // the thread, if any, runs on; it is never joined
    update_log.reset();
    receiver.reset();  // a worker still running finds its sends ignored
}

void ConfiguratorApp::end_process_now(int status) {
#if defined(__SANITIZE_ADDRESS__)
    // std::_Exit skips the leak check that the sanitizer makes at exit.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

void ConfiguratorApp::run_frame(GuiContext& ctx) {
    drain_worker_messages(*this, ctx);

    SharedStateHandle frame_reference = shared;
    {
        const SharedReadAccess state = read_shared(frame_reference);
        draw_about_window(*this, ctx);
        draw_debugging_window(*this, ctx);
        const PanelLayout panels = layout_panels();
        draw_top_panel(*this, ctx, panels.top);
        draw_central_panel(*this, ctx, *state, panels.central);
        draw_bottom_panel(*this, ctx, *state, panels.bottom);
    }
    release_shared(std::move(frame_reference));
}

}  // namespace tarvok
