// An editor of the whole visual style record, field by field.

#include "app/visuals_editor.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tarvok {

namespace {

// Step per pixel of mouse drag and the upper bound for every size field; signed fields (shadow
// offset, expansion) use the range -MAX_SIZE to MAX_SIZE instead.
constexpr float DRAG_SPEED = 0.1F;
constexpr float MAX_SIZE = 100.0F;

// The four channels are edited as they are stored (premultiplied), so that
// additive tints with alpha 0 keep their colour.
bool edit_color(const char* name, Color32& color) {
    // Each stored byte becomes a 0..1 float for the picker, so 255 maps to 1.0 and 128 to about
    // 0.502.
    std::array<float, 4> channels{color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F};
    // The Uint8 flag shows the channels as 0-255 numbers, while the values passed in and out stay
    // floats.
    if (!ImGui::ColorEdit4(name, channels.data(), ImGuiColorEditFlags_Uint8 | ImGuiColorEditFlags_AlphaBar |
                                                      ImGuiColorEditFlags_AlphaPreviewHalf)) {
        return false;
    }
    // Clamping before rounding keeps out-of-range picker values from wrapping in the cast; for
    // example 0.5 gives 127.5, and lround makes that 128.
    const auto byte = [](float value) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
    };
    const Color32 edited{byte(channels[0]), byte(channels[1]), byte(channels[2]), byte(channels[3])};
    // Picker activity that rounds back to the same four bytes is not reported as a change.
    if (edited == color) {
        return false;
    }
    color = edited;
    return true;
}

bool edit_size(const char* name, float& value) {
    // AlwaysClamp also clamps values typed in by keyboard, so a size can never leave the range 0
    // to MAX_SIZE.
    return ImGui::DragFloat(name, &value, DRAG_SPEED, 0.0F, MAX_SIZE, "%.1f", ImGuiSliderFlags_AlwaysClamp);
}

bool edit_stroke(const char* name, Stroke& stroke) {
    // Using |= rather than || means both widgets are drawn every frame, even after the first one
    // reports a change.
    bool changed = false;
    // Scoping the IDs by the stroke's name lets several strokes reuse the inner labels "width" and
    // "colour" without ImGui ID clashes; it must be balanced by the PopID below.
    ImGui::PushID(name);
    ImGui::TextUnformatted(name);
    ImGui::Indent();
    changed |= edit_size("width", stroke.width);
    changed |= edit_color("colour", stroke.color);
    ImGui::Unindent();
    ImGui::PopID();
    return changed;
}

bool edit_rounding(const char* name, Rounding& rounding) {
    // The four boxes show the corners in the order nw, ne, sw, se.
    std::array<float, 4> corners{rounding.nw, rounding.ne, rounding.sw, rounding.se};
    if (!ImGui::DragFloat4(name, corners.data(), DRAG_SPEED, 0.0F, MAX_SIZE, "%.1f", ImGuiSliderFlags_AlwaysClamp)) {
        return false;
    }
    // The corners are written back in the order they were read, so each corner keeps its own value
    // only while this brace list matches Rounding's member order.
    rounding = {corners[0], corners[1], corners[2], corners[3]};
    return true;
}

bool edit_shadow(const char* name, Shadow& shadow) {
    bool changed = false;
    // The fields are drawn only while the node is expanded, and TreePop is called only in that
    // case; a collapsed shadow reports no change.
    if (ImGui::TreeNode(name)) {
        std::array<float, 2> offset{shadow.offset.x, shadow.offset.y};
        // Unlike the sizes, the offset is signed and has no AlwaysClamp flag, so a typed value may
        // fall outside the drag range.
        if (ImGui::DragFloat2("offset", offset.data(), DRAG_SPEED, -MAX_SIZE, MAX_SIZE, "%.1f")) {
            shadow.offset = {offset[0], offset[1]};
            changed = true;
        }
        changed |= edit_size("blur", shadow.blur);
        changed |= edit_size("spread", shadow.spread);
        changed |= edit_color("colour", shadow.color);
        ImGui::TreePop();
    }
    return changed;
}

bool edit_widget_look(const char* name, WidgetVisuals& look) {
    bool changed = false;
    if (ImGui::TreeNode(name)) {
        changed |= edit_color("background fill", look.bg_fill);
        changed |= edit_color("optional background fill", look.weak_bg_fill);
        changed |= edit_stroke("background stroke", look.bg_stroke);
        changed |= edit_rounding("rounding", look.rounding);
        changed |= edit_stroke("foreground stroke", look.fg_stroke);
        // Expansion is signed, so it can shrink a widget's drawn rectangle as well as grow it.
        changed |= ImGui::DragFloat("expansion", &look.expansion, DRAG_SPEED, -MAX_SIZE, MAX_SIZE, "%.1f");
        ImGui::TreePop();
    }
    return changed;
}

template <typename Enum, std::size_t N>
bool edit_choice(const char* name, Enum& value, const std::array<const char*, N>& names) {
    // The enum's numeric value is used directly as the list index, so the enumerators must run
    // from 0 to N-1 in the same order as names.
    int index = static_cast<int>(value);
    if (!ImGui::Combo(name, &index, names.data(), static_cast<int>(N))) {
        return false;
    }
    value = static_cast<Enum>(index);
    return true;
}

bool edit_override_text_color(std::optional<Color32>& override_color) {
    bool overridden = override_color.has_value();
    bool changed = false;
    if (ImGui::Checkbox("override text colour", &overridden)) {
        // Ticking the box starts the override at Color32::gray(255), and unticking clears it back
        // to nullopt.
        override_color = overridden ? std::optional<Color32>(Color32::gray(255)) : std::nullopt;
        changed = true;
    }
    if (override_color) {
        ImGui::SameLine();
        // A label starting with "##" hides the text but still gives the picker its own ID next to
        // the checkbox.
        changed |= edit_color("##override text colour", *override_color);
    }
    return changed;
}

