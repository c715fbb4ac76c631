#pragma once

#include <imgui.h>

#include "text/color32.h"
#include "theme/visuals.h"

namespace tarvok {

// A premultiplied 8-bit colour as Dear ImGui's straight-alpha float colour.
// A colour with alpha 0 but some red, green or blue is an additive tint; Dear
// ImGui cannot add, so it becomes a faint tint of that hue whose alpha is the
// tint's strength (over a dark background the result is close to adding).
ImVec4 to_imgui_color(Color32 color);
// The same as Dear ImGui's packed 32-bit colour (for draw lists).
ImU32 to_imgui_u32(Color32 color);

// Writes a visual style onto Dear ImGui's style record: every colour first
// takes Dear ImGui's own palette of the same mode (dark or light), then the
// colours, roundings and border sizes that follow from the record are set.
// Sizes of Dear ImGui that the record does not speak of (paddings, spacings,
// scroll bar size...) are left as they are.
//
// What Dear ImGui 1.86 cannot express is not written: shadows, expansions,
// the open look, the text cursor stroke (it draws the cursor in the text
// colour), the resize corner size, the clip margin and the flags for stripes,
// slider fills, indent lines, pointer shapes, image spinners and colour
// editors. The hyperlink, warning, error and code background colours are read
// from the record by the code that draws links, log lines and code.
void apply_visuals_to_imgui(const Visuals& visuals, ImGuiStyle& style);

}  // namespace tarvok
