/*
 * Tests the About window by running whole ConfiguratorApp frames through the GUI harness, which
 * records the windows, items and texts of each frame and replays clicks, drags and hovers. Each
 * test starts with the window already open and shown, then checks its texts and spacing, its fixed
 * centred place, that it never collapses, how the link reacts to each click, and how "OK", the
 * close button and the Help menu close and reopen it.
 */
#include "app/about_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/configurator_app.h"
#include "app/web_links.h"
#include "build_info/build_info.h"
#include "gui_harness.h"
#include "imgui.h"

namespace tarvok {
namespace {

class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A no-op in place of std::_Exit, so nothing a test clicks can end the test process.
        app.quit_process = [](int) {};
        app.show_about = true;
        // The first frame measures the new window unseen; it is on screen from the second.
        harness.frames(app, 2);
        // On failure the dump lists what the harness recorded, and the test stops before its body
        // runs.
        ASSERT_TRUE(harness.window_shown("About")) << harness.dump();
    }

    void open_from_help_menu() {
        ASSERT_TRUE(harness.click(app, "Help", "top_panel"));
        ASSERT_TRUE(harness.click(app, "About"));
        // One more frame draws the window that the click asked for.
        harness.frame(app);
    }

    GuiHarness harness;
    ConfiguratorApp app;
};

TEST_F(AboutWindowTest, ShowsTheProgramItsBuildAndItsMaker) {
    const std::vector<std::string> expected{
        "TARvok Configurator",
        "Version: " + std::string(VERSION_TEXT),
        "Git commit: " + std::string(SOURCE_REVISION),
        "Build date: " + std::string(BUILD_DATE),
        "Author: " + std::string(MAKER_NAME),
        std::string(ABOUT_LINK_URL),
    };
    // The texts in drawing order; the "OK" label is not among them and is checked as an item
    // below.
    EXPECT_EQ(harness.texts("About"), expected);

    const HarnessDrawn* title = harness.find_text("TARvok Configurator", "About");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->item.style, TextStyle::Heading);
    const HarnessDrawn* version = harness.find_text(expected[1], "About");
    ASSERT_NE(version, nullptr);
    EXPECT_FALSE(version->item.color.has_value());
    // 10 points of space (on top of the item spacing) below the heading and above the author.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // The gap runs from the heading's bottom to the version's top; with an item spacing of 4, for
    // example, it must be 14 points within half a point.
    EXPECT_NEAR(version->item.min.y - title->item.max.y, 10.0F + spacing, 0.5F);
    const HarnessDrawn* date = harness.find_text(expected[3], "About");
    const HarnessDrawn* author = harness.find_text(expected[4], "About");
    ASSERT_NE(date, nullptr);
    ASSERT_NE(author, nullptr);
    EXPECT_NEAR(author->item.min.y - date->item.max.y, 10.0F + spacing, 0.5F);

    EXPECT_TRUE(harness.has_item("OK", "About"));
    EXPECT_FALSE(ABOUT_LINK_URL.ends_with('/'));
    // The shown link is the home page address without its trailing slash.
    EXPECT_EQ(std::string(ABOUT_LINK_URL) + "/", HOME_PAGE_URL);
}

TEST_F(AboutWindowTest, IsCentredAndFixed) {
    const HarnessWindow* about = harness.window("About");
    ASSERT_NE(about, nullptr);
    // The window's centre is pinned to the viewport centre, which for the harness is (210, 240).
    EXPECT_NEAR((about->min.x + about->max.x) * 0.5F, 210.0F, 1.0F);
    EXPECT_NEAR((about->min.y + about->max.y) * 0.5F, 240.0F, 1.0F);

    // Dragging the title bar does not move it.
    const Vec2 grip{about->min.x + 30.0F, about->min.y + 5.0F};
    const Vec2 min = about->min;
    harness.drag(app, grip, {grip.x + 60.0F, grip.y + 40.0F});
    const HarnessWindow* after = harness.window("About");
    ASSERT_NE(after, nullptr);
    // The window uses the no-move flag, so its corner is unchanged after the drag.
    EXPECT_EQ(after->min, min);
}

