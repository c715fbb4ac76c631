// The "Debugging" window through the headless GUI harness: its sections, the
// style chooser, the visual style editor and the countdown button.

#include "app/debugging_window.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/configurator_app.h"
#include "blocking_worker.h"
#include "debugging_key_presses.h"
#include "gui_harness.h"

namespace tarvok {
namespace {

constexpr const char* WINDOW = "Debugging";
const char* const LIGHT = "\u2600 QOR Light";
const char* const DEFAULT_LIGHT = "\u2600 Default Light";
const char* const DARK = "\U0001F319 QOR Dark";
const char* const DEFAULT_DARK = "\U0001F319 Default Dark";

class DebuggingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_.frame(app_, RawInput{debugging_key_presses()});
        harness_.frames(app_, 2);
        ASSERT_TRUE(harness_.window_shown(WINDOW));
        // Room for the opened sections.
        ImGui::SetCurrentContext(harness_.imgui());
        ImGui::SetWindowPos(WINDOW, ImVec2(0.0F, 0.0F));
        ImGui::SetWindowSize(WINDOW, ImVec2(420.0F, 480.0F));
        harness_.frame(app_);
    }

    void open_section(const char* header) {
        ASSERT_TRUE(harness_.click(app_, header, ClickOptions::in(WINDOW)));
        harness_.frame(app_);
    }

    // The chooser entries that are marked as selected.
    [[nodiscard]] std::vector<std::string> marked() const {
        std::vector<std::string> labels;
        for (const char* entry : {LIGHT, DEFAULT_LIGHT, DARK, DEFAULT_DARK}) {
            if (harness_.item(entry, WINDOW).checked()) {
                labels.emplace_back(entry);
            }
        }
        return labels;
    }

    GuiHarness harness_;  // starts in the program's light style
    ConfiguratorApp app_;
};

TEST_F(DebuggingWindowTest, FiveSectionsClosedAtFirst) {
    std::vector<std::string> headers;
    for (const HarnessItem& item : harness_.last().items) {
        if (item.window == WINDOW && (item.status_flags & ImGuiItemStatusFlags_Openable) != 0) {
            headers.push_back(item.label);
            EXPECT_EQ(item.status_flags & ImGuiItemStatusFlags_Opened, 0) << item.label;
        }
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"All Visual Styles", "Testing", "Settings", "Memory", "Inspection"}));
    EXPECT_FALSE(harness_.has_item("Start Countdown task"));
    EXPECT_FALSE(harness_.has_item(LIGHT));
}

TEST_F(DebuggingWindowTest, StyleChooserMarksTheCurrentStyleAndWritesOnlyOnAClick) {
    open_section("All Visual Styles");
    EXPECT_EQ(marked(), std::vector<std::string>{LIGHT}) << harness_.dump();

    ASSERT_TRUE(harness_.click(app_, DEFAULT_LIGHT, ClickOptions::in(WINDOW)));
    EXPECT_EQ(harness_.ctx().visuals(), toolkit_light_visuals());
    harness_.frame(app_);
    EXPECT_EQ(marked(), std::vector<std::string>{DEFAULT_LIGHT});

    // Clicking the marked entry changes nothing.
    ASSERT_TRUE(harness_.click(app_, DEFAULT_LIGHT, ClickOptions::in(WINDOW)));
    EXPECT_EQ(harness_.ctx().visuals(), toolkit_light_visuals());

    ASSERT_TRUE(harness_.click(app_, DARK, ClickOptions::in(WINDOW)));
    EXPECT_EQ(harness_.ctx().visuals(), dark_visuals());
    harness_.frame(app_);
    EXPECT_EQ(marked(), std::vector<std::string>{DARK});

    // A style that equals none of them: nothing marked, and frames without a
    // click leave it in place.
    Visuals custom = dark_visuals();
    custom.hyperlink_color = Color32::rgb(1, 2, 3);
    harness_.ctx().set_visuals(custom);
    harness_.frames(app_, 3);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(harness_.ctx().visuals(), custom);
}

TEST_F(DebuggingWindowTest, AnEditInSettingsDeselectsTheChooser) {
    open_section("All Visual Styles");
    open_section("Settings");
    ASSERT_TRUE(harness_.click(app_, "Visual style", ClickOptions::in(WINDOW)));
    harness_.frame(app_);
    ASSERT_TRUE(harness_.click(app_, "Dark mode", ClickOptions::in(WINDOW))) << harness_.dump();
    Visuals expected = light_visuals();
    expected.dark_mode = true;
    EXPECT_EQ(harness_.ctx().visuals(), expected);
    harness_.frames(app_, 2);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(harness_.ctx().visuals(), expected);

    // A click on an entry applies it again.
    ASSERT_TRUE(harness_.click(app_, LIGHT, ClickOptions::in(WINDOW)));
    EXPECT_EQ(harness_.ctx().visuals(), light_visuals());
}

