/*
 * Draws text as one Dear ImGui item. It measures the text with the current font's advance table
 * and breaks it only when it is too wide or holds a newline. It then reserves the whole block
 * through ItemSize and ItemAdd and draws it line by line. Lines above the clip rectangle are
 * skipped, and drawing stops at the first line below it.
 */
#include "gui/wrapped_text.h"

#include <algorithm>
#include <span>

#include "imgui.h"
#include "imgui_internal.h"

namespace tarvok {

GlyphWidths current_glyph_widths() {
    const ImFont& font = *ImGui::GetFont();
    // The last value scales advances stored at the font's baked size to the size it is drawn at: a
    // font baked at 13 px and drawn at 15 px gives 15/13.
    return {std::span<const float>(font.IndexAdvanceX.Data, static_cast<std::size_t>(font.IndexAdvanceX.Size)),
            font.FallbackAdvanceX, ImGui::GetFontSize() / font.FontSize};
}

bool wrapped_text(std::string_view text, std::vector<std::string>* drawn_lines) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return false;
    }
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    const ImVec2 pos(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const float wrap_width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, 0.0F);
    const GlyphWidths widths = current_glyph_widths();

    // Most texts are one line that fits as it is: no list is made for them.
    const BrokenLine whole{text, text_width(text, widths)};
    std::vector<BrokenLine> broken;
    // `lines` starts out pointing at the stack value `whole`, and is switched to `broken` only
    // when breaking is needed, so both must outlive the loops below.
    std::span<const BrokenLine> lines(&whole, 1);
    if (whole.width > wrap_width || text.find('\n') != std::string_view::npos) {
        broken = break_lines(text, wrap_width, widths);
        lines = broken;
    }

    float width = 0.0F;
    for (const BrokenLine& line : lines) {
        width = std::max(width, line.width);
    }
    // The height is one font size per line: three lines at 15 px reserve 45 px.
    const ImVec2 size(width, font_size * static_cast<float>(lines.size()));
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size, 0.0F);
    if (!ImGui::ItemAdd(bb, 0)) {
        return false;
    }

    const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
    const ImRect& clip = window->ClipRect;
    ImVec2 line_pos = pos;
    for (const BrokenLine& line : lines) {
        // The lines run top to bottom, so once one starts below the clip's bottom, none after it
        // can show.
        if (line_pos.y > clip.Max.y) {
            break;
        }
        // A line is drawn when its bottom reaches the clip's top, even if its top is above it.
        if (line_pos.y + font_size >= clip.Min.y) {
            window->DrawList->AddText(font, font_size, line_pos, color, line.text.data(),
                                      line.text.data() + line.text.size());
            if (drawn_lines != nullptr) {
                drawn_lines->emplace_back(line.text);
            }
        }
        line_pos.y += font_size;
    }
    return true;
}

}  // namespace tarvok
