#pragma once

#include <string_view>

#include "gui/widgets.h"

namespace tarvok {

// A selectable label (gui/widgets.h) that also reports whether it is marked
// as selected to the item-hook listener, the way Dear ImGui reports check
// boxes, so that tests can see which entry is marked.
bool marked_selectable(const GuiContext& ctx, std::string_view text, bool selected,
                       const SelectableOptions& options = {});

}  // namespace tarvok
