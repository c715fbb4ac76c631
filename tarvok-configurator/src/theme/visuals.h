#pragma once

#include <optional>

#include "text/color32.h"

namespace tarvok {

struct Vec2 {
    float x = 0.0F;
    float y = 0.0F;
    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

// A width in points and a colour.
struct Stroke {
    float width = 0.0F;
    Color32 color;
    friend constexpr bool operator==(const Stroke&, const Stroke&) = default;
};

// Four corner radii in points.
struct Rounding {
    float nw = 0.0F;
    float ne = 0.0F;
    float sw = 0.0F;
    float se = 0.0F;
    static constexpr Rounding same(float radius) { return {radius, radius, radius, radius}; }
    friend constexpr bool operator==(const Rounding&, const Rounding&) = default;
};

struct Shadow {
    Vec2 offset;
    float blur = 0.0F;
    float spread = 0.0F;
    Color32 color;
    friend constexpr bool operator==(const Shadow&, const Shadow&) = default;
};

// The look of a widget in one interaction state.
struct WidgetVisuals {
    Color32 bg_fill;       // mandatory background fill (check boxes, sliders, radio buttons)
    Color32 weak_bg_fill;  // optional background fill (buttons, combo boxes)
    Stroke bg_stroke;      // frame of buttons, check boxes and the like
    Rounding rounding;
    Stroke fg_stroke;      // text and marks
    float expansion = 0.0F;
    friend constexpr bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

struct Widgets {
    WidgetVisuals noninteractive;  // labels, separators
    WidgetVisuals inactive;        // an interactive widget at rest
    WidgetVisuals hovered;
    WidgetVisuals active;          // being clicked or dragged
    WidgetVisuals open;            // an open combo box or menu button
    friend constexpr bool operator==(const Widgets&, const Widgets&) = default;
};

struct Selection {
    Color32 bg_fill;
    Stroke stroke;
    friend constexpr bool operator==(const Selection&, const Selection&) = default;
};

struct TextCursorStyle {
    Stroke stroke;
    bool preview = false;
    friend constexpr bool operator==(const TextCursorStyle&, const TextCursorStyle&) = default;
};

enum class HandleShape { Circle, Rect };
enum class NumericColorSpace { GammaByte, Linear };
enum class CursorIcon { Default, PointingHand };

// The program's record of a visual style: colours, strokes, roundings and
// flags with which every widget, window and panel is drawn. It is the source
// of truth for the dark-mode flag, the error text colour and the hyperlink
// colour; theme/imgui_style.h writes it onto Dear ImGui's style.
struct Visuals {
    bool dark_mode = false;
    std::optional<Color32> override_text_color;
    Widgets widgets;
    Selection selection;
    Color32 hyperlink_color;
    Color32 faint_bg_color;    // additive tint of striped rows
    Color32 extreme_bg_color;  // text fields, progress bar background
    Color32 code_bg_color;
    Color32 warn_fg_color;
    Color32 error_fg_color;
    Rounding window_rounding;
    Shadow window_shadow;
    Color32 window_fill;
    Stroke window_stroke;
    bool window_highlight_topmost = true;
    Rounding menu_rounding;
    Color32 panel_fill;
    Shadow popup_shadow;
    float resize_corner_size = 0.0F;
    TextCursorStyle text_cursor;
    float clip_rect_margin = 0.0F;
    bool button_frame = true;
    bool collapsing_header_frame = false;
    bool indent_has_left_vline = true;
    bool striped = false;
    bool slider_trailing_fill = false;
    HandleShape handle_shape = HandleShape::Circle;
    std::optional<CursorIcon> interact_cursor;
    bool image_loading_spinners = true;
    NumericColorSpace numeric_color_space = NumericColorSpace::GammaByte;

    friend constexpr bool operator==(const Visuals&, const Visuals&) = default;
};

// The toolkit's two default styles, the bases of the program's own.
Visuals toolkit_dark_visuals();
Visuals toolkit_light_visuals();

// The program's own styles: the base with the accent fields replaced.
Visuals dark_visuals();
Visuals light_visuals();

// Red 226, green 35, blue 44, alpha 255, parsed from "#E2232C".
Color32 accent_color();

}  // namespace tarvok
