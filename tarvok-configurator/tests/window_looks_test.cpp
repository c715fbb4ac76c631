// The measures and looks of the main window as Dear ImGui draws them: the
// interaction height, the panel separators, the text colour of each widget
// state, the open look of a menu, and the Debugging window that grows with
// its content. What was drawn is read from the frame's draw lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/configurator_app.h"
#include "debugging_key_presses.h"
#include "gui_harness.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "theme/imgui_style.h"

namespace tarvok {
namespace {

struct Box {
    float x0, y0, x1, y1;
};

ImDrawList* draw_list_of(GuiHarness& harness, const char* window_name) {
    ImGui::SetCurrentContext(harness.imgui());
    ImGuiWindow* window = ImGui::FindWindowByName(window_name);
    return window != nullptr ? window->DrawList : nullptr;
}

// The area that triangles in `color` cover on screen, each vertex kept inside
// the clip rectangle of its draw command (what the clip hides is not seen).
std::optional<Box> painted(ImDrawList* list, Color32 color) {
    const ImU32 wanted = to_imgui_u32(color);
    std::optional<Box> box;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            const ImDrawVert& vertex = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset];
            if (vertex.col != wanted) {
                continue;
            }
            const float x = std::clamp(vertex.pos.x, cmd.ClipRect.x, cmd.ClipRect.z);
            const float y = std::clamp(vertex.pos.y, cmd.ClipRect.y, cmd.ClipRect.w);
            if (!box) {
                box = Box{x, y, x, y};
            } else {
                box = Box{std::min(box->x0, x), std::min(box->y0, y), std::max(box->x1, x), std::max(box->y1, y)};
            }
        }
    }
    return box;
}

// True when some vertex has the colour's red, green and blue at a lower
// alpha: the fringe of an anti-aliased (blurred) line.
bool has_fringe(ImDrawList* list, Color32 color) {
    const ImU32 opaque = to_imgui_u32(color);
    for (const ImDrawVert& vertex : list->VtxBuffer) {
        if ((vertex.col & ~IM_COL32_A_MASK) == (opaque & ~IM_COL32_A_MASK) && vertex.col != opaque) {
            return true;
        }
    }
    return false;
}

// The colours of the vertices that lie inside `item`.
std::set<ImU32> colours_inside(ImDrawList* list, const HarnessItem& item) {
    std::set<ImU32> colours;
    for (const ImDrawVert& vertex : list->VtxBuffer) {
        if (vertex.pos.x >= item.min.x && vertex.pos.x <= item.max.x && vertex.pos.y >= item.min.y &&
            vertex.pos.y <= item.max.y) {
            colours.insert(vertex.col);
        }
    }
    return colours;
}

TEST(WindowLooks, WidgetsAreOneInteractionHeightHigh) {
    GuiHarness harness;
    ConfiguratorApp app;
    harness.frames(app, 2);
    for (const char* label : {"Update", "Select..."}) {
        SCOPED_TRACE(label);
        const HarnessItem& item = harness.item(label);
        EXPECT_FLOAT_EQ(item.max.y - item.min.y, 18.0F);
    }
    ImGui::SetCurrentContext(harness.imgui());
    EXPECT_FLOAT_EQ(ImGui::FindWindowByName("top_panel")->MenuBarHeight(), 18.0F);
    EXPECT_FLOAT_EQ(ImGui::GetFrameHeight(), 18.0F);
}