// Neither the arrow at the left of the title bar nor a double click on the
// title folds the window away.
TEST_F(AboutWindowTest, CannotBeCollapsed) {
    const HarnessWindow* about = harness.window("About");
    ASSERT_NE(about, nullptr);
    // A copy, because the harness's record is replaced by the next frame's.
    const Vec2 corner = about->min;  // the record goes with the next frame
    // Style and font queries need the harness's Dear ImGui context to be current.
    ImGui::SetCurrentContext(harness.imgui());
    const float title_middle = corner.y + ImGui::GetFrameHeight() * 0.5F;
    // The collapse arrow sits one frame padding in from the left edge, half a font size wide, in
    // the middle of the title bar.
    const Vec2 arrow{corner.x + ImGui::GetStyle().FramePadding.x + ImGui::GetFontSize() * 0.5F, title_middle};
    harness.click_at(app, arrow);
    harness.frame(app);
    EXPECT_TRUE(harness.text_shown("TARvok Configurator", "About")) << harness.dump();

    const Vec2 title{corner.x + 40.0F, title_middle};
    harness.click_at(app, title);
    // Two clicks in a row make a double click on the title.
    harness.click_at(app, title);
    harness.frame(app);
    EXPECT_TRUE(harness.text_shown("TARvok Configurator", "About")) << harness.dump();
    EXPECT_TRUE(harness.has_item("OK", "About"));
}

TEST_F(AboutWindowTest, LinkIsDrawnInTheHyperlinkColourWithAPointingHand) {
    const HarnessDrawn* link = harness.find_text(ABOUT_LINK_URL, "About");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->item.color, harness.ctx().visuals().hyperlink_color);
    ASSERT_TRUE(harness.hover(app, ABOUT_LINK_URL, "About"));
    EXPECT_EQ(harness.mouse_cursor(), ImGuiMouseCursor_Hand);
}

TEST_F(AboutWindowTest, LinkClicksAskToOpenTheHomePage) {
    struct Case {
        const char* name;
        MouseButton button;
        Modifiers modifiers;
        bool new_tab;
    };
    Modifiers ctrl;
    ctrl.ctrl = true;
    ctrl.command = true;
    Modifiers shift;
    shift.shift = true;
    Modifiers alt;
    alt.alt = true;
    // Only a plain primary click opens in the same tab; ctrl, shift, alt or the middle button ask
    // for a new tab.
    const std::vector<Case> cases{
        {"primary", MouseButton::Primary, {}, false},
        {"primary with ctrl", MouseButton::Primary, ctrl, true},
        {"primary with shift", MouseButton::Primary, shift, true},
        {"primary with alt", MouseButton::Primary, alt, true},
        {"middle", MouseButton::Middle, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(harness.click(app, ABOUT_LINK_URL, ClickOptions::in("About").with(c.button).holding(c.modifiers)));
        // Exactly one request each time, so the list holds only this click's request.
        EXPECT_EQ(harness.open_url_requests(),
                  (std::vector<OpenUrlRequest>{{std::string(ABOUT_LINK_URL), c.new_tab}}));
        harness.frame(app);
        EXPECT_TRUE(app.show_about) << "the window stays open";
        EXPECT_TRUE(harness.window_shown("About"));
    }
    // A secondary click opens nothing.
    ASSERT_TRUE(harness.click(app, ABOUT_LINK_URL, ClickOptions::in("About").with(MouseButton::Secondary)));
    EXPECT_TRUE(harness.open_url_requests().empty());
}

TEST_F(AboutWindowTest, OkAndTheCloseButtonCloseItAndTheHelpMenuReopensIt) {
    // Clicking OK clears `show_about` within the same frame, and the next frame no longer submits
    // the window.
    ASSERT_TRUE(harness.click(app, "OK", "About"));
    EXPECT_FALSE(app.show_about);
    harness.frame(app);
    EXPECT_FALSE(harness.window_submitted("About"));

    open_from_help_menu();
    EXPECT_TRUE(app.show_about);
    EXPECT_TRUE(harness.window_shown("About")) << "shown at once when opened again";
    EXPECT_TRUE(harness.text_shown("TARvok Configurator", "About"));

    // The title bar's close button clears `open`, which draw_about_window folds into `show_about`.
    ASSERT_TRUE(harness.close_window(app, "About"));
    EXPECT_FALSE(app.show_about);
    harness.frame(app);
    EXPECT_FALSE(harness.window_submitted("About"));

    open_from_help_menu();
    EXPECT_TRUE(harness.window_shown("About"));
}

}  // namespace
}  // namespace tarvok
