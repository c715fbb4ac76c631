// The program's widgets over Dear ImGui.
//
// Index of this file:
// [SECTION] Helpers (colours, the item's state, text recolouring, literal text)
// [SECTION] Labels and spacing
// [SECTION] Spinner
// [SECTION] Hyperlink
// [SECTION] Images
// [SECTION] Selectable
// [SECTION] Widget looks
// [SECTION] Buttons, check boxes and menus
// [SECTION] Combo box

#include "gui/widgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/item_hooks.h"
#include "gui/wrapped_text.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "theme/imgui_style.h"

namespace tarvok {

//-----------------------------------------------------------------------------
// [SECTION] Helpers (colours, the item's state, text recolouring, literal text)
//-----------------------------------------------------------------------------

ImVec4 imgui_color(Color32 color) { return to_imgui_color(color); }

namespace {

Vec2 vec(ImVec2 v) { return {v.x, v.y}; }

// The state of the item added last, as its look is chosen.
WidgetState item_state() {
    // As Dear ImGui picks the fill: pressed while the pointer is on it,
    // hovered, or at rest.
    if (!ImGui::IsItemHovered()) {
        return WidgetState::Inactive;
    }
    return ImGui::IsItemActive() ? WidgetState::Active : WidgetState::Hovered;
}

// Dear ImGui draws every label in its one text colour. This gives the
// vertices that a widget drew in that colour, between the construction and
// apply(), another one: the widget's own text in the colour of its state.
class TextRecolour {
public:
    TextRecolour()
        : list_(ImGui::GetWindowDrawList()), start_(list_->VtxBuffer.Size), text_(ImGui::GetColorU32(ImGuiCol_Text)) {}

    void apply(Color32 color) const {
        // Through the style's alpha, as Dear ImGui's own colour was (the
        // faded look of a disabled widget).
        const ImU32 to = ImGui::GetColorU32(imgui_color(color));
        for (int i = start_; i < list_->VtxBuffer.Size; ++i) {
            if (list_->VtxBuffer[i].col == text_) {
                list_->VtxBuffer[i].col = to;
            }
        }
    }

    // The rectangle covered by the vertices drawn in `color` since the start.
    [[nodiscard]] std::optional<ImRect> bounds_of(ImU32 color) const {
        std::optional<ImRect> bounds;
        for (int i = start_; i < list_->VtxBuffer.Size; ++i) {
            if (list_->VtxBuffer[i].col != color) {
                continue;
            }
            const ImVec2 p = list_->VtxBuffer[i].pos;
            if (!bounds) {
                bounds = ImRect(p, p);
            } else {
                bounds->Add(p);
            }
        }
        return bounds;
    }