TEST_F(DebuggingWindowTest, SettingsMemoryAndInspectionDraw) {
    open_section("Inspection");
    harness_.frames(app_, 2);
    const auto shown = [this](std::string_view prefix) {
        const std::vector<std::string> texts = harness_.texts(WINDOW);
        return std::find_if(texts.begin(), texts.end(), [prefix](const std::string& text) {
                   return text.starts_with(prefix);
               }) != texts.end();
    };
    EXPECT_TRUE(shown("Using the pointer: "));
    EXPECT_TRUE(shown("Keys down: "));
    EXPECT_TRUE(shown("This frame is drawn because of: "));
    EXPECT_TRUE(shown("Vertices: "));
    EXPECT_TRUE(shown("Draw calls: ") && !shown("Draw calls: 0") && !shown("Draw calls: counted"))
        << harness_.dump();

    open_section("Memory");
    EXPECT_TRUE(shown("Windows: "));
    EXPECT_TRUE(shown("Stored widget states: "));
    EXPECT_TRUE(shown("Window settings entries: "));

    // Dear ImGui's own style editor draws inside the section.
    open_section("Settings");
    ASSERT_TRUE(harness_.click(app_, "Style editor", ClickOptions::in(WINDOW)));
    harness_.frames(app_, 2);
    EXPECT_TRUE(harness_.has_item("Save Ref", WINDOW)) << harness_.dump();
    open_section("Settings");  // closed again

    // Forgetting the widget states closes every section.
    ASSERT_TRUE(harness_.click(app_, "Reset widget states", ClickOptions::in(WINDOW)));
    harness_.frames(app_, 2);
    EXPECT_FALSE(harness_.has_item("Reset widget states"));
    EXPECT_FALSE(shown("Draw calls: "));

    // Forgetting the window settings leaves everything running.
    open_section("Memory");
    ASSERT_TRUE(harness_.click(app_, "Forget window settings", ClickOptions::in(WINDOW)));
    harness_.frames(app_, 2);
    EXPECT_TRUE(shown("Window settings entries: "));
    ASSERT_TRUE(harness_.click(app_, "Reset all", ClickOptions::in(WINDOW)));
    harness_.frames(app_, 2);
    EXPECT_TRUE(harness_.window_shown(WINDOW));
    EXPECT_FALSE(harness_.has_item("Reset all"));
}

TEST_F(DebuggingWindowTest, CountdownButtonIsDisabledWhileAWorkerRuns) {
    open_section("Testing");
    {
        BlockingWorker worker(app_);
        harness_.frame(app_);
        EXPECT_TRUE(harness_.disabled("Start Countdown task", WINDOW));
        worker.release();
        ASSERT_TRUE(wait_until_idle(app_));
    }
    harness_.frame(app_);
    EXPECT_FALSE(harness_.disabled("Start Countdown task", WINDOW));
}

TEST_F(DebuggingWindowTest, CountdownButtonStartsTheCountdownInTheWorkerSlot) {
    open_section("Testing");
    ASSERT_TRUE(harness_.click(app_, "Start Countdown task", ClickOptions::in(WINDOW)));
    EXPECT_TRUE(app_.busy());
    // The worker's first text shows in a frame after it was written, and the
    // button is disabled while it runs. (The countdown itself: countdown_test.)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (read_shared(app_.shared)->status != "Countdown: 10" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    harness_.frame(app_);
    EXPECT_TRUE(harness_.text_shown("Countdown: 10", "bottom_status_panel")) << harness_.dump();
    EXPECT_TRUE(harness_.disabled("Start Countdown task", WINDOW));
    EXPECT_TRUE(harness_.disabled("Update", "central_panel"));
}

// Opens the Debugging window and Settings > Style editor in it, and lets
// the window grow for a few frames.
void open_style_editor(GuiHarness& harness, ConfiguratorApp& app) {
    harness.frame(app, RawInput{debugging_key_presses()});
    harness.frames(app, 2);
    ASSERT_TRUE(harness.click(app, "Settings", ClickOptions::in(WINDOW)));
    harness.frame(app);
    ASSERT_TRUE(harness.click(app, "Style editor", ClickOptions::in(WINDOW)));
    harness.frames(app, 4);
}

