// Tables A and B field by field: every field of the four styles (the
// toolkit's two default styles and the program's two) against its number.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "theme/visuals.h"

namespace tarvok {
namespace {

// Short helpers keep the table rows readable; transparent() is the all-zero colour used for
// zero-width strokes.
constexpr Color32 gray(std::uint8_t level) { return Color32::gray(level); }
constexpr Color32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color32::rgb(r, g, b); }
constexpr Color32 transparent() { return Color32{0, 0, 0, 0}; }

// Every value is compared as text, so each show overload fixes one format. int{} makes the uint8_t
// channels print as numbers rather than as characters.
std::string show(Color32 c) {
    std::ostringstream out;
    out << "RGBA(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
    return out.str();
}
// Default stream formatting keeps six significant digits: 1.5 prints as 1.5 and 2.0 as 2. Two
// floats that differ only beyond that print alike and pass as equal.
std::string show(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
// Bools print as words, so a flag mismatch reads as true against false.
std::string show(bool value) { return value ? "true" : "false"; }
// Width first, then the colour; Stroke{1.5, gray(240)} prints 1.5 followed by its RGBA text.
std::string show(const Stroke& s) { return show(s.width) + ", " + show(s.color); }
// Corners print in nw, ne, sw, se order, so Rounding::same(3.0F) prints as 3 3 3 3.
std::string show(const Rounding& r) {
    return show(r.nw) + " " + show(r.ne) + " " + show(r.sw) + " " + show(r.se);
}
std::string show(const Vec2& v) { return show(v.x) + ", " + show(v.y); }
// Parts are separated by semicolons, so the comma inside the offset stays unambiguous.
std::string show(const Shadow& s) {
    return show(s.offset) + "; " + show(s.blur) + "; " + show(s.spread) + "; " + show(s.color);
}
// An empty override prints as none; a set one prints as its colour.
std::string show(const std::optional<Color32>& c) { return c ? show(*c) : "none"; }
// Only whether a pointer shape is set is printed, not which one, so any CursorIcon value produces
// the same text.
std::string show(const std::optional<CursorIcon>& c) { return c ? "a pointer shape" : "none"; }

// One table row: a label, a reader that pulls one field out of a record and formats it, and the
// expected text for each style. The order is toolkit dark, toolkit light, program dark, program
// light.
struct Field {
    const char* name;
    std::function<std::string(const Visuals&)> read;
    std::string dark_base;
    std::string light_base;
    std::string dark_own;
    std::string light_own;
};

const std::vector<Field>& fields() {
    // Built once on first use as a function-local static and reused afterwards. Expected values go
    // through the same show overloads as the readers, so a row compares like with like. A field
    // added to Visuals gets no check until a row is written for it. The two enum rows only print
    // whether the value is Circle or GammaByte.
    static const std::vector<Field> table = {
        {"noninteractive: corner rounding", [](const Visuals& v) { return show(v.widgets.noninteractive.rounding); }, show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(2.0F))},
        {"noninteractive: background stroke", [](const Visuals& v) { return show(v.widgets.noninteractive.bg_stroke); }, show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(190)}), show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(190)})},
        {"noninteractive: foreground stroke", [](const Visuals& v) { return show(v.widgets.noninteractive.fg_stroke); }, show(Stroke{1.0F, gray(140)}), show(Stroke{1.0F, gray(80)}), show(Stroke{1.0F, gray(140)}), show(Stroke{1.0F, gray(80)})},
        {"noninteractive: mandatory background fill", [](const Visuals& v) { return show(v.widgets.noninteractive.bg_fill); }, show(gray(27)), show(gray(248)), show(gray(27)), show(gray(248))},
        {"noninteractive: optional background fill", [](const Visuals& v) { return show(v.widgets.noninteractive.weak_bg_fill); }, show(gray(27)), show(gray(248)), show(gray(27)), show(gray(248))},
        {"noninteractive: expansion", [](const Visuals& v) { return show(v.widgets.noninteractive.expansion); }, show(0.0F), show(0.0F), show(0.0F), show(0.0F)},
        {"inactive: corner rounding", [](const Visuals& v) { return show(v.widgets.inactive.rounding); }, show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(2.0F))},
        {"inactive: background stroke", [](const Visuals& v) { return show(v.widgets.inactive.bg_stroke); }, show(Stroke{0.0F, transparent()}), show(Stroke{0.0F, transparent()}), show(Stroke{0.0F, transparent()}), show(Stroke{0.0F, transparent()})},
        {"inactive: foreground stroke", [](const Visuals& v) { return show(v.widgets.inactive.fg_stroke); }, show(Stroke{1.0F, gray(180)}), show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(180)}), show(Stroke{1.0F, gray(60)})},
        {"inactive: mandatory background fill", [](const Visuals& v) { return show(v.widgets.inactive.bg_fill); }, show(gray(60)), show(gray(230)), show(gray(60)), show(gray(230))},
        {"inactive: optional background fill", [](const Visuals& v) { return show(v.widgets.inactive.weak_bg_fill); }, show(gray(60)), show(gray(230)), show(gray(60)), show(gray(230))},
        {"inactive: expansion", [](const Visuals& v) { return show(v.widgets.inactive.expansion); }, show(0.0F), show(0.0F), show(0.0F), show(0.0F)},
        {"hovered: corner rounding", [](const Visuals& v) { return show(v.widgets.hovered.rounding); }, show(Rounding::same(3.0F)), show(Rounding::same(3.0F)), show(Rounding::same(3.0F)), show(Rounding::same(3.0F))},
        {"hovered: background stroke", [](const Visuals& v) { return show(v.widgets.hovered.bg_stroke); }, show(Stroke{1.0F, gray(150)}), show(Stroke{1.0F, gray(105)}), show(Stroke{1.0F, gray(150)}), show(Stroke{1.0F, gray(105)})},
        {"hovered: foreground stroke", [](const Visuals& v) { return show(v.widgets.hovered.fg_stroke); }, show(Stroke{1.5F, gray(240)}), show(Stroke{1.5F, gray(0)}), show(Stroke{1.5F, gray(240)}), show(Stroke{1.5F, gray(0)})},
        {"hovered: mandatory background fill", [](const Visuals& v) { return show(v.widgets.hovered.bg_fill); }, show(gray(70)), show(gray(220)), show(gray(70)), show(gray(220))},
        {"hovered: optional background fill", [](const Visuals& v) { return show(v.widgets.hovered.weak_bg_fill); }, show(gray(70)), show(gray(220)), show(rgb(144, 39, 39)), show(rgb(237, 181, 181))},
        {"hovered: expansion", [](const Visuals& v) { return show(v.widgets.hovered.expansion); }, show(1.0F), show(1.0F), show(1.0F), show(1.0F)},
        {"active: corner rounding", [](const Visuals& v) { return show(v.widgets.active.rounding); }, show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(3.0F)), show(Rounding::same(3.0F))},
        {"active: background stroke", [](const Visuals& v) { return show(v.widgets.active.bg_stroke); }, show(Stroke{1.0F, gray(255)}), show(Stroke{1.0F, gray(0)}), show(Stroke{1.0F, gray(150)}), show(Stroke{1.0F, gray(105)})},
        {"active: foreground stroke", [](const Visuals& v) { return show(v.widgets.active.fg_stroke); }, show(Stroke{2.0F, gray(255)}), show(Stroke{2.0F, gray(0)}), show(Stroke{1.5F, gray(240)}), show(Stroke{1.5F, gray(0)})},
        {"active: mandatory background fill", [](const Visuals& v) { return show(v.widgets.active.bg_fill); }, show(gray(55)), show(gray(165)), show(gray(70)), show(gray(220))},
        {"active: optional background fill", [](const Visuals& v) { return show(v.widgets.active.weak_bg_fill); }, show(gray(55)), show(gray(165)), show(rgb(188, 17, 17)), show(rgb(242, 118, 118))},
        {"active: expansion", [](const Visuals& v) { return show(v.widgets.active.expansion); }, show(1.0F), show(1.0F), show(1.0F), show(1.0F)},
        {"open: corner rounding", [](const Visuals& v) { return show(v.widgets.open.rounding); }, show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(2.0F)), show(Rounding::same(2.0F))},
        {"open: background stroke", [](const Visuals& v) { return show(v.widgets.open.bg_stroke); }, show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(160)}), show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(160)})},
        {"open: foreground stroke", [](const Visuals& v) { return show(v.widgets.open.fg_stroke); }, show(Stroke{1.0F, gray(210)}), show(Stroke{1.0F, gray(0)}), show(Stroke{1.0F, gray(210)}), show(Stroke{1.0F, gray(0)})},
        {"open: mandatory background fill", [](const Visuals& v) { return show(v.widgets.open.bg_fill); }, show(gray(27)), show(gray(220)), show(gray(27)), show(gray(220))},
        {"open: optional background fill", [](const Visuals& v) { return show(v.widgets.open.weak_bg_fill); }, show(gray(45)), show(gray(220)), show(gray(45)), show(gray(220))},
        {"open: expansion", [](const Visuals& v) { return show(v.widgets.open.expansion); }, show(0.0F), show(0.0F), show(0.0F), show(0.0F)},
        {"dark-mode flag", [](const Visuals& v) { return show(v.dark_mode); }, show(true), show(false), show(true), show(false)},
        {"text colour override", [](const Visuals& v) { return show(v.override_text_color); }, show(std::optional<Color32>{}), show(std::optional<Color32>{}), show(std::optional<Color32>{}), show(std::optional<Color32>{})},
        {"selection: background fill", [](const Visuals& v) { return show(v.selection.bg_fill); }, show(rgb(0, 92, 128)), show(rgb(144, 209, 255)), show(rgb(188, 17, 17)), show(rgb(242, 64, 64))},
        {"selection: stroke", [](const Visuals& v) { return show(v.selection.stroke); }, show(Stroke{1.0F, rgb(192, 222, 255)}), show(Stroke{1.0F, rgb(0, 83, 125)}), show(Stroke{0.0F, rgb(255, 144, 144)}), show(Stroke{0.0F, rgb(125, 0, 0)})},
        {"hyperlink colour", [](const Visuals& v) { return show(v.hyperlink_color); }, show(rgb(90, 170, 255)), show(rgb(0, 155, 255)), show(rgb(226, 35, 44)), show(rgb(226, 35, 44))},
        {"faint background colour", [](const Visuals& v) { return show(v.faint_bg_color); }, show(Color32{5, 5, 5, 0}), show(Color32{5, 5, 5, 0}), show(Color32{5, 5, 5, 0}), show(Color32{5, 5, 5, 0})},
        {"extreme background colour", [](const Visuals& v) { return show(v.extreme_bg_color); }, show(gray(10)), show(gray(255)), show(gray(10)), show(gray(255))},
        {"code background colour", [](const Visuals& v) { return show(v.code_bg_color); }, show(gray(64)), show(gray(230)), show(gray(64)), show(gray(230))},
        {"warning text colour", [](const Visuals& v) { return show(v.warn_fg_color); }, show(rgb(255, 143, 0)), show(rgb(255, 100, 0)), show(rgb(238, 231, 0)), show(rgb(218, 206, 0))},
        {"error text colour", [](const Visuals& v) { return show(v.error_fg_color); }, show(rgb(255, 0, 0)), show(rgb(255, 0, 0)), show(rgb(255, 100, 0)), show(rgb(255, 100, 0))},
        {"window rounding", [](const Visuals& v) { return show(v.window_rounding); }, show(Rounding::same(6.0F)), show(Rounding::same(6.0F)), show(Rounding::same(6.0F)), show(Rounding::same(6.0F))},
        {"window shadow", [](const Visuals& v) { return show(v.window_shadow); }, show(Shadow{Vec2{10.0F, 20.0F}, 15.0F, 0.0F, Color32{0, 0, 0, 96}}), show(Shadow{Vec2{10.0F, 20.0F}, 15.0F, 0.0F, Color32{0, 0, 0, 25}}), show(Shadow{Vec2{10.0F, 20.0F}, 15.0F, 0.0F, Color32{0, 0, 0, 96}}), show(Shadow{Vec2{10.0F, 20.0F}, 15.0F, 0.0F, Color32{0, 0, 0, 25}})},
        {"window fill", [](const Visuals& v) { return show(v.window_fill); }, show(gray(27)), show(gray(248)), show(gray(27)), show(gray(248))},
        {"window stroke", [](const Visuals& v) { return show(v.window_stroke); }, show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(190)}), show(Stroke{1.0F, gray(60)}), show(Stroke{1.0F, gray(190)})},
        {"menu rounding", [](const Visuals& v) { return show(v.menu_rounding); }, show(Rounding::same(6.0F)), show(Rounding::same(6.0F)), show(Rounding::same(6.0F)), show(Rounding::same(6.0F))},
        {"panel fill", [](const Visuals& v) { return show(v.panel_fill); }, show(gray(27)), show(gray(248)), show(gray(27)), show(gray(248))},
        {"popup shadow", [](const Visuals& v) { return show(v.popup_shadow); }, show(Shadow{Vec2{6.0F, 10.0F}, 8.0F, 0.0F, Color32{0, 0, 0, 96}}), show(Shadow{Vec2{6.0F, 10.0F}, 8.0F, 0.0F, Color32{0, 0, 0, 25}}), show(Shadow{Vec2{6.0F, 10.0F}, 8.0F, 0.0F, Color32{0, 0, 0, 96}}), show(Shadow{Vec2{6.0F, 10.0F}, 8.0F, 0.0F, Color32{0, 0, 0, 25}})},
        {"size of the window resize corner", [](const Visuals& v) { return show(v.resize_corner_size); }, show(12.0F), show(12.0F), show(12.0F), show(12.0F)},
        {"text cursor stroke", [](const Visuals& v) { return show(v.text_cursor.stroke); }, show(Stroke{2.0F, rgb(192, 222, 255)}), show(Stroke{2.0F, rgb(0, 83, 125)}), show(Stroke{2.0F, rgb(255, 192, 192)}), show(Stroke{2.0F, rgb(125, 0, 0)})},
        {"clip margin", [](const Visuals& v) { return show(v.clip_rect_margin); }, show(3.0F), show(3.0F), show(3.0F), show(3.0F)},
        {"flag: topmost window highlighted", [](const Visuals& v) { return show(v.window_highlight_topmost); }, show(true), show(true), show(true), show(true)},
        {"flag: text cursor preview", [](const Visuals& v) { return show(v.text_cursor.preview); }, show(false), show(false), show(false), show(false)},
        {"flag: frames around buttons", [](const Visuals& v) { return show(v.button_frame); }, show(true), show(true), show(true), show(true)},
        {"flag: frame around collapsing headers", [](const Visuals& v) { return show(v.collapsing_header_frame); }, show(false), show(false), show(false), show(false)},
        {"flag: line left of indented content", [](const Visuals& v) { return show(v.indent_has_left_vline); }, show(true), show(true), show(true), show(true)},
        {"flag: striped rows", [](const Visuals& v) { return show(v.striped); }, show(false), show(false), show(false), show(false)},
        {"flag: trailing fill on sliders", [](const Visuals& v) { return show(v.slider_trailing_fill); }, show(false), show(false), show(false), show(false)},
        {"flag: round slider handles", [](const Visuals& v) { return show(v.handle_shape == HandleShape::Circle); }, show(true), show(true), show(true), show(true)},
        {"flag: pointer shape over interactive widgets", [](const Visuals& v) { return show(v.interact_cursor); }, show(std::optional<CursorIcon>{}), show(std::optional<CursorIcon>{}), show(std::optional<CursorIcon>{}), show(std::optional<CursorIcon>{})},
        {"flag: spinners while images load", [](const Visuals& v) { return show(v.image_loading_spinners); }, show(true), show(true), show(true), show(true)},
        {"flag: colour editors in 8-bit gamma", [](const Visuals& v) { return show(v.numeric_color_space == NumericColorSpace::GammaByte); }, show(true), show(true), show(true), show(true)},
    };
    // Returns a reference to the static table, which lives until the program ends.
    return table;
}

