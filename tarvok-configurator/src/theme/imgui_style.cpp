#include "theme/imgui_style.h"

#include <algorithm>

namespace tarvok {
namespace {

float channel(std::uint8_t value, float scale) { return std::min(1.0F, static_cast<float>(value) / scale); }

// Dear ImGui takes one radius per shape; the record's corners are all equal
// in practice, and the largest one is taken should they differ.
float radius(const Rounding& rounding) {
    return std::max({rounding.nw, rounding.ne, rounding.sw, rounding.se});
}

ImVec4 lerp(const ImVec4& from, const ImVec4& to, float t) {
    return ImVec4(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t,
                  from.w + (to.w - from.w) * t);
}

Color32 text_color(const Visuals& v) { return v.override_text_color.value_or(v.widgets.noninteractive.fg_stroke.color); }

void apply_colors(const Visuals& v, ImVec4* colors) {
    const Widgets& w = v.widgets;
    const ImVec4 transparent(0.0F, 0.0F, 0.0F, 0.0F);
    const ImVec4 text = to_imgui_color(text_color(v));

    // Text: labels are drawn in the non-interactive foreground; disabled text
    // is that colour half way toward the window's fill.
    colors[ImGuiCol_Text] = text;
    colors[ImGuiCol_TextDisabled] = lerp(text, to_imgui_color(v.window_fill), 0.5F);

    // Windows, child areas, popups and the menu bar.
    colors[ImGuiCol_WindowBg] = to_imgui_color(v.window_fill);
    colors[ImGuiCol_ChildBg] = transparent;  // a scroll area shows what it lies on
    colors[ImGuiCol_PopupBg] = to_imgui_color(v.window_fill);
    colors[ImGuiCol_MenuBarBg] = to_imgui_color(v.panel_fill);
    colors[ImGuiCol_Border] = to_imgui_color(v.window_stroke.color);
    colors[ImGuiCol_BorderShadow] = transparent;
    colors[ImGuiCol_TitleBg] = to_imgui_color(v.window_fill);
    colors[ImGuiCol_TitleBgCollapsed] = to_imgui_color(v.window_fill);
    colors[ImGuiCol_TitleBgActive] =
        to_imgui_color(v.window_highlight_topmost ? w.inactive.weak_bg_fill : v.window_fill);

    // Widgets that always have a background (check boxes, sliders, the
    // progress bar's track, the combo box's preview): the mandatory fills.
    colors[ImGuiCol_FrameBg] = to_imgui_color(w.inactive.bg_fill);
    colors[ImGuiCol_FrameBgHovered] = to_imgui_color(w.hovered.bg_fill);
    colors[ImGuiCol_FrameBgActive] = to_imgui_color(w.active.bg_fill);

    // Buttons: the optional fills; without button frames a button at rest
    // has no background.
    colors[ImGuiCol_Button] = v.button_frame ? to_imgui_color(w.inactive.weak_bg_fill) : transparent;
    colors[ImGuiCol_ButtonHovered] = to_imgui_color(w.hovered.weak_bg_fill);
    colors[ImGuiCol_ButtonActive] = to_imgui_color(w.active.weak_bg_fill);

    // Selected items (selectables, menu entries, tree nodes) take the
    // selection fill; hovering and pressing them look like buttons.
    colors[ImGuiCol_Header] = to_imgui_color(v.selection.bg_fill);
    colors[ImGuiCol_HeaderHovered] = to_imgui_color(w.hovered.weak_bg_fill);
    colors[ImGuiCol_HeaderActive] = to_imgui_color(w.active.weak_bg_fill);
    colors[ImGuiCol_TextSelectedBg] = to_imgui_color(v.selection.bg_fill);
    colors[ImGuiCol_NavHighlight] = to_imgui_color(v.selection.stroke.color);

    // Marks drawn in the widgets' foreground.
    colors[ImGuiCol_CheckMark] = to_imgui_color(w.inactive.fg_stroke.color);
    colors[ImGuiCol_SliderGrab] = to_imgui_color(w.inactive.fg_stroke.color);
    colors[ImGuiCol_SliderGrabActive] = to_imgui_color(w.active.weak_bg_fill);

    // Scroll bars: the track is a text field's background, the handle a widget.
    colors[ImGuiCol_ScrollbarBg] = to_imgui_color(v.extreme_bg_color);
    colors[ImGuiCol_ScrollbarGrab] = to_imgui_color(w.inactive.bg_fill);
    colors[ImGuiCol_ScrollbarGrabHovered] = to_imgui_color(w.hovered.bg_fill);
    colors[ImGuiCol_ScrollbarGrabActive] = to_imgui_color(w.active.bg_fill);

    // Separators and the resize grip: lines in the widgets' strokes.
    colors[ImGuiCol_Separator] = to_imgui_color(w.noninteractive.bg_stroke.color);
    colors[ImGuiCol_SeparatorHovered] = to_imgui_color(w.hovered.bg_stroke.color);
    colors[ImGuiCol_SeparatorActive] = to_imgui_color(w.active.bg_stroke.color);
    colors[ImGuiCol_ResizeGrip] = to_imgui_color(w.noninteractive.bg_stroke.color);
    colors[ImGuiCol_ResizeGripHovered] = to_imgui_color(w.hovered.fg_stroke.color);
    colors[ImGuiCol_ResizeGripActive] = to_imgui_color(w.active.fg_stroke.color);

    // Tabs look like buttons; the chosen one like a selection.
    colors[ImGuiCol_Tab] = to_imgui_color(w.inactive.weak_bg_fill);
    colors[ImGuiCol_TabHovered] = to_imgui_color(w.hovered.weak_bg_fill);
    colors[ImGuiCol_TabActive] = to_imgui_color(v.selection.bg_fill);
    colors[ImGuiCol_TabUnfocused] = to_imgui_color(w.inactive.weak_bg_fill);
    colors[ImGuiCol_TabUnfocusedActive] = to_imgui_color(v.selection.bg_fill);

    // Plots and the progress bar's fill.
    colors[ImGuiCol_PlotLines] = text;
    colors[ImGuiCol_PlotLinesHovered] = to_imgui_color(v.selection.bg_fill);
    colors[ImGuiCol_PlotHistogram] = to_imgui_color(v.selection.bg_fill);
    colors[ImGuiCol_PlotHistogramHovered] = to_imgui_color(w.hovered.weak_bg_fill);

    // Tables: striped rows get the faint tint.
    colors[ImGuiCol_TableHeaderBg] = to_imgui_color(w.inactive.bg_fill);
    colors[ImGuiCol_TableBorderStrong] = to_imgui_color(v.window_stroke.color);
    colors[ImGuiCol_TableBorderLight] = to_imgui_color(w.noninteractive.bg_stroke.color);
    colors[ImGuiCol_TableRowBg] = transparent;
    colors[ImGuiCol_TableRowBgAlt] = to_imgui_color(v.faint_bg_color);

    // DragDropTarget, NavWindowingHighlight, NavWindowingDimBg and
    // ModalWindowDimBg keep Dear ImGui's palette of the mode.
}

void apply_sizes(const Visuals& v, ImGuiStyle& style) {
    const Widgets& w = v.widgets;
    style.WindowRounding = radius(v.window_rounding);
    style.WindowBorderSize = v.window_stroke.width;
    style.ChildRounding = radius(w.noninteractive.rounding);
    style.PopupRounding = radius(v.menu_rounding);
    style.PopupBorderSize = v.window_stroke.width;
    style.FrameRounding = radius(w.inactive.rounding);
    // Dear ImGui draws one frame width for every state: the frame of a widget
    // at rest, and only when buttons have frames at all.
    style.FrameBorderSize = v.button_frame ? w.inactive.bg_stroke.width : 0.0F;
    style.TabRounding = radius(w.inactive.rounding);
    // Round handles become pills (Dear ImGui clamps the radius to the grab).
    style.GrabRounding =
        v.handle_shape == HandleShape::Circle ? style.GrabMinSize * 0.5F : radius(w.inactive.rounding);
}

}  // namespace

ImVec4 to_imgui_color(Color32 color) {
    if (color.a == 0) {
        const std::uint8_t strength = std::max({color.r, color.g, color.b});
        if (strength == 0) {
            return ImVec4(0.0F, 0.0F, 0.0F, 0.0F);
        }
        const auto scale = static_cast<float>(strength);
        return ImVec4(channel(color.r, scale), channel(color.g, scale), channel(color.b, scale),
                      static_cast<float>(strength) / 255.0F);
    }
    const auto alpha = static_cast<float>(color.a);
    return ImVec4(channel(color.r, alpha), channel(color.g, alpha), channel(color.b, alpha), alpha / 255.0F);
}

ImU32 to_imgui_u32(Color32 color) { return ImGui::ColorConvertFloat4ToU32(to_imgui_color(color)); }

void apply_visuals_to_imgui(const Visuals& visuals, ImGuiStyle& style) {
    if (visuals.dark_mode) {
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    apply_colors(visuals, style.Colors);
    apply_sizes(visuals, style);
}

}  // namespace tarvok
