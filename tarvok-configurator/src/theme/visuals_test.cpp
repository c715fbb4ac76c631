/*
 * Tests the four style builders: each call builds the same value, the toolkit and own styles are
 * all distinct, and each own style differs from its toolkit base in a fixed set of fields.
 * FieldDiff compares two styles field by field, expanding each widget state into its six parts,
 * and collects the names of the fields that differ into a sorted set. That set is compared whole
 * against ACCENT_FIELDS, so a field changed by mistake and an accent field left unchanged both
 * fail the same check. Other tests pin single colours, the dark flag and how the active widget
 * look is derived.
 */
#include "theme/visuals.h"

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarvok {
namespace {

using FieldSet = std::set<std::string>;

// The names of the fields in which two styles differ, one name per field of
// the record (a stroke, a rounding or a shadow counts as one field).
class FieldDiff {
public:
    // Returns a copy of the collected names, so the result stays valid when the same FieldDiff is
    // used again.
    FieldSet between(const Visuals& a, const Visuals& b) {
        // Needed because one FieldDiff serves several calls: in the accent test the light
        // comparison would otherwise also report every name found by the dark one.
        fields_.clear();
        check("dark_mode", a.dark_mode, b.dark_mode);
        check("override_text_color", a.override_text_color, b.override_text_color);
        // Each widget state expands to six names, such as "widgets.active.rounding", matching the
        // dotted names in ACCENT_FIELDS.
        widget("widgets.noninteractive", a.widgets.noninteractive, b.widgets.noninteractive);
        widget("widgets.inactive", a.widgets.inactive, b.widgets.inactive);
        widget("widgets.hovered", a.widgets.hovered, b.widgets.hovered);
        widget("widgets.active", a.widgets.active, b.widgets.active);
        widget("widgets.open", a.widgets.open, b.widgets.open);
        check("selection.bg_fill", a.selection.bg_fill, b.selection.bg_fill);
        check("selection.stroke", a.selection.stroke, b.selection.stroke);
        check("hyperlink_color", a.hyperlink_color, b.hyperlink_color);
        check("faint_bg_color", a.faint_bg_color, b.faint_bg_color);
        check("extreme_bg_color", a.extreme_bg_color, b.extreme_bg_color);
        check("code_bg_color", a.code_bg_color, b.code_bg_color);
        check("warn_fg_color", a.warn_fg_color, b.warn_fg_color);
        check("error_fg_color", a.error_fg_color, b.error_fg_color);
        check("window_rounding", a.window_rounding, b.window_rounding);
        check("window_shadow", a.window_shadow, b.window_shadow);
        check("window_fill", a.window_fill, b.window_fill);
        check("window_stroke", a.window_stroke, b.window_stroke);
        check("window_highlight_topmost", a.window_highlight_topmost, b.window_highlight_topmost);
        check("menu_rounding", a.menu_rounding, b.menu_rounding);
        check("panel_fill", a.panel_fill, b.panel_fill);
        check("popup_shadow", a.popup_shadow, b.popup_shadow);
        check("resize_corner_size", a.resize_corner_size, b.resize_corner_size);
        check("text_cursor.stroke", a.text_cursor.stroke, b.text_cursor.stroke);
        check("text_cursor.preview", a.text_cursor.preview, b.text_cursor.preview);
        check("clip_rect_margin", a.clip_rect_margin, b.clip_rect_margin);
        check("button_frame", a.button_frame, b.button_frame);
        check("collapsing_header_frame", a.collapsing_header_frame, b.collapsing_header_frame);
        check("indent_has_left_vline", a.indent_has_left_vline, b.indent_has_left_vline);
        check("striped", a.striped, b.striped);
        check("slider_trailing_fill", a.slider_trailing_fill, b.slider_trailing_fill);
        check("handle_shape", a.handle_shape, b.handle_shape);
        check("interact_cursor", a.interact_cursor, b.interact_cursor);
        check("image_loading_spinners", a.image_loading_spinners, b.image_loading_spinners);
        check("numeric_color_space", a.numeric_color_space, b.numeric_color_space);
        // The list above must name every field; a field added to the record
        // changes its size and lands here first.
        static_assert(sizeof(Visuals) == 404, "Visuals changed: update FieldDiff");
        return fields_;
    }

private:
    template <typename T>
    void check(std::string_view name, const T& a, const T& b) {
        // Written with == alone, so a field type needs only operator== and not operator!=.
        if (!(a == b)) {
            fields_.emplace(name);
        }
    }
    // Takes the prefix as a std::string so that state + ".rounding" builds the name passed on as a
    // string_view; the temporary lives until check returns.
    void widget(const std::string& state, const WidgetVisuals& a, const WidgetVisuals& b) {
        check(state + ".rounding", a.rounding, b.rounding);
        check(state + ".bg_stroke", a.bg_stroke, b.bg_stroke);
        check(state + ".fg_stroke", a.fg_stroke, b.fg_stroke);
        check(state + ".bg_fill", a.bg_fill, b.bg_fill);
        check(state + ".weak_bg_fill", a.weak_bg_fill, b.weak_bg_fill);
        check(state + ".expansion", a.expansion, b.expansion);
    }

    // Filled by check during one between call; being a set, a name added twice appears once.
    FieldSet fields_;
};

// Every row of the accent table but the active expansion, whose value equals
// the base's in both styles.
const FieldSet ACCENT_FIELDS = {
    "widgets.hovered.weak_bg_fill",
    "widgets.active.rounding",
    "widgets.active.bg_stroke",
    "widgets.active.fg_stroke",
    "widgets.active.bg_fill",
    "widgets.active.weak_bg_fill",
    "selection.bg_fill",
    "selection.stroke",
    "hyperlink_color",
    "warn_fg_color",
    "error_fg_color",
    "text_cursor.stroke",
};

TEST(Visuals, EachCallBuildsTheSameValue) {
    EXPECT_EQ(dark_visuals(), dark_visuals());
    EXPECT_EQ(light_visuals(), light_visuals());
    EXPECT_EQ(toolkit_dark_visuals(), toolkit_dark_visuals());
    EXPECT_EQ(toolkit_light_visuals(), toolkit_light_visuals());
}

// Both pairs must yield exactly the same twelve names: an extra name means a field outside the
// accent table changed, and a missing one means an accent row equals the base.
TEST(Visuals, OwnStylesDifferFromTheirBasesInExactlyTheAccentFields) {
    FieldDiff diff;
    EXPECT_EQ(diff.between(toolkit_dark_visuals(), dark_visuals()), ACCENT_FIELDS);
    EXPECT_EQ(diff.between(toolkit_light_visuals(), light_visuals()), ACCENT_FIELDS);
}

TEST(Visuals, FourStylesAreDistinct) {
    const Visuals styles[] = {toolkit_dark_visuals(), toolkit_light_visuals(), dark_visuals(), light_visuals()};
    // With four styles, j starting at i + 1 checks each of the six pairs once.
    for (std::size_t i = 0; i < std::size(styles); ++i) {
        for (std::size_t j = i + 1; j < std::size(styles); ++j) {
            // The streamed indices name the pair, for example 0 vs 2 for the toolkit dark and own
            // dark styles.
            EXPECT_NE(styles[i], styles[j]) << i << " vs " << j;
        }
    }
}

TEST(Visuals, AccentColourIsParsedFromItsText) {
    // The parenthesised braces keep the comma inside the initializer from splitting the macro's
    // arguments.
    EXPECT_EQ(accent_color(), (Color32{226, 35, 44, 255}));
    EXPECT_EQ(dark_visuals().hyperlink_color, accent_color());
    EXPECT_EQ(light_visuals().hyperlink_color, accent_color());
}

TEST(Visuals, ErrorColourIsTheSameInBothOwnStyles) {
    EXPECT_EQ(dark_visuals().error_fg_color, Color32::rgb(255, 100, 0));
    EXPECT_EQ(light_visuals().error_fg_color, Color32::rgb(255, 100, 0));
    // Only the error colour is shared; the warning colour must differ between the two own styles.
    EXPECT_NE(dark_visuals().warn_fg_color, light_visuals().warn_fg_color);
}

TEST(Visuals, DarkModeFlagFollowsTheStyle) {
    EXPECT_TRUE(toolkit_dark_visuals().dark_mode);
    EXPECT_TRUE(dark_visuals().dark_mode);
    EXPECT_FALSE(toolkit_light_visuals().dark_mode);
    EXPECT_FALSE(light_visuals().dark_mode);
}

// In both own styles a pressed widget looks like a hovered one of the base,
// with a fill of its own.
TEST(Visuals, ActiveLookIsTheBaseHoveredLookWithItsOwnFill) {
    // Each pair is a base and the own style built on it, so the loop below checks the same rule
    // for dark and light.
    const std::pair<Visuals, Visuals> pairs[] = {{toolkit_dark_visuals(), dark_visuals()},
                                                 {toolkit_light_visuals(), light_visuals()}};
    for (const auto& [base, own] : pairs) {
        // Starts from the base's hovered look and overrides weak_bg_fill, so the equality below
        // checks the other five parts against the hovered look.
        WidgetVisuals expected = base.widgets.hovered;
        expected.weak_bg_fill = own.widgets.active.weak_bg_fill;
        EXPECT_EQ(own.widgets.active, expected) << "dark: " << base.dark_mode;
        // The override must actually change the fill, or the active look would be the hovered look
        // unchanged.
        EXPECT_NE(own.widgets.active.weak_bg_fill, base.widgets.hovered.weak_bg_fill);
    }
    // The light style keeps a black active foreground and only thins it.
    EXPECT_EQ(light_visuals().widgets.active.fg_stroke, (Stroke{1.5F, Color32::gray(0)}));
    // Since the active look equals the base's hovered look, the hovered foreground is the 1.5
    // stroke, while the base's own active foreground is 2.0 wide.
    EXPECT_EQ(toolkit_light_visuals().widgets.active.fg_stroke, (Stroke{2.0F, Color32::gray(0)}));
}

TEST(Visuals, EveryColourSetByTheOwnStylesIsOpaque) {
    for (const Visuals& v : {dark_visuals(), light_visuals()}) {
        for (const Color32 c :
             {v.widgets.hovered.weak_bg_fill, v.widgets.active.bg_stroke.color, v.widgets.active.fg_stroke.color,
              v.widgets.active.bg_fill, v.widgets.active.weak_bg_fill, v.selection.bg_fill,
              v.selection.stroke.color, v.hyperlink_color, v.warn_fg_color, v.error_fg_color,
              v.text_cursor.stroke.color}) {
            // The alpha channel must be 255 for each colour the own styles set, fills and stroke
            // colours alike.
            EXPECT_EQ(c.a, 255);
        }
    }
}

}  // namespace
}  // namespace tarvok