// At the window's default size, Dear ImGui's style editor is far larger than
// the display: the Debugging window grows only up to the display's edges,
// with its close button on screen and a scroll bar, until the user sizes it.
TEST(DebuggingWindowSize, GrowsNoFurtherThanTheDisplayAndTheUsersResizeWins) {
    GuiHarness harness;  // 420 x 480
    ConfiguratorApp app;
    ASSERT_NO_FATAL_FAILURE(open_style_editor(harness, app));

    ImGui::SetCurrentContext(harness.imgui());
    const ImGuiWindow* window = ImGui::FindWindowByName(WINDOW);
    ASSERT_NE(window, nullptr);
    const auto inside_display = [](Vec2 min, Vec2 max) {
        return min.x >= 0.0F && min.y >= 0.0F && max.x <= 420.0F && max.y <= 480.0F;
    };
    const HarnessWindow grown = *harness.window(WINDOW);
    EXPECT_TRUE(inside_display(grown.min, grown.max))
        << grown.min.x << "," << grown.min.y << " - " << grown.max.x << "," << grown.max.y;
    EXPECT_GT(grown.max.x - grown.min.x, 300.0F) << "it grew";
    EXPECT_GT(grown.max.y - grown.min.y, 380.0F) << "it grew";
    const ImGuiID close_id = ImHashStr("#CLOSE", 0, window->ID);
    const auto close = std::find_if(harness.last().items.begin(), harness.last().items.end(),
                                    [close_id](const HarnessItem& item) { return item.id == close_id; });
    ASSERT_NE(close, harness.last().items.end());
    EXPECT_TRUE(inside_display(close->min, close->max));
    EXPECT_TRUE(window->ScrollbarY) << "the content scrolls";
    EXPECT_GT(window->ScrollMax.y, 0.0F);
    EXPECT_LE(window->InnerRect.Max.x, 420.0F) << "the scroll bar is on screen";

    // The user drags the resize grip: that size stays, also when more
    // content opens (its content would fill the whole room).
    const Vec2 grip{grown.max.x - 3.0F, grown.max.y - 3.0F};
    harness.drag(app, grip, {grip.x - 60.0F, grip.y - 80.0F});
    harness.frames(app, 2);
    const HarnessWindow resized = *harness.window(WINDOW);
    EXPECT_NEAR(resized.max.x - resized.min.x, grown.max.x - grown.min.x - 60.0F, 2.0F);
    EXPECT_NEAR(resized.max.y - resized.min.y, grown.max.y - grown.min.y - 80.0F, 2.0F);
    ASSERT_TRUE(harness.click(app, "Options", ClickOptions::in(WINDOW)));
    harness.frames(app, 3);
    const HarnessWindow after = *harness.window(WINDOW);
    EXPECT_FLOAT_EQ(after.max.x - after.min.x, resized.max.x - resized.min.x);
    EXPECT_FLOAT_EQ(after.max.y - after.min.y, resized.max.y - resized.min.y);

    // Its close button closes it.
    ASSERT_TRUE(harness.close_window(app, WINDOW));
    harness.frame(app);
    EXPECT_FALSE(app.show_debugging);
}

// The main window was made smaller while the grown Debugging window was
// closed: opened again, it lies inside the display from its first frame on.
TEST(DebuggingWindowSize, OpenedAgainOnASmallerDisplayItFitsAtOnce) {
    GuiHarness harness;
    ConfiguratorApp app;
    ASSERT_NO_FATAL_FAILURE(open_style_editor(harness, app));
    ASSERT_TRUE(harness.close_window(app, WINDOW));
    harness.frame(app);
    ASSERT_FALSE(harness.window_submitted(WINDOW));

    ImGui::SetCurrentContext(harness.imgui());
    ImGui::GetIO().DisplaySize = ImVec2(300.0F, 320.0F);
    harness.frame(app, RawInput{debugging_key_presses()});
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const HarnessWindow* window = harness.window(WINDOW);
        ASSERT_NE(window, nullptr);
        EXPECT_GE(window->min.x, 0.0F);
        EXPECT_GE(window->min.y, 0.0F);
        EXPECT_LE(window->max.x, 300.0F);
        EXPECT_LE(window->max.y, 320.0F);
        harness.frame(app);
    }
}

}  // namespace
}  // namespace tarvok