    [[nodiscard]] ImDrawList* draw_list() const { return list_; }

private:
    ImDrawList* list_;
    int start_;
    ImU32 text_;
};

// Text drawn literally, in the current font, reported to the listener. A
// wrapped text that lies wholly outside the window's clip rectangle only
// takes its place and is not reported.
void draw_text(std::string_view text, const LabelLook& look) {
    if (look.color) {
        ImGui::PushStyleColor(ImGuiCol_Text, imgui_color(*look.color));
    }
    const bool report = reports_wanted();
    std::vector<std::string> lines;
    bool shown = true;
    if (look.wrap) {
        shown = wrapped_text(text, report ? &lines : nullptr);
    } else {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
    }
    if (report && shown) {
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
        item.lines = std::move(lines);
        report_drawn(item);
    }
    if (look.color) {
        ImGui::PopStyleColor();
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Labels and spacing
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// [SECTION] Spinner
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// [SECTION] Hyperlink
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// [SECTION] Images
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// [SECTION] Selectable
//-----------------------------------------------------------------------------

bool selectable(const GuiContext& ctx, std::string_view text, bool selected, const SelectableOptions& options) {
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
        const ImU32 color = selected ? ImGui::GetColorU32(ImGuiCol_Text)
                                     : ImGui::GetColorU32(imgui_color(widget_text_color(ctx.visuals(), item_state())));
        window->DrawList->AddText(text_pos, color, begin, end);
    }
    return clicked;
}

//-----------------------------------------------------------------------------
// [SECTION] Widget looks
//-----------------------------------------------------------------------------

const WidgetVisuals& widget_visuals(const Visuals& visuals, WidgetState state) {
    switch (state) {
    case WidgetState::Hovered: return visuals.widgets.hovered;
    case WidgetState::Active: return visuals.widgets.active;
    case WidgetState::Open: return visuals.widgets.open;
    case WidgetState::Inactive: break;
    }
    return visuals.widgets.inactive;
}

Color32 widget_text_color(const Visuals& visuals, WidgetState state) {
    return visuals.override_text_color.value_or(widget_visuals(visuals, state).fg_stroke.color);
}

//-----------------------------------------------------------------------------
// [SECTION] Buttons, check boxes and menus
//-----------------------------------------------------------------------------

bool button(const GuiContext& ctx, const char* label) {
    const TextRecolour recolour;
    const bool clicked = ImGui::Button(label);
    recolour.apply(widget_text_color(ctx.visuals(), item_state()));
    return clicked;
}

bool checkbox(const GuiContext& ctx, const char* label, bool* value) {
    const TextRecolour recolour;
    const bool clicked = ImGui::Checkbox(label, value);
    recolour.apply(widget_text_color(ctx.visuals(), item_state()));
    return clicked;
}

bool menu_item(const GuiContext& ctx, const char* label, bool enabled) {
    // Disabled through the scope rather than Dear ImGui's argument, so that
    // the text colour is faded the same way before and after.
    ImGui::BeginDisabled(!enabled);
    const TextRecolour recolour;
    const bool clicked = ImGui::MenuItem(label);
    recolour.apply(widget_text_color(ctx.visuals(), item_state()));
    ImGui::EndDisabled();
    return clicked;
}

bool begin_menu(const GuiContext& ctx, const char* label) {
    const Visuals& visuals = ctx.visuals();
    const ImGuiID id = ImGui::GetCurrentWindow()->GetID(label);
    // Dear ImGui draws the title as selected while its menu is open: the
    // selection colours become the open look's fill.
    const bool was_open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
    const WidgetVisuals& open = visuals.widgets.open;
    if (was_open) {
        const ImVec4 fill = imgui_color(open.weak_bg_fill);
        ImGui::PushStyleColor(ImGuiCol_Header, fill);
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, fill);
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, fill);
    }
    const TextRecolour recolour;
    const bool is_open = ImGui::BeginMenu(label);
    if (was_open) {
        ImGui::PopStyleColor(3);
        // The title's frame: the fill Dear ImGui drew, in the open stroke.
        if (const auto bounds = recolour.bounds_of(ImGui::GetColorU32(imgui_color(open.weak_bg_fill)));
            bounds && open.bg_stroke.width > 0.0F) {
            recolour.draw_list()->AddRect(bounds->Min, bounds->Max, ImGui::GetColorU32(imgui_color(open.bg_stroke.color)),
                                          0.0F, ImDrawFlags_None, open.bg_stroke.width);
        }
    }
    // After BeginMenu the last item is the menu's window when it is open, so
    // the hover is read from the context.
    const WidgetState state =
        was_open ? WidgetState::Open : (GImGui->HoveredId == id ? WidgetState::Hovered : WidgetState::Inactive);
    recolour.apply(widget_text_color(visuals, state));
    return is_open;
}

//-----------------------------------------------------------------------------
// [SECTION] Combo box
//-----------------------------------------------------------------------------

bool begin_combo(const GuiContext& ctx, const char* id, Color32& preview_text) {
    const Visuals& visuals = ctx.visuals();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID combo_id = window->GetID(id);
    const bool was_open = ImGui::IsPopupOpen(combo_id, ImGuiPopupFlags_None);
    const WidgetVisuals& open = visuals.widgets.open;
    // The frame the combo box is about to take.
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect frame(pos, ImVec2(pos.x + ImGui::CalcItemWidth(), pos.y + ImGui::GetFrameHeight()));
    if (was_open) {
        const ImVec4 fill = imgui_color(open.weak_bg_fill);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, fill);
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, fill);
        ImGui::PushStyleColor(ImGuiCol_Button, fill);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
    }
    const TextRecolour recolour;
    const bool is_open = ImGui::BeginCombo(id, nullptr, ImGuiComboFlags_CustomPreview);
    WidgetState state = GImGui->HoveredId == combo_id ? WidgetState::Hovered : WidgetState::Inactive;
    if (was_open) {
        ImGui::PopStyleColor(4);
        state = WidgetState::Open;
        if (open.bg_stroke.width > 0.0F) {
            recolour.draw_list()->AddRect(frame.Min, frame.Max, ImGui::GetColorU32(imgui_color(open.bg_stroke.color)),
                                          ImGui::GetStyle().FrameRounding, ImDrawFlags_None, open.bg_stroke.width);
        }
    }
    // The arrow is drawn in the text colour too.
    recolour.apply(widget_text_color(visuals, state));
    preview_text = widget_text_color(visuals, state);
    return is_open;
}

}  // namespace tarvok
