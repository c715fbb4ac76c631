/*
 * Checks how the program's visual record is written onto Dear ImGui's style. The first test covers
 * the colour conversion alone. The others cover a sample of slots for the program's two styles,
 * which record fields feed which slots, the palette picked by the dark flag, and that mapping one
 * record over another leaves nothing of the first. Every style test builds a fresh ImGuiStyle
 * through mapped(). Slot checks compare against to_imgui_color of the expected bytes, so they test
 * which colour lands in a slot, not the float conversion, which the first test checks with a
 * tolerance.
 */
#include "theme/imgui_style.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace tarvok {
namespace {

// Exact float comparison: a slot counts as holding a colour only when all four floats match
// exactly, with no tolerance.
bool same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Used only to add the actual floats to a failure message.
std::string show(const ImVec4& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ", " +
           std::to_string(c.w) + ")";
}

// Starts from a default-constructed ImGuiStyle, so any size the mapping leaves alone keeps Dear
// ImGui's default value.
ImGuiStyle mapped(const Visuals& visuals) {
    ImGuiStyle style;
    apply_visuals_to_imgui(visuals, style);
    return style;
}

// The ImGui colours that hold `color` after the mapping.
std::set<ImGuiCol> slots_holding(const ImGuiStyle& style, Color32 color) {
    // Scans every slot from 0 up to ImGuiCol_COUNT. An empty set means no slot holds the colour,
    // which the leak test relies on.
    std::set<ImGuiCol> slots;
    for (ImGuiCol i = 0; i < ImGuiCol_COUNT; ++i) {
        if (same(style.Colors[i], to_imgui_color(color))) {
            slots.insert(i);
        }
    }
    return slots;
}

// The colours and every size that the mapping writes.
bool same_mapping(const ImGuiStyle& a, const ImGuiStyle& b) {
    // memcmp over the whole Colors array compares raw float bits, so it also tells apart values
    // that == treats as equal, such as -0 and 0. The sizes listed are the roundings and border
    // sizes; paddings and spacings are not compared.
    return std::memcmp(a.Colors, b.Colors, sizeof(a.Colors)) == 0 && a.WindowRounding == b.WindowRounding &&
           a.WindowBorderSize == b.WindowBorderSize && a.ChildRounding == b.ChildRounding &&
           a.PopupRounding == b.PopupRounding && a.PopupBorderSize == b.PopupBorderSize &&
           a.FrameRounding == b.FrameRounding && a.FrameBorderSize == b.FrameBorderSize &&
           a.TabRounding == b.TabRounding && a.GrabRounding == b.GrabRounding;
}

TEST(ImguiColor, PremultipliedBytesBecomeStraightFloats) {
    struct Case {
        Color32 in;
        ImVec4 out;
    };
    // Worked cases: {64,0,0,128} gives red 64/128 = 0.5 at alpha 128/255. {5,5,5,0} has alpha 0
    // but nonzero channels, so it becomes white at alpha 5/255. {200,10,0,100} gives red 200/100 =
    // 2, clamped to 1, and green 10/100 = 0.1.
    const Case cases[] = {
        {Color32::rgb(255, 100, 0), ImVec4(1.0F, 100.0F / 255.0F, 0.0F, 1.0F)},
        {Color32::gray(0), ImVec4(0.0F, 0.0F, 0.0F, 1.0F)},
        // Half-transparent red: premultiplied 64 of 128 is full-strength red.
        {Color32{64, 0, 0, 128}, ImVec4(0.5F, 0.0F, 0.0F, 128.0F / 255.0F)},
        {Color32{0, 0, 0, 96}, ImVec4(0.0F, 0.0F, 0.0F, 96.0F / 255.0F)},
        {Color32{0, 0, 0, 0}, ImVec4(0.0F, 0.0F, 0.0F, 0.0F)},
        // An additive tint: white at the tint's strength.
        {Color32{5, 5, 5, 0}, ImVec4(1.0F, 1.0F, 1.0F, 5.0F / 255.0F)},
        // Channels above alpha cannot be expressed and are clamped.
        {Color32{200, 10, 0, 100}, ImVec4(1.0F, 0.1F, 0.0F, 100.0F / 255.0F)},
    };
    for (const auto& c : cases) {
        const ImVec4 got = to_imgui_color(c.in);
        EXPECT_NEAR(got.x, c.out.x, 1e-6) << show(got);
        EXPECT_NEAR(got.y, c.out.y, 1e-6) << show(got);
        EXPECT_NEAR(got.z, c.out.z, 1e-6) << show(got);
        EXPECT_NEAR(got.w, c.out.w, 1e-6) << show(got);
    }
    // The packed form holds the same straight colour as bytes, so premultiplied red 64 at alpha
    // 128 comes back as red 128.
    EXPECT_EQ(to_imgui_u32(Color32::rgb(226, 35, 44)), IM_COL32(226, 35, 44, 255));
    EXPECT_EQ(to_imgui_u32(Color32{64, 0, 0, 128}), IM_COL32(128, 0, 0, 128));
}

TEST(ImguiStyle, SampleOfTheMappingForTheOwnDarkStyle) {
    const Visuals v = dark_visuals();
    const ImGuiStyle style = mapped(v);
    // Only a sample; unlisted slots go unchecked here. Each pair follows dark_visuals:
    // ButtonHovered is the hovered weak fill 144,39,39, and ButtonActive, Header and
    // TextSelectedBg are the accent reds 188,17,17.
    const std::pair<ImGuiCol, Color32> expected[] = {
        {ImGuiCol_Text, Color32::gray(140)},
        {ImGuiCol_WindowBg, Color32::gray(27)},
        {ImGuiCol_PopupBg, Color32::gray(27)},
        {ImGuiCol_MenuBarBg, Color32::gray(27)},
        {ImGuiCol_Border, Color32::gray(60)},
        {ImGuiCol_FrameBg, Color32::gray(60)},
        {ImGuiCol_FrameBgHovered, Color32::gray(70)},
        {ImGuiCol_FrameBgActive, Color32::gray(70)},
        {ImGuiCol_Button, Color32::gray(60)},
        {ImGuiCol_ButtonHovered, Color32::rgb(144, 39, 39)},
        {ImGuiCol_ButtonActive, Color32::rgb(188, 17, 17)},
        {ImGuiCol_Header, Color32::rgb(188, 17, 17)},
        {ImGuiCol_HeaderHovered, Color32::rgb(144, 39, 39)},
        {ImGuiCol_TextSelectedBg, Color32::rgb(188, 17, 17)},
        {ImGuiCol_PlotHistogram, Color32::rgb(188, 17, 17)},
        {ImGuiCol_CheckMark, Color32::gray(180)},
        {ImGuiCol_Separator, Color32::gray(60)},
    };
    for (const auto& [slot, color] : expected) {
        EXPECT_TRUE(same(style.Colors[slot], to_imgui_color(color)))
            << ImGui::GetStyleColorName(slot) << " is " << show(style.Colors[slot]);
    }
    // Values 6 match window_rounding and menu_rounding from common_base. Value 2 matches the
    // inactive widget rounding.
    EXPECT_FLOAT_EQ(style.WindowRounding, 6.0F);
    EXPECT_FLOAT_EQ(style.PopupRounding, 6.0F);
    EXPECT_FLOAT_EQ(style.FrameRounding, 2.0F);
    EXPECT_FLOAT_EQ(style.WindowBorderSize, 1.0F);
    // Buttons at rest have a frame of width 0.
    EXPECT_FLOAT_EQ(style.FrameBorderSize, 0.0F);
}

TEST(ImguiStyle, LightStyleMapsLightColours) {
    const ImGuiStyle style = mapped(light_visuals());
    EXPECT_TRUE(same(style.Colors[ImGuiCol_Text], to_imgui_color(Color32::gray(80))));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_WindowBg], to_imgui_color(Color32::gray(248))));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_ButtonActive], to_imgui_color(Color32::rgb(242, 118, 118))));
    EXPECT_TRUE(same(style.Colors[ImGuiCol_PlotHistogram], to_imgui_color(Color32::rgb(242, 64, 64))));
}

