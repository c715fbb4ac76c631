// The hidden "Debugging" window: the style chooser, the test countdown and
// the toolkit's own settings, memory and inspection panels.

#include "app/debugging_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "app/countdown.h"
#include "app/visuals_editor.h"
#include "app/panel_widgets.h"
#include "gui/growing_window.h"
#include "gui/widgets.h"

namespace tarvok {

namespace {

struct StyleChoice {
    const char* label;
    Visuals (*make)();
};

// In display order. The light labels start with U+2600 (sun with rays), the
// dark ones with U+1F319 (crescent moon).
constexpr std::array<StyleChoice, 4> STYLE_CHOICES{{
    {"\u2600 QOR Light", light_visuals},
    {"\u2600 Default Light", toolkit_light_visuals},
    {"\U0001F319 QOR Dark", dark_visuals},
    {"\U0001F319 Default Dark", toolkit_dark_visuals},
}};

// Puts the next item of `width` on the same row unless the row is full.
void wrap_row(float width, bool first) {
    if (first) {
        return;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row_end = ImGui::GetItemRectMax().x + style.ItemSpacing.x + width;
    const float limit = row_wrap_limit();
    if (row_end <= limit) {
        ImGui::SameLine();
    }
}

// --- Settings -------------------------------------------------------------

void toolkit_options() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::CheckboxFlags("Keyboard navigation", &io.ConfigFlags, ImGuiConfigFlags_NavEnableKeyboard);
    ImGui::Checkbox("Move windows only by their title bar", &io.ConfigWindowsMoveFromTitleBarOnly);
    ImGui::Checkbox("Resize windows from their edges", &io.ConfigWindowsResizeFromEdges);
    ImGui::Checkbox("Blinking text cursor", &io.ConfigInputTextCursorBlink);
    ImGui::Checkbox("Draw the mouse pointer", &io.MouseDrawCursor);
    ImGui::DragFloat("Text scale", &io.FontGlobalScale, 0.005F, 0.5F, 3.0F, "%.2f", ImGuiSliderFlags_AlwaysClamp);
}

void settings_section(GuiContext& ctx) {
    if (ImGui::TreeNode("Options")) {
        toolkit_options();
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Visual style")) {
        visuals_editor(ctx);
        ImGui::TreePop();
    }
    // Dear ImGui's own editor: sizes, spacings, its colour table, fonts and
    // the painting options (anti-aliasing, curve tessellation).
    if (ImGui::TreeNode("Style editor")) {
        ImGui::ShowStyleEditor();
        ImGui::TreePop();
    }
}

// --- Memory ---------------------------------------------------------------

int stored_widget_states() {
    int count = 0;
    for (const ImGuiWindow* window : GImGui->Windows) {
        count += window->StateStorage.Data.Size;
    }
    return count;
}

int settings_entries() {
    int count = 0;
    ImGuiContext& g = *GImGui;
    for (ImGuiWindowSettings* settings = g.SettingsWindows.begin(); settings != nullptr;
         settings = g.SettingsWindows.next_chunk(settings)) {
        ++count;
    }
    return count;
}

void forget_widget_states() {
    for (ImGuiWindow* window : GImGui->Windows) {
        window->StateStorage.Clear();
    }
}

void memory_section(const GuiContext& ctx) {
    ImGuiContext& g = *GImGui;
    label(fmt::format("Windows: {}", g.Windows.Size));
    label(fmt::format("Stored widget states: {}", stored_widget_states()));
    label(fmt::format("Window settings entries: {}", settings_entries()));
    label(fmt::format("Tables: {}", g.Tables.GetAliveCount()));
    label(fmt::format("Open popups: {}", g.OpenPopupStack.Size));
    label(fmt::format("Active allocations: {}", ImGui::GetIO().MetricsActiveAllocations));

    // Reset after this frame's drawing of the section has used the states.
    const bool reset_states = button(ctx, "Reset widget states");
    ImGui::SameLine();
    const bool reset_settings = button(ctx, "Forget window settings");
    ImGui::SameLine();
    const bool reset_all = button(ctx, "Reset all");
    if (reset_states || reset_all) {
        forget_widget_states();
    }
    if (reset_settings || reset_all) {
        ImGui::ClearIniSettings();
    }
}

// --- Inspection -----------------------------------------------------------

// A hook after each Render() counts the draw commands of that frame; the
// count is kept in the hook's own user data, so it lives with the context.
const ImGuiID DRAW_CALL_COUNTER_OWNER = ImHashStr("tarvok_draw_call_counter");

void count_draw_calls(ImGuiContext* /*context*/, ImGuiContextHook* hook) {
    std::uintptr_t commands = 0;
    if (const ImDrawData* data = ImGui::GetDrawData()) {
        for (int i = 0; i < data->CmdListsCount; ++i) {
            commands += static_cast<std::uintptr_t>(data->CmdLists[i]->CmdBuffer.Size);
        }
    }
    hook->UserData = reinterpret_cast<void*>(commands);
}

// The draw commands of the frame before this one; nothing before the
// counter has seen a frame.
std::optional<std::uintptr_t> previous_draw_calls() {
    ImGuiContext& g = *GImGui;
    for (const ImGuiContextHook& hook : g.Hooks) {
        if (hook.Owner == DRAW_CALL_COUNTER_OWNER && hook.Type == ImGuiContextHookType_RenderPost) {
            return reinterpret_cast<std::uintptr_t>(hook.UserData);
        }
    }
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_RenderPost;
    hook.Owner = DRAW_CALL_COUNTER_OWNER;
    hook.Callback = count_draw_calls;
    ImGui::AddContextHook(&g, &hook);
    return std::nullopt;
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

void pointer_and_keyboard_use() {
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiContext& g = *GImGui;
    label(fmt::format("Using the pointer: {}", yes_no(io.WantCaptureMouse)));
    label(fmt::format("Using the keyboard: {}", yes_no(io.WantCaptureKeyboard)));
    label(fmt::format("Text input wanted: {}", yes_no(io.WantTextInput)));
    label(fmt::format("Keyboard navigation active: {}", yes_no(io.NavActive)));
    label(fmt::format("Hovered widget: {:#010x}", g.HoveredIdPreviousFrame));
    label(fmt::format("Active widget: {:#010x}", g.ActiveId));
    label(fmt::format("Focused widget: {:#010x}", g.NavId));
}

void current_input() {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMousePosValid()) {
        label(fmt::format("Pointer: {:.1f}, {:.1f}", io.MousePos.x, io.MousePos.y));
    } else {
        label("Pointer: outside the window");
    }
    std::string buttons;
    for (int button = 0; button < IM_ARRAYSIZE(io.MouseDown); ++button) {
        if (io.MouseDown[button]) {
            buttons += fmt::format(" {}", button);
        }
    }
    label(fmt::format("Pointer buttons down:{}", buttons.empty() ? " none" : buttons));
    label(fmt::format("Wheel: {:.1f}, {:.1f}", io.MouseWheelH, io.MouseWheel));
    std::string keys;
    for (int key = 0; key < IM_ARRAYSIZE(io.KeysDown); ++key) {
        if (io.KeysDown[key]) {
            keys += fmt::format(" {} ({:.2f} s)", key, io.KeysDownDuration[key]);
        }
    }
    label(fmt::format("Keys down:{}", keys.empty() ? " none" : keys));
    label(fmt::format("Modifiers: ctrl {}, shift {}, alt {}, super {}", yes_no(io.KeyCtrl), yes_no(io.KeyShift),
                      yes_no(io.KeyAlt), yes_no(io.KeySuper)));
}

void paint_statistics() {
    const ImGuiIO& io = ImGui::GetIO();
    label(fmt::format("Vertices: {}", io.MetricsRenderVertices));
    label(fmt::format("Indices: {} ({} triangles)", io.MetricsRenderIndices, io.MetricsRenderIndices / 3));
    label(fmt::format("Windows drawn: {}", io.MetricsRenderWindows));
    const auto draw_calls = previous_draw_calls();
    label(draw_calls ? fmt::format("Draw calls: {}", *draw_calls) : std::string("Draw calls: counted from the next frame"));
    label(fmt::format("Frame time: {:.2f} ms ({:.1f} frames per second)", io.DeltaTime * 1000.0F, io.Framerate));
}

void inspection_section(GuiContext& ctx) {
    pointer_and_keyboard_use();
    ImGui::Separator();
    current_input();
    ImGui::Separator();
    label(fmt::format("This frame is drawn because of: {}",
                      ctx.frame_cause().empty() ? std::string("unknown") : ctx.frame_cause()));
    ImGui::Separator();
    paint_statistics();
}

}  // namespace

void style_chooser(GuiContext& ctx) {
    Visuals working = ctx.visuals();
    bool first = true;
    for (const StyleChoice& choice : STYLE_CHOICES) {
        const Visuals style = choice.make();
        wrap_row(ImGui::CalcTextSize(choice.label).x, first);
        first = false;
        if (marked_selectable(ctx, choice.label, working == style) && working != style) {
            working = style;
        }
    }
    if (ctx.visuals() != working) {
        ctx.set_visuals(working);
    }
}

void countdown_button(ConfiguratorApp& app) {
    ImGui::BeginDisabled(app.busy());
    const bool clicked = ImGui::Button("Start Countdown task");
    ImGui::EndDisabled();
    if (!clicked || app.busy()) {
        return;
    }
    SharedStateHandle reference = app.shared;
    app.worker.start([reference = std::move(reference)]() mutable { run_countdown(std::move(reference)); });
}

namespace {

// A collapsing section header, framed only when the visual style asks for
// framed collapsing headers (neither of the program's styles does).
bool section_header(const GuiContext& ctx, const char* label) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (ctx.visuals().collapsing_header_frame) {
        flags |= ImGuiTreeNodeFlags_Framed;
    }
    return ImGui::TreeNodeEx(label, flags);
}

}  // namespace

void debugging_contents(GuiContext& ctx, ConfiguratorApp& app) {
    // The window's own region scrolls vertically (Dear ImGui adds no
    // horizontal scroll bar by default) and holds the five sections, each
    // closed at first; Dear ImGui keeps their state under the header texts.
    if (section_header(ctx, "All Visual Styles")) {
        style_chooser(ctx);
    }
    if (section_header(ctx, "Testing")) {
        countdown_button(app);
    }
    if (section_header(ctx, "Settings")) {
        settings_section(ctx);
    }
    if (section_header(ctx, "Memory")) {
        memory_section(ctx);
    }
    if (section_header(ctx, "Inspection")) {
        inspection_section(ctx);
    }
}

}  // namespace tarvok