bool edit_interact_cursor(std::optional<CursorIcon>& cursor) {
    // 0: none, then the icons in their order.
    int index = cursor ? static_cast<int>(*cursor) + 1 : 0;
    constexpr std::array<const char*, 3> names{"none", "default", "pointing hand"};
    if (!ImGui::Combo("pointer over interactive widgets", &index, names.data(), static_cast<int>(names.size()))) {
        return false;
    }
    // For example, picking "pointing hand" (index 2) stores CursorIcon value 1, and picking "none"
    // clears the optional.
    cursor = index == 0 ? std::nullopt : std::optional<CursorIcon>(static_cast<CursorIcon>(index - 1));
    return true;
}

bool edit_widgets(Widgets& widgets) {
    bool changed = false;
    // Each of the five interaction states gets its own subtree, and the state names keep the
    // repeated inner labels apart.
    if (ImGui::TreeNode("Widgets")) {
        changed |= edit_widget_look("non-interactive", widgets.noninteractive);
        changed |= edit_widget_look("inactive", widgets.inactive);
        changed |= edit_widget_look("hovered", widgets.hovered);
        changed |= edit_widget_look("active", widgets.active);
        changed |= edit_widget_look("open", widgets.open);
        ImGui::TreePop();
    }
    return changed;
}

bool edit_colors(Visuals& visuals) {
    bool changed = false;
    if (ImGui::TreeNode("Colours")) {
        changed |= edit_override_text_color(visuals.override_text_color);
        changed |= edit_color("selection fill", visuals.selection.bg_fill);
        changed |= edit_stroke("selection stroke", visuals.selection.stroke);
        changed |= edit_color("hyperlink", visuals.hyperlink_color);
        changed |= edit_color("faint background", visuals.faint_bg_color);
        changed |= edit_color("extreme background", visuals.extreme_bg_color);
        changed |= edit_color("code background", visuals.code_bg_color);
        changed |= edit_color("warning text", visuals.warn_fg_color);
        changed |= edit_color("error text", visuals.error_fg_color);
        ImGui::TreePop();
    }
    return changed;
}

bool edit_windows(Visuals& visuals) {
    bool changed = false;
    if (ImGui::TreeNode("Windows and panels")) {
        changed |= edit_rounding("window rounding", visuals.window_rounding);
        changed |= edit_shadow("window shadow", visuals.window_shadow);
        changed |= edit_color("window fill", visuals.window_fill);
        changed |= edit_stroke("window stroke", visuals.window_stroke);
        changed |= ImGui::Checkbox("highlight the topmost window", &visuals.window_highlight_topmost);
        changed |= edit_rounding("menu rounding", visuals.menu_rounding);
        changed |= edit_color("panel fill", visuals.panel_fill);
        changed |= edit_shadow("popup shadow", visuals.popup_shadow);
        changed |= edit_size("resize corner size", visuals.resize_corner_size);
        changed |= edit_size("clip margin", visuals.clip_rect_margin);
        ImGui::TreePop();
    }
    return changed;
}

bool edit_flags(Visuals& visuals) {
    bool changed = false;
    if (ImGui::TreeNode("Text cursor and flags")) {
        changed |= edit_stroke("text cursor", visuals.text_cursor.stroke);
        changed |= ImGui::Checkbox("text cursor preview", &visuals.text_cursor.preview);
        changed |= ImGui::Checkbox("frames around buttons", &visuals.button_frame);
        changed |= ImGui::Checkbox("frames around collapsing headers", &visuals.collapsing_header_frame);
        changed |= ImGui::Checkbox("line left of indented content", &visuals.indent_has_left_vline);
        changed |= ImGui::Checkbox("striped rows", &visuals.striped);
        changed |= ImGui::Checkbox("trailing fill on sliders", &visuals.slider_trailing_fill);
        // The names must follow the numeric order of handle_shape's enumerators, as edit_choice
        // requires.
        changed |= edit_choice("slider handle", visuals.handle_shape, std::array<const char*, 2>{"circle", "rectangle"});
        changed |= edit_interact_cursor(visuals.interact_cursor);
        changed |= ImGui::Checkbox("spinners while images load", &visuals.image_loading_spinners);
        changed |= edit_choice("colour editor values", visuals.numeric_color_space,
                               std::array<const char*, 2>{"8-bit gamma-encoded", "linear"});
        ImGui::TreePop();
    }
    return changed;
}

}  // namespace

// Every section runs each frame because |= does not short-circuit, so a change in one section
// never hides the sections after it; the returned flag is true if any section reported a change.
bool edit_visuals(Visuals& visuals) {
    bool changed = false;
    // All labels are scoped under "visuals_editor", so names such as "Widgets" do not collide with
    // other widgets in the same window.
    ImGui::PushID("visuals_editor");
    changed |= ImGui::Checkbox("Dark mode", &visuals.dark_mode);
    changed |= edit_widgets(visuals.widgets);
    changed |= edit_colors(visuals);
    changed |= edit_windows(visuals);
    changed |= edit_flags(visuals);
    ImGui::PopID();
    return changed;
}

void visuals_editor(GuiContext& ctx) {
    // The editor works on a copy, so the context's visuals stay unchanged until an edit is stored
    // in one call.
    Visuals visuals = ctx.visuals();
    // A reported change can still leave the record equal, for example when a combo entry is picked
    // again; the comparison keeps set_visuals from being called in that case.
    if (edit_visuals(visuals) && visuals != ctx.visuals()) {
        ctx.set_visuals(visuals);
    }
}

}  // namespace tarvok
