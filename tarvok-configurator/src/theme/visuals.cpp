/*
 * Builds the four visual records. The toolkit's dark and light defaults are built on a shared
 * base. The program's own dark and light styles are made from those defaults with their
 * accent-related fields overwritten. common_base sets the flags, sizes and shadow shapes that both
 * modes share. Each toolkit function fills in the per-mode widget looks, selection, colours and
 * shadow colours. dark_visuals and light_visuals copy a toolkit default and replace the hovered
 * and active looks, selection, link, warning, error and cursor colours. Every call builds a fresh
 * record.
 */
#include "theme/visuals.h"

#include <fmt/core.h>

#include "shared/fatal.h"
#include "theme/hex_color.h"

namespace tarvok {
namespace {

// All-zero colour, used for zero-width strokes and as the shared shadow colour before each mode
// sets its own.
constexpr Color32 TRANSPARENT{0, 0, 0, 0};
constexpr Color32 WHITE = Color32::gray(255);
constexpr Color32 BLACK = Color32::gray(0);

// The accent colour, written as text so that it can be compared with the design.
constexpr std::string_view ACCENT_HEX = "#E2232C";

// Puts the same radius on all four corners. The parameter order (strokes, then fills, then
// expansion) differs from WidgetVisuals' field order, so callers must follow this signature.
WidgetVisuals widget_look(float rounding, Stroke bg_stroke, Stroke fg_stroke, Color32 bg_fill,
                          Color32 weak_bg_fill, float expansion) {
    WidgetVisuals look;
    look.rounding = Rounding::same(rounding);
    look.bg_stroke = bg_stroke;
    look.fg_stroke = fg_stroke;
    look.bg_fill = bg_fill;
    look.weak_bg_fill = weak_bg_fill;
    look.expansion = expansion;
    return look;
}

// The fields that are the same in both bases: the flags, the sizes and the
// shapes of the shadows.
Visuals common_base() {
    Visuals v;
    v.override_text_color = std::nullopt;
    // Alpha 0 with nonzero channels makes this an additive tint, which to_imgui_color turns into a
    // faint white.
    v.faint_bg_color = Color32{5, 5, 5, 0};
    v.window_rounding = Rounding::same(6.0F);
    v.menu_rounding = Rounding::same(6.0F);
    // Offsets, blur and spread are shared between modes. The colour stays transparent here until
    // each toolkit function sets it: alpha 96 in dark, 25 in light.
    v.window_shadow = Shadow{Vec2{10.0F, 20.0F}, 15.0F, 0.0F, TRANSPARENT};
    v.popup_shadow = Shadow{Vec2{6.0F, 10.0F}, 8.0F, 0.0F, TRANSPARENT};
    v.resize_corner_size = 12.0F;
    v.clip_rect_margin = 3.0F;
    // Both toolkit defaults keep this pure red; the program's own styles replace it with
    // 255,100,0.
    v.error_fg_color = Color32::rgb(255, 0, 0);

    v.window_highlight_topmost = true;
    v.text_cursor.preview = false;
    v.button_frame = true;
    v.collapsing_header_frame = false;
    v.indent_has_left_vline = true;
    v.striped = false;
    v.slider_trailing_fill = false;
    v.handle_shape = HandleShape::Circle;
    v.interact_cursor = std::nullopt;
    v.image_loading_spinners = true;
    v.numeric_color_space = NumericColorSpace::GammaByte;
    return v;
}

}  // namespace

Visuals toolkit_dark_visuals() {
    Visuals v = common_base();
    v.dark_mode = true;
    // The noninteractive fills equal window_fill and panel_fill (gray 27), so labels and
    // separators sit on the window colour without a visible patch.
    v.widgets.noninteractive = widget_look(2.0F, {1.0F, Color32::gray(60)}, {1.0F, Color32::gray(140)},
                                           Color32::gray(27), Color32::gray(27), 0.0F);
    // Inactive widgets get a zero-width transparent frame, which is why the mapping test expects
    // FrameBorderSize 0 for the program's dark style.
    v.widgets.inactive = widget_look(2.0F, {0.0F, TRANSPARENT}, {1.0F, Color32::gray(180)},
                                     Color32::gray(60), Color32::gray(60), 0.0F);
    v.widgets.hovered = widget_look(3.0F, {1.0F, Color32::gray(150)}, {1.5F, Color32::gray(240)},
                                    Color32::gray(70), Color32::gray(70), 1.0F);
    v.widgets.active = widget_look(2.0F, {1.0F, WHITE}, {2.0F, WHITE}, Color32::gray(55),
                                   Color32::gray(55), 1.0F);
    // open differs from noninteractive only in its foreground stroke (210) and its weak fill (45).
    v.widgets.open = widget_look(2.0F, {1.0F, Color32::gray(60)}, {1.0F, Color32::gray(210)},
                                 Color32::gray(27), Color32::gray(45), 0.0F);
    v.selection = Selection{Color32::rgb(0, 92, 128), {1.0F, Color32::rgb(192, 222, 255)}};
    v.hyperlink_color = Color32::rgb(90, 170, 255);
    v.extreme_bg_color = Color32::gray(10);
    v.code_bg_color = Color32::gray(64);
    v.warn_fg_color = Color32::rgb(255, 143, 0);
    v.window_shadow.color = Color32{0, 0, 0, 96};
    v.window_fill = Color32::gray(27);
    v.window_stroke = Stroke{1.0F, Color32::gray(60)};
    v.panel_fill = Color32::gray(27);
    v.popup_shadow.color = Color32{0, 0, 0, 96};
    v.text_cursor.stroke = Stroke{2.0F, Color32::rgb(192, 222, 255)};
    return v;
}

Visuals toolkit_light_visuals() {
    Visuals v = common_base();
    v.dark_mode = false;
    v.widgets.noninteractive = widget_look(2.0F, {1.0F, Color32::gray(190)}, {1.0F, Color32::gray(80)},
                                           Color32::gray(248), Color32::gray(248), 0.0F);
    // Light mode mirrors dark mode with light greys: inactive fill 230 against window fill 248,
    // and a dark foreground stroke of 60.
    v.widgets.inactive = widget_look(2.0F, {0.0F, TRANSPARENT}, {1.0F, Color32::gray(60)},
                                     Color32::gray(230), Color32::gray(230), 0.0F);
    v.widgets.hovered = widget_look(3.0F, {1.0F, Color32::gray(105)}, {1.5F, BLACK}, Color32::gray(220),
                                    Color32::gray(220), 1.0F);
    v.widgets.active = widget_look(2.0F, {1.0F, BLACK}, {2.0F, BLACK}, Color32::gray(165),
                                   Color32::gray(165), 1.0F);
    v.widgets.open = widget_look(2.0F, {1.0F, Color32::gray(160)}, {1.0F, BLACK}, Color32::gray(220),
                                 Color32::gray(220), 0.0F);
    v.selection = Selection{Color32::rgb(144, 209, 255), {1.0F, Color32::rgb(0, 83, 125)}};
    v.hyperlink_color = Color32::rgb(0, 155, 255);
    v.extreme_bg_color = Color32::gray(255);
    v.code_bg_color = Color32::gray(230);
    v.warn_fg_color = Color32::rgb(255, 100, 0);
    v.window_shadow.color = Color32{0, 0, 0, 25};
    v.window_fill = Color32::gray(248);
    v.window_stroke = Stroke{1.0F, Color32::gray(190)};
    v.panel_fill = Color32::gray(248);
    v.popup_shadow.color = Color32{0, 0, 0, 25};
    v.text_cursor.stroke = Stroke{2.0F, Color32::rgb(0, 83, 125)};
    return v;
}

Color32 accent_color() {
    // The result holds either a colour or an error. On failure the program stops through
    // fatal_fault with the hex text and the parser's message, so callers only ever receive a
    // parsed colour.
    const auto parsed = parse_hex_color(ACCENT_HEX);
    if (!parsed) {
        fatal_fault(fmt::format("Parsing accent colour {}: {}", ACCENT_HEX, parsed.error().message()));
    }
    return *parsed;
}

Visuals dark_visuals() {
    // Parsed anew on each call; nothing is cached.
    const Color32 accent = accent_color();
    Visuals v = toolkit_dark_visuals();
    // Besides its weak fill, the active look is given the toolkit's hovered values: rounding 3,
    // strokes 150/240, fill 70 and expansion 1. Pressing a widget therefore mainly swaps in the
    // accent fill 188,17,17.
    v.widgets.hovered.weak_bg_fill = Color32::rgb(144, 39, 39);
    v.widgets.active.rounding = Rounding::same(3.0F);
    v.widgets.active.bg_stroke = Stroke{1.0F, Color32::gray(150)};
    v.widgets.active.fg_stroke = Stroke{1.5F, Color32::gray(240)};
    v.widgets.active.bg_fill = Color32::gray(70);
    v.widgets.active.weak_bg_fill = Color32::rgb(188, 17, 17);
    v.widgets.active.expansion = 1.0F;
    v.selection.bg_fill = Color32::rgb(188, 17, 17);
    // Width 0, where the toolkit default uses 1, with a light red colour.
    v.selection.stroke = Stroke{0.0F, Color32::rgb(255, 144, 144)};
    // The link colour is the accent itself, so it matches the value the tables test expects,
    // 226,35,44.
    v.hyperlink_color = accent;
    v.warn_fg_color = Color32::rgb(238, 231, 0);
    // The same orange as in light_visuals, so both of the program's styles share one error colour.
    v.error_fg_color = Color32::rgb(255, 100, 0);
    v.text_cursor.stroke = Stroke{2.0F, Color32::rgb(255, 192, 192)};
    return v;
}

Visuals light_visuals() {
    const Color32 accent = accent_color();
    Visuals v = toolkit_light_visuals();
    // Same pattern as the dark style: the light active look takes the toolkit light hovered values
    // (105, black, 220), and only the fills turn red.
    v.widgets.hovered.weak_bg_fill = Color32::rgb(237, 181, 181);
    v.widgets.active.rounding = Rounding::same(3.0F);
    v.widgets.active.bg_stroke = Stroke{1.0F, Color32::gray(105)};
    v.widgets.active.fg_stroke = Stroke{1.5F, BLACK};
    v.widgets.active.bg_fill = Color32::gray(220);
    v.widgets.active.weak_bg_fill = Color32::rgb(242, 118, 118);
    v.widgets.active.expansion = 1.0F;
    v.selection.bg_fill = Color32::rgb(242, 64, 64);
    v.selection.stroke = Stroke{0.0F, Color32::rgb(125, 0, 0)};
    v.hyperlink_color = accent;
    v.warn_fg_color = Color32::rgb(218, 206, 0);
    v.error_fg_color = Color32::rgb(255, 100, 0);
    v.text_cursor.stroke = Stroke{2.0F, Color32::rgb(125, 0, 0)};
    return v;
}

}  // namespace tarvok
