/*
 * Lays out one row of the bottom panel: while busy, a square spinner at the left edge, centred
 * vertically, then the status text aligned to frame padding.
 */
#include "app/status_bar.h"

#include "gui/widgets.h"
#include "imgui.h"

namespace tarvok {

void draw_status_bar(const ConfiguratorApp& app, GuiContext& ctx, const SharedState& state) {
    // One row as high as an interactive widget, its items centred vertically.
    const float row_height = ctx.interaction_height();
    const ImVec2 row = ImGui::GetCursorScreenPos();
    float x = row.x;
    if (app.busy()) {
        const float side = status_spinner_side(row_height);
        // With an interaction height of 18 the spinner side is 13.5, so it sits 2.25 points below
        // the top of the row; the text starts one item spacing to its right.
        ImGui::SetCursorScreenPos(ImVec2(x, row.y + (row_height - side) * 0.5F));
        spinner(ctx, side);
        x += side + ImGui::GetStyle().ItemSpacing.x;
    }
    ImGui::SetCursorScreenPos(ImVec2(x, row.y));
    ImGui::AlignTextToFramePadding();
    styled_label(ctx, state.status, {});
}

}  // namespace tarvok
