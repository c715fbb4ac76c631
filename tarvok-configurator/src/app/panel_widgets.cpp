/*
 * Wraps selectable so that, when reports are wanted, the listener also sees the entry as checkable
 * and checked when selected. The status flags are changed only around report_item_label and then
 * restored, leaving the item data as the selectable set it.
 */
#include "app/panel_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "gui/item_hooks.h"

namespace tarvok {

bool marked_selectable(const GuiContext& ctx, std::string_view text, bool selected, const SelectableOptions& options) {
    const bool clicked = selectable(ctx, text, selected, options);
    if (reports_wanted()) {
        ImGuiLastItemData& last = GImGui->LastItemData;
        const ImGuiItemStatusFlags flags = last.StatusFlags;
        last.StatusFlags |= ImGuiItemStatusFlags_Checkable | (selected ? ImGuiItemStatusFlags_Checked : 0);
        report_item_label(text);
        last.StatusFlags = flags;
    }
    return clicked;
}

}  // namespace tarvok