TEST(WindowLooks, PanelSeparatorsAreOneCrispLineAcrossTheWindow) {
    struct Case {
        const char* name;
        Visuals visuals;
        Color32 stroke;  // the non-interactive stroke
    };
    const Case cases[] = {
        {"light", light_visuals(), Color32::gray(190)},
        {"dark", dark_visuals(), Color32::gray(60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiHarness harness(HarnessOptions{.display_size = {420.0F, 480.0F}, .visuals = c.visuals});
        ConfiguratorApp app;
        harness.frames(app, 2);
        struct Separator {
            const char* where;
            const char* panel;
            float y0, y1;
        };
        const Separator separators[] = {
            // The menu bar's 18 points, its lowest row the line.
            {"under the menu bar", "top_panel", 17.0F, 18.0F},
            // The status bar: 18 points and 2 above and below, at the bottom.
            {"above the status bar", "bottom_status_panel", 458.0F, 459.0F},
        };
        for (const Separator& separator : separators) {
            SCOPED_TRACE(separator.where);
            ImDrawList* list = draw_list_of(harness, separator.panel);
            const auto line = painted(list, c.stroke);
            ASSERT_TRUE(line.has_value()) << "no separator " << separator.where;
            EXPECT_FLOAT_EQ(line->x0, 0.0F);
            EXPECT_FLOAT_EQ(line->x1, 420.0F);
            EXPECT_FLOAT_EQ(line->y0, separator.y0);
            EXPECT_FLOAT_EQ(line->y1, separator.y1);
            EXPECT_FALSE(has_fringe(list, c.stroke)) << "a blurred line";
        }
    }
}

TEST(WindowLooks, AnOpenMenuTitleTakesTheOpenLook) {
    struct Case {
        const char* name;
        Visuals visuals;
        Color32 fill;
        Color32 text;
    };
    const Case cases[] = {
        {"dark", dark_visuals(), Color32::gray(45), Color32::gray(210)},
        {"light", light_visuals(), Color32::gray(220), Color32::gray(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiHarness harness(HarnessOptions{.display_size = {420.0F, 480.0F}, .visuals = c.visuals});
        ConfiguratorApp app;
        harness.frames(app, 2);
        ASSERT_TRUE(harness.click(app, "Help", "top_panel"));
        // The pointer leaves the title, so that only the open state counts.
        harness.move_mouse(app, {200.0F, 300.0F});
        harness.frames(app, 2);
        ASSERT_TRUE(harness.has_item("About"));
        const std::set<ImU32> colours = colours_inside(draw_list_of(harness, "top_panel"), harness.item("Help", "top_panel"));
        EXPECT_TRUE(colours.contains(to_imgui_u32(c.fill))) << "open fill";
        EXPECT_TRUE(colours.contains(to_imgui_u32(c.text))) << "open text colour";
        EXPECT_FALSE(colours.contains(to_imgui_u32(c.visuals.selection.bg_fill))) << "the selection fill";
        EXPECT_FALSE(colours.contains(to_imgui_u32(c.visuals.widgets.noninteractive.fg_stroke.color)))
            << "the label colour";
    }
}

TEST(WindowLooks, ButtonTextTakesTheColourOfItsState) {
    // The toolkit's default dark style: its three states have three text colours.
    GuiHarness harness(HarnessOptions{.display_size = {420.0F, 480.0F}, .visuals = toolkit_dark_visuals()});
    ConfiguratorApp app;
    harness.frames(app, 2);
    auto text_colours = [&] {
        return colours_inside(draw_list_of(harness, "central_panel"), harness.item("Select..."));
    };
    EXPECT_TRUE(text_colours().contains(to_imgui_u32(Color32::gray(180)))) << "at rest";

    ASSERT_TRUE(harness.hover(app, "Select..."));
    harness.frame(app);
    EXPECT_TRUE(text_colours().contains(to_imgui_u32(Color32::gray(240)))) << "hovered";
    EXPECT_FALSE(text_colours().contains(to_imgui_u32(Color32::gray(180))));

    ASSERT_TRUE(harness.press_and_hold(app, "Select..."));
    harness.frame(app);
    EXPECT_TRUE(text_colours().contains(to_imgui_u32(Color32::gray(255)))) << "pressed";
    EXPECT_FALSE(text_colours().contains(to_imgui_u32(Color32::gray(240))));
}

TEST(WindowLooks, HoveredMenuEntriesAndSelectablesTakeTheHoveredTextColour) {
    GuiHarness harness(HarnessOptions{.display_size = {420.0F, 480.0F}, .visuals = toolkit_dark_visuals()});
    ConfiguratorApp app;
    harness.frames(app, 2);
    ASSERT_TRUE(harness.click(app, "Help", "top_panel"));
    harness.frames(app, 2);
    ASSERT_TRUE(harness.hover(app, "About"));
    harness.frame(app);
    ImGui::SetCurrentContext(harness.imgui());
    const HarnessItem& about = harness.item("About");
    const std::set<ImU32> colours = colours_inside(draw_list_of(harness, about.window.c_str()), about);
    EXPECT_TRUE(colours.contains(to_imgui_u32(Color32::gray(240)))) << "hovered text";
    EXPECT_FALSE(colours.contains(to_imgui_u32(Color32::gray(140)))) << "the label colour";
}

TEST(WindowLooks, DebuggingWindowGrowsWithItsContentUntilTheUserResizesIt) {
    // Room enough for the window to grow into.
    GuiHarness harness(HarnessOptions{.display_size = {1000.0F, 900.0F}, .visuals = light_visuals()});
    ConfiguratorApp app;
    harness.frame(app, RawInput{debugging_key_presses()});
    harness.frames(app, 3);
    ASSERT_TRUE(harness.window_shown("Debugging"));
    ImGui::SetCurrentContext(harness.imgui());
    ImGui::SetWindowPos("Debugging", ImVec2(10.0F, 10.0F));
    harness.frame(app);
    const HarnessWindow closed = *harness.window("Debugging");

    ASSERT_TRUE(harness.click(app, "Inspection", ClickOptions::in("Debugging")));
    harness.frames(app, 3);
    const HarnessWindow opened = *harness.window("Debugging");
    EXPECT_GT(opened.max.y - opened.min.y, closed.max.y - closed.min.y + 100.0F) << "grew with the section";
    // Every line of the section is seen whole.
    ImGui::SetCurrentContext(harness.imgui());
    for (const std::string& text : harness.texts("Debugging")) {
        const HarnessDrawn* drawn = harness.find_text(text, "Debugging");
        ASSERT_NE(drawn, nullptr);
        EXPECT_LE(drawn->item.max.x, opened.max.x) << text;
    }
    const HarnessWindow before_drag = opened;

    // The user drags the resize corner: from then on the window keeps the
    // user's size, also when more content opens.
    const Vec2 corner{before_drag.max.x - 3.0F, before_drag.max.y - 3.0F};
    harness.drag(app, corner, {corner.x - 40.0F, corner.y - 60.0F});
    harness.frames(app, 2);
    const HarnessWindow resized = *harness.window("Debugging");
    EXPECT_NEAR(resized.max.y - resized.min.y, before_drag.max.y - before_drag.min.y - 60.0F, 2.0F);
    EXPECT_NEAR(resized.max.x - resized.min.x, before_drag.max.x - before_drag.min.x - 40.0F, 2.0F);
    ASSERT_TRUE(harness.click(app, "Memory", ClickOptions::in("Debugging")));
    harness.frames(app, 3);
    const HarnessWindow after = *harness.window("Debugging");
    EXPECT_FLOAT_EQ(after.max.y - after.min.y, resized.max.y - resized.min.y);
    EXPECT_FLOAT_EQ(after.max.x - after.min.x, resized.max.x - resized.min.x);
}

}  // namespace
}  // namespace tarvok
