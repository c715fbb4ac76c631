// The central panel: choice of the device, its picture, the firmware row,
// the "Update" button and the log of the current or last update run.

#include "app/update_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "app/firmware_row.h"
#include "gui/item_hooks.h"
#include "app/panel_widgets.h"
#include "gui/widgets.h"
#include "shared/update_job.h"
#include "theme/imgui_style.h"
#include "update/run_update.h"

namespace tarvok {

namespace {

constexpr float SPACE_BELOW_DEVICE_ROW = 10.0F;
constexpr float SPACE_BELOW_PICTURE = 5.0F;

// Draws the closed combo box's text: the chosen label, or the prompt in italics.
void draw_device_preview(ConfiguratorApp& app, GuiContext& ctx, Color32 text_color) {
    if (!ImGui::BeginComboPreview()) {
        return;
    }
    if (app.selected) {
        styled_label(ctx, app.selected->label, {.color = text_color});
    } else {
        styled_label(ctx, "Select a device", {.color = text_color, .italic = true});
    }
    ImGui::EndComboPreview();
}

// Scrolls the log by dragging its content with the primary button, as well
// as with the wheel and the scroll bar. A press on the area (not on its
// scroll bar) makes Dear ImGui hold the area's own move identity; the panel
// itself does not move, so the drag scrolls instead.
void drag_to_scroll() {
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (ImGui::GetActiveID() == 0 || ImGui::GetActiveID() != window->MoveId ||
        !ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        return;
    }
    ImGui::SetScrollY(ImGui::GetScrollY() - ImGui::GetIO().MouseDelta.y);
}

}  // namespace

bool update_condition(const ConfiguratorApp& app) {
    return !app.busy() && app.selected.has_value() && app.firmware_file.has_value();
}

void draw_update_panel(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state) {
    heading(ctx, "Select TARvok");

    const bool enabled = !app.busy();
    draw_device_group(app, ctx, state, enabled);

    ImGui::BeginDisabled(!update_condition(app));
    const bool update_clicked = button(ctx, "Update");
    ImGui::EndDisabled();
    if (update_clicked) {
        start_update(app);
    }

    // The log area: vertical scrolling only; it keeps its offset when lines
    // arrive. It has no background or border of its own, so the part below
    // its last line looks like the panel itself.
    if (ImGui::BeginChild(LOG_AREA_ID, ImVec2(0.0F, 0.0F), false, ImGuiWindowFlags_None)) {
        draw_log_area(ctx, app.update_log);
        drag_to_scroll();
    }
    ImGui::EndChild();
}

void draw_device_group(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state, bool enabled) {
    ImGui::BeginDisabled(!enabled);

    draw_device_row(app, ctx, state);
    add_space(SPACE_BELOW_DEVICE_ROW);

    ImageOptions picture;
    picture.max_size.x = DEVICE_PICTURE_MAX_WIDTH;
    image_fit(ctx, DEVICE_PICTURE_URI, picture);
    add_space(SPACE_BELOW_PICTURE);

    heading(ctx, "Update Firmware");
    draw_firmware_row(ctx, app.firmware_file);

    ImGui::EndDisabled();
}

void draw_device_row(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state) {
    ImGui::AlignTextToFramePadding();
    label("Device: ");
    ImGui::SameLine();
    Color32 preview_text;
    if (begin_combo(ctx, DEVICE_COMBO_ID, preview_text)) {
        draw_device_choices(app, ctx, state);
        ImGui::EndCombo();
    }
    draw_device_preview(app, ctx, preview_text);
}

void draw_device_choices(ConfiguratorApp& app, GuiContext& ctx, const SharedState& state) {
    SelectableOptions options;
    options.span_width = true;
    for (std::size_t index = 0; index < state.devices.size(); ++index) {
        const DeviceEntry& entry = state.devices[index];
        if (entry.other && !app.show_all) {
            continue;
        }
        // Entries may share a label; each gets an identity of its own.
        ImGui::PushID(static_cast<int>(index));
        const bool chosen = app.selected == entry;
        if (marked_selectable(ctx, entry.label, chosen, options) && !chosen) {
            app.selected = entry;
        }
        ImGui::PopID();
    }
}

void start_update(ConfiguratorApp& app) {
    if (!update_condition(app)) {
        return;
    }
    SharedStateHandle reference = app.shared;
    MessageChannel channel = make_message_channel();
    UpdateJob job{
        .sender = std::move(channel.sender),
        .port = app.selected->port,
        .firmware_file = *app.firmware_file,
        .shared = std::move(reference),
        .baud_rate = BAUD_RATE,
    };
    // The slot starts the thread first and only then lets go of the old
    // handle; the condition above made sure that no worker runs.
    const bool started = app.worker.start([job = std::move(job)]() mutable { run_update(std::move(job)); });
    if (!started) {
        return;
    }
    app.update_log.reset();
    app.receiver = std::move(channel.receiver);
}

float progress_fill_width(float fraction, float bar_width, float bar_height) {
    const float clamped = std::clamp(fraction, 0.0F, 1.0F);
    return std::min(bar_width, std::max(bar_height, bar_width * clamped));
}

void progress_bar(GuiContext& ctx, const Progress& progress) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = std::max(PROGRESS_BAR_MIN_WIDTH, ImGui::GetContentRegionAvail().x);
    // As high as an interactive widget of the style.
    const float height = ctx.interaction_height();
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + width, pos.y + height));
    ImGui::ItemSize(bb);
    if (!ImGui::ItemAdd(bb, 0)) {
        return;
    }

    const Visuals& visuals = ctx.visuals();
    const float rounding = height * 0.5F;
    ImDrawList* draw_list = window->DrawList;
    draw_list->AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(to_imgui_color(visuals.extreme_bg_color)), rounding);
    const float fill = progress_fill_width(progress.fraction, width, height);
    draw_list->AddRectFilled(bb.Min, ImVec2(bb.Min.x + fill, bb.Max.y),
                             ImGui::GetColorU32(to_imgui_color(visuals.selection.bg_fill)), rounding);

    // The worker's text, left-aligned one item spacing in, on one line and
    // clipped to the bar.
    ImFont* font = ctx.font(TextStyle::Button);
    if (font == nullptr) {
        font = ImGui::GetFont();
    }
    const float font_size = font == ImGui::GetFont() ? ImGui::GetFontSize() : font->FontSize;
    const char* begin = progress.text.data();
    const char* end = begin + progress.text.size();
    const ImU32 text_color = ImGui::GetColorU32(to_imgui_color(visuals.selection.stroke.color));
    const ImVec2 text_pos(bb.Min.x + style.ItemSpacing.x, bb.Min.y + (height - font_size) * 0.5F);
    const ImVec4 clip(bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y);
    draw_list->AddText(font, font_size, text_pos, text_color, begin, end, 0.0F, &clip);

    if (reports_wanted()) {
        DrawnItem item;
        item.kind = DrawnKind::ProgressBar;
        item.text = progress.text;
        item.min = {bb.Min.x, bb.Min.y};
        item.max = {bb.Max.x, bb.Max.y};
        item.drawn_color = text_color;
        item.style = TextStyle::Button;
        report_drawn(item);
    }
}

void draw_log_area(GuiContext& ctx, const UpdateLog& update_log) {
    for (const LogLine& line : update_log.lines) {
        // One label per line; a text with line breaks stays one label.
        wrapped_label(line.text, line.color);
    }
    if (update_log.progress) {
        progress_bar(ctx, *update_log.progress);
    }
}

}  // namespace tarvok