// Link, warning and error colours are drawn by the program's own code from
// the record; none of them may leak into a widget colour.
TEST(ImguiStyle, TextColoursOfTheProgramAreMappedNowhere) {
    // All four styles are checked, so the check holds for the toolkit defaults as well as for the
    // program's own styles.
    for (const Visuals& v : {dark_visuals(), light_visuals(), toolkit_dark_visuals(), toolkit_light_visuals()}) {
        const ImGuiStyle style = mapped(v);
        for (const Color32 c : {v.hyperlink_color, v.warn_fg_color, v.error_fg_color}) {
            // Only the dark flag is printed, so a failure names the mode, not which of the two
            // styles of that mode failed.
            EXPECT_TRUE(slots_holding(style, c).empty()) << "dark: " << v.dark_mode;
        }
    }
}

// A field of the record set to a colour no style uses shows up in exactly
// the ImGui colours that are made from it.
TEST(ImguiStyle, EachFieldFeedsItsOwnColours) {
    constexpr Color32 MARKER = Color32::rgb(1, 2, 3);
    struct Case {
        const char* field;
        std::function<void(Visuals&)> set;
        std::set<ImGuiCol> slots;
    };
    // The set comparison is exact, so an extra slot fails as well as a missing one. Empty sets
    // mean the field must reach no slot: link, warning, error and code colours, and the open-state
    // weak fill.
    const Case cases[] = {
        {"selection.bg_fill", [&](Visuals& v) { v.selection.bg_fill = MARKER; },
         {ImGuiCol_Header, ImGuiCol_TextSelectedBg, ImGuiCol_TabActive, ImGuiCol_TabUnfocusedActive,
          ImGuiCol_PlotHistogram, ImGuiCol_PlotLinesHovered}},
        {"active.weak_bg_fill", [&](Visuals& v) { v.widgets.active.weak_bg_fill = MARKER; },
         {ImGuiCol_ButtonActive, ImGuiCol_HeaderActive, ImGuiCol_SliderGrabActive}},
        {"inactive.bg_fill", [&](Visuals& v) { v.widgets.inactive.bg_fill = MARKER; },
         {ImGuiCol_FrameBg, ImGuiCol_ScrollbarGrab, ImGuiCol_TableHeaderBg}},
        {"panel_fill", [&](Visuals& v) { v.panel_fill = MARKER; }, {ImGuiCol_MenuBarBg}},
        {"window_stroke", [&](Visuals& v) { v.window_stroke.color = MARKER; },
         {ImGuiCol_Border, ImGuiCol_TableBorderStrong}},
        {"override_text_color", [&](Visuals& v) { v.override_text_color = MARKER; },
         {ImGuiCol_Text, ImGuiCol_PlotLines}},
        {"error_fg_color", [&](Visuals& v) { v.error_fg_color = MARKER; }, {}},
        {"warn_fg_color", [&](Visuals& v) { v.warn_fg_color = MARKER; }, {}},
        {"hyperlink_color", [&](Visuals& v) { v.hyperlink_color = MARKER; }, {}},
        {"code_bg_color", [&](Visuals& v) { v.code_bg_color = MARKER; }, {}},
        {"open.weak_bg_fill", [&](Visuals& v) { v.widgets.open.weak_bg_fill = MARKER; }, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh dark_visuals, so one case's marker cannot carry into the
        // next.
        Visuals v = dark_visuals();
        c.set(v);
        EXPECT_EQ(slots_holding(mapped(v), MARKER), c.slots) << c.field;
    }
}

TEST(ImguiStyle, DarkFlagPicksThePaletteOfUnmappedColours) {
    ImGuiStyle dark_palette;
    ImGui::StyleColorsDark(&dark_palette);
    ImGuiStyle light_palette;
    ImGui::StyleColorsLight(&light_palette);

    const ImGuiStyle dark = mapped(dark_visuals());
    const ImGuiStyle light = mapped(light_visuals());
    // These slots are not derived from any record field, so they must keep Dear ImGui's own
    // palette of the record's mode.
    for (const ImGuiCol slot : {ImGuiCol_ModalWindowDimBg, ImGuiCol_DragDropTarget, ImGuiCol_NavWindowingDimBg}) {
        EXPECT_TRUE(same(dark.Colors[slot], dark_palette.Colors[slot])) << ImGui::GetStyleColorName(slot);
        EXPECT_TRUE(same(light.Colors[slot], light_palette.Colors[slot])) << ImGui::GetStyleColorName(slot);
    }
}

// Switching styles leaves nothing of the previous one behind.
TEST(ImguiStyle, ResultDependsOnlyOnTheRecord) {
    const Visuals styles[] = {dark_visuals(), light_visuals(), toolkit_dark_visuals(), toolkit_light_visuals()};
    // All 16 ordered pairs, including each style mapped over itself.
    for (const Visuals& first : styles) {
        for (const Visuals& second : styles) {
            ImGuiStyle style;
            apply_visuals_to_imgui(first, style);
            apply_visuals_to_imgui(second, style);
            // Compared with a fresh mapping of second, so any colour or written size left over
            // from first shows up as a difference.
            EXPECT_TRUE(same_mapping(style, mapped(second)));
        }
    }
}

TEST(ImguiStyle, ButtonFrameFlagControlsButtonBackgroundAndFrame) {
    Visuals v = dark_visuals();
    // A visible 1-point frame on inactive widgets. With button_frame set it gives FrameBorderSize
    // 1 and an opaque button colour. Clearing the flag drops the border to 0 and the button alpha
    // to 0.
    v.widgets.inactive.bg_stroke = Stroke{1.0F, Color32::gray(99)};
    EXPECT_FLOAT_EQ(mapped(v).FrameBorderSize, 1.0F);
    EXPECT_EQ(mapped(v).Colors[ImGuiCol_Button].w, 1.0F);
    v.button_frame = false;
    EXPECT_FLOAT_EQ(mapped(v).FrameBorderSize, 0.0F);
    EXPECT_EQ(mapped(v).Colors[ImGuiCol_Button].w, 0.0F);
}

}  // namespace
}  // namespace tarvok
