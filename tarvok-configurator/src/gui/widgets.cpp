#include "gui/widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gui/item_hooks.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "theme/imgui_style.h"

namespace tarvok {

ImVec4 imgui_color(Color32 color) { return to_imgui_color(color); }

namespace {

Vec2 vec(ImVec2 v) { return {v.x, v.y}; }

// Text drawn literally, in the current font, reported to the listener.
void draw_text(std::string_view text, const LabelLook& look) {
    if (look.color) {
        ImGui::PushStyleColor(ImGuiCol_Text, imgui_color(*look.color));
    }
    if (look.wrap) {
        ImGui::PushTextWrapPos(0.0F);
    }
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (reports_wanted()) {
        DrawnItem item;
        item.kind = DrawnKind::Text;
        item.text = std::string(text);
        item.min = vec(ImGui::GetItemRectMin());
        item.max = vec(ImGui::GetItemRectMax());
        item.color = look.color;
        item.drawn_color = ImGui::GetColorU32(ImGuiCol_Text);
        item.style = look.style;
        item.italic = look.italic;
        item.wrapped = look.wrap;
        report_drawn(item);
    }
    if (look.wrap) {
        ImGui::PopTextWrapPos();
    }
    if (look.color) {
        ImGui::PopStyleColor();
    }
}

}  // namespace

void styled_label(GuiContext& ctx, std::string_view text, const LabelLook& look) {
    ImFont* font = ctx.font(look.style, look.italic);
    if (font != nullptr) {
        ImGui::PushFont(font);
    }
    draw_text(text, look);
    if (font != nullptr) {
        ImGui::PopFont();
    }
}

void label(std::string_view text) { draw_text(text, {}); }

void label_colored(std::string_view text, Color32 color) { draw_text(text, {.color = color}); }

void wrapped_label(std::string_view text, std::optional<Color32> color) {
    draw_text(text, {.color = color, .wrap = true});
}

void italic_label(GuiContext& ctx, std::string_view text) { styled_label(ctx, text, {.color = std::nullopt, .italic = true}); }

void heading(GuiContext& ctx, std::string_view text) { styled_label(ctx, text, {.color = std::nullopt, .style = TextStyle::Heading}); }

void add_space(float points) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorPos.y += points;
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

void spinner(GuiContext& ctx, float size) {
    ctx.request_repaint();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return;
    }
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + size, pos.y + size));
    ImGui::ItemSize(bb);
    if (!ImGui::ItemAdd(bb, 0)) {
        return;
    }
    // A three-quarter arc whose ends chase each other round the circle.
    const auto time = static_cast<float>(ImGui::GetTime());
    const float pi = std::numbers::pi_v<float>;
    const float start = time * 2.0F * pi * 0.6F;
    const float sweep = pi * (1.0F + 0.5F * std::sin(time * 2.0F));
    const float thickness = std::max(1.0F, size / 8.0F);
    const float radius = size * 0.5F - thickness;
    const ImVec2 center = bb.GetCenter();
    const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
    window->DrawList->PathClear();
    window->DrawList->PathArcTo(center, radius, start, start + sweep, 24);
    window->DrawList->PathStroke(color, 0, thickness);
    if (reports_wanted()) {
        DrawnItem item;
        item.kind = DrawnKind::Spinner;
        item.min = vec(bb.Min);
        item.max = vec(bb.Max);
        item.drawn_color = color;
        report_drawn(item);
    }
}

LinkResponse hyperlink(GuiContext& ctx, std::string_view text, std::string_view url) {
    LinkResponse response;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return response;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const ImGuiID id = window->GetID(begin, end);
    const ImVec2 size = ImGui::CalcTextSize(begin, end, false);
    ImVec2 pos = window->DC.CursorPos;
    pos.y += window->DC.CurrLineTextBaseOffset;
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(size, 0.0F);
    if (!ImGui::ItemAdd(bb, id)) {
        return response;
    }
    report_item_label(text);

    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &response.hovered, &held,
                                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    if (pressed) {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.MouseReleased[ImGuiMouseButton_Middle]) {
            response.middle_clicked = true;
        } else {
            response.clicked = true;
        }
    }

    const ImU32 color = ImGui::GetColorU32(imgui_color(ctx.visuals().hyperlink_color));
    window->DrawList->AddText(pos, color, begin, end);
    if (response.hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const float underline_y = std::floor(bb.Max.y) - 0.5F;
        window->DrawList->AddLine(ImVec2(bb.Min.x, underline_y), ImVec2(bb.Max.x, underline_y), color, 1.0F);
    }
    if (reports_wanted()) {
        DrawnItem item;
        item.kind = DrawnKind::Text;
        item.text = std::string(text);
        item.min = vec(bb.Min);
        item.max = vec(bb.Max);
        item.color = ctx.visuals().hyperlink_color;
        item.drawn_color = color;
        report_drawn(item);
    }

    if (response.clicked) {
        const ImGuiIO& io = ImGui::GetIO();
        ctx.open_url(std::string(url), io.KeyShift || io.KeyCtrl || io.KeyAlt);
    } else if (response.middle_clicked) {
        ctx.open_url(std::string(url), true);
    }
    return response;
}