// Worked example of a row: the hovered optional fill expects gray 70 in the dark base but
// 144,39,39 in the program's dark style. That is the one override dark_visuals makes to the
// hovered look.
TEST(VisualsTables, EveryFieldOfTheFourStyles) {
    // The bases are checked as well. A change in common_base or a toolkit function therefore shows
    // up in the base column and also in the program column that copies it.
    const Visuals dark_base = toolkit_dark_visuals();
    const Visuals light_base = toolkit_light_visuals();
    const Visuals dark_own = dark_visuals();
    const Visuals light_own = light_visuals();
    // Every row is read from all four records, so each row needs all four expected strings.
    for (const Field& field : fields()) {
        // SCOPED_TRACE adds the row label to any failure inside this iteration, and the streamed
        // text names the style. Together they point at one cell of the table.
        SCOPED_TRACE(field.name);
        // Four separate EXPECT_EQ calls, so one wrong column does not hide a mismatch in another.
        EXPECT_EQ(field.read(dark_base), field.dark_base) << "dark base";
        EXPECT_EQ(field.read(light_base), field.light_base) << "light base";
        EXPECT_EQ(field.read(dark_own), field.dark_own) << "dark style";
        EXPECT_EQ(field.read(light_own), field.light_own) << "light style";
    }
}

}  // namespace
}  // namespace tarvok