Vec2 fitted_size(Vec2 image_size, Vec2 available, const ImageOptions& options) {
    Vec2 box{std::max(0.0F, available.x) * options.fit_fraction.x,
             std::max(0.0F, available.y) * options.fit_fraction.y};
    box.x = std::min(box.x, options.max_size.x);
    box.y = std::min(box.y, options.max_size.y);
    if (!options.maintain_aspect || image_size.x <= 0.0F || image_size.y <= 0.0F) {
        return box;
    }
    const float scale = std::min(box.x / image_size.x, box.y / image_size.y);
    return {image_size.x * scale, image_size.y * scale};
}

ImageResponse image_fit(GuiContext& ctx, std::string_view uri, const ImageOptions& options) {
    ImageResponse response;
    const LoadedImage* image = ctx.image(uri);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (image == nullptr || window->SkipItems) {
        return response;
    }
    const Vec2 available = options.available ? *options.available : vec(ImGui::GetContentRegionAvail());
    const Vec2 size = fitted_size({static_cast<float>(image->width), static_cast<float>(image->height)},
                                  available, options);
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bb(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    ImGui::ItemSize(bb);
    response.shown = true;
    response.min = vec(bb.Min);
    response.max = vec(bb.Max);
    const ImGuiID id = options.sense_click ? window->GetID(uri.data(), uri.data() + uri.size()) : 0;
    if (!ImGui::ItemAdd(bb, id)) {
        return response;
    }
    if (options.sense_click) {
        report_item_label(uri);
        bool held = false;
        response.clicked = ImGui::ButtonBehavior(bb, id, &response.hovered, &held, 0);
    } else {
        response.hovered = ImGui::ItemHoverable(bb, 0);
    }
    const ImU32 tint = ImGui::GetColorU32(ImVec4(1.0F, 1.0F, 1.0F, 1.0F));
    window->DrawList->AddImage(image->texture, bb.Min, bb.Max, ImVec2(0.0F, 0.0F), ImVec2(1.0F, 1.0F), tint);
    if (reports_wanted()) {
        DrawnItem item;
        item.kind = DrawnKind::Image;
        item.text = std::string(uri);
        item.min = response.min;
        item.max = response.max;
        item.drawn_color = tint;
        report_drawn(item);
    }
    return response;
}

bool selectable(std::string_view text, bool selected, const SelectableOptions& options) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return false;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const ImVec2 text_size = ImGui::CalcTextSize(begin, end, false);
    ImVec2 text_pos = window->DC.CursorPos;
    text_pos.y += window->DC.CurrLineTextBaseOffset;

    ImGuiSelectableFlags flags = ImGuiSelectableFlags_None;
    if (!options.close_popups) {
        flags |= ImGuiSelectableFlags_DontClosePopups;
    }
    ImGui::PushID(begin, end);
    // The visible text is drawn below, literally; Dear ImGui's label is only the id.
    const bool clicked = ImGui::Selectable("##selectable", selected, flags,
                                           ImVec2(options.span_width ? 0.0F : text_size.x, text_size.y));
    ImGui::PopID();
    report_item_label(text, ImGuiItemStatusFlags_Checkable | (selected ? ImGuiItemStatusFlags_Checked : 0));
    if (ImGui::IsItemVisible()) {
        window->DrawList->AddText(text_pos, ImGui::GetColorU32(ImGuiCol_Text), begin, end);
    }
    return clicked;
}

}  // namespace tarvok
