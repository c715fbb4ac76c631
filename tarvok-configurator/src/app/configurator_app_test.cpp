/*
 * These tests drive ConfiguratorApp through a headless GUI harness and check its default state,
 * what its destruction releases while a worker still runs, how each frame drains the message
 * receiver into the update log, the panel layout at several display sizes, and the stacking and
 * closing of the About and Debugging windows. Most tests call quiet() first, so any quit request
 * fails the test instead of ending it. Results are read from the harness's record of the last
 * frame.
 */
#include "app/configurator_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blocking_worker.h"
#include "gui_harness.h"
#include "shared/message_channel.h"

namespace tarvok {
namespace {

// Swaps quit_process for a callback that records a test failure. It returns the same app so the
// call can be used inline.
ConfiguratorApp& quiet(ConfiguratorApp& app) {
    app.quit_process = [](int) { ADD_FAILURE() << "quit was called"; };
    return app;
}

// Index of a window in Dear ImGui's display order (back to front), or -1.
int display_index(const GuiHarness& harness, std::string_view name) {
    const std::vector<HarnessWindow>& windows = harness.last().windows;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].name == name) {
            return static_cast<int>(i);
        }
    }
    // -1 sorts below the index of any window that was found.
    return -1;
}

TEST(ConfiguratorApp, DefaultValue) {
    ConfiguratorApp app;
    // With no worker running, the app holds the only reference to the shared state.
    EXPECT_EQ(app.shared.use_count(), 1);
    EXPECT_TRUE(read_shared(app.shared)->devices.empty());
    EXPECT_TRUE(read_shared(app.shared)->status.empty());
    EXPECT_FALSE(app.selected.has_value());
    EXPECT_FALSE(app.firmware_file.has_value());
    EXPECT_TRUE(app.worker.empty());
    EXPECT_FALSE(app.busy());
    EXPECT_TRUE(app.update_log.lines.empty());
    EXPECT_FALSE(app.update_log.progress.has_value());
    EXPECT_FALSE(app.receiver.has_value());
    EXPECT_EQ(app.sequence_index, 0U);
    EXPECT_FALSE(app.show_all);
    EXPECT_FALSE(app.show_about);
    EXPECT_FALSE(app.show_debugging);
    EXPECT_FALSE(app.clear_colour(light_visuals()).has_value());
}

TEST(ConfiguratorApp, DestructionReleasesTheStateAndLetsARunningWorkerGo) {
    // Declared outside the inner scope so it outlives the app and can count the references left
    // after it is gone.
    SharedStateHandle observer;
    std::unique_ptr<BlockingWorker> worker;
    {
        auto app = std::make_unique<ConfiguratorApp>();
        quiet(*app);
        observer = app->shared;
        // As the next check shows, constructing it occupies the app's worker slot, so the app
        // reports busy until release().
        worker = std::make_unique<BlockingWorker>(*app);
        EXPECT_TRUE(app->busy());
        app.reset();  // returns while the worker still waits: nothing is joined
    }
    // A count of 1 means observer is the last holder: neither the destroyed app nor the
    // still-waiting worker keeps the state.
    EXPECT_EQ(observer.use_count(), 1) << "the application object let go of the shared state";
    // Lets the waiting worker finish once the check is done.
    worker->release();
}

TEST(ConfiguratorApp, DrainAppliesEveryWaitingMessageInOrder) {
    GuiHarness harness;
    ConfiguratorApp app;
    quiet(app);
    // A frame with no receiver installed must not touch the log.
    harness.frame(app);  // no receiver yet: nothing happens

    MessageChannel channel = make_message_channel();
    app.receiver = std::move(channel.receiver);
    ASSERT_TRUE(channel.sender.send(Note{"Update seems valid."}).has_value());
    ASSERT_TRUE(channel.sender.send(ProgressUpdate{Progress{0.25F, "Frame 1/4"}}).has_value());
    ASSERT_TRUE(channel.sender.send(Warning{"No device activity!"}).has_value());
    ASSERT_TRUE(channel.sender.send(ProgressUpdate{std::nullopt}).has_value());
    // A single frame applies all four messages in send order. A Note becomes an uncoloured line
    // and a Warning a line in the error colour. Progress 0.25 is set and then cleared by the empty
    // update, so no bar remains.
    harness.frame(app);

    const Color32 error = harness.ctx().visuals().error_fg_color;
    EXPECT_EQ(app.update_log.lines, (std::vector<LogLine>{{"Update seems valid.", std::nullopt},
                                                          {"No device activity!", error}}));
    EXPECT_FALSE(app.update_log.progress.has_value()) << "the later empty progress removed the bar";

    // A message that arrives after the drain is applied by the next frame; a
    // disconnected channel stays installed and yields nothing.
    ASSERT_TRUE(channel.sender.send(Note{"Updated successfully!"}).has_value());
    { MessageSender gone = std::move(channel.sender); }
    // This frame applies the note sent before the sender was dropped. The next sees a
    // disconnected, empty channel, which must add nothing and leave the receiver in place, so the
    // log holds 2 + 1 = 3 lines.
    harness.frame(app);
    harness.frame(app);
    ASSERT_TRUE(app.receiver.has_value());
    ASSERT_EQ(app.update_log.lines.size(), 3U);
    EXPECT_EQ(app.update_log.lines.back().text, "Updated successfully!");
}

TEST(ConfiguratorApp, WarningLinesKeepTheColourOfTheirFrame) {
    GuiHarness harness;
    ConfiguratorApp app;
    quiet(app);
    MessageChannel channel = make_message_channel();
    app.receiver = std::move(channel.receiver);

    Visuals first = light_visuals();
    first.error_fg_color = Color32::rgb(200, 10, 10);
    Visuals second = dark_visuals();
    second.error_fg_color = Color32::rgb(10, 10, 200);

    // The colour is fixed when a frame drains the warning, not when the line is drawn. Switching
    // visuals later must not recolour earlier lines.
    harness.ctx().set_visuals(first);
    ASSERT_TRUE(channel.sender.send(Warning{"first warning"}).has_value());
    ASSERT_TRUE(channel.sender.send(Note{"a note"}).has_value());
    harness.frame(app);
    harness.ctx().set_visuals(second);
    ASSERT_TRUE(channel.sender.send(Warning{"second warning"}).has_value());
    // The first frame drains the second warning. The second redraws every line under the second
    // visuals, showing that each stored colour persists.
    harness.frames(app, 2);

    ASSERT_EQ(app.update_log.lines.size(), 3U);
    EXPECT_EQ(app.update_log.lines[0].color, first.error_fg_color);
    EXPECT_FALSE(app.update_log.lines[1].color.has_value());
    EXPECT_EQ(app.update_log.lines[2].color, second.error_fg_color);

    // The log draws them so: the earlier warning in its own colour.
    const HarnessDrawn* drawn = harness.find_text("first warning");
    ASSERT_NE(drawn, nullptr) << harness.dump();
    EXPECT_EQ(drawn->item.color, first.error_fg_color);
    const HarnessDrawn* note = harness.find_text("a note");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->item.color.has_value());
}

TEST(ConfiguratorApp, PanelsFillTheWindowAndTheStatusBarNeverCoversTheLog) {
    // The first size matches the harness default display; the others are smaller and larger.
    for (const Vec2 size : {Vec2{420.0F, 480.0F}, Vec2{320.0F, 320.0F}, Vec2{1200.0F, 900.0F}}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        GuiHarness harness({.display_size = size});
        ConfiguratorApp app;
        quiet(app);
        harness.frames(app, 2);
        const HarnessWindow* top = harness.window("top_panel");
        const HarnessWindow* central = harness.window("central_panel");
        const HarnessWindow* bottom = harness.window("bottom_status_panel");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(central, nullptr);
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(top->min, (Vec2{0.0F, 0.0F}));
        EXPECT_FLOAT_EQ(top->max.x, size.x);
        EXPECT_FLOAT_EQ(central->min.y, top->max.y);
        // LE rather than EQ: a gap between central panel and status bar is allowed, an overlap is
        // not.
        EXPECT_LE(central->max.y, bottom->min.y);
        EXPECT_FLOAT_EQ(bottom->max.y, size.y);
        EXPECT_FLOAT_EQ(bottom->max.x, size.x);
        // The central panel's own areas (the log's scroll area) end above the status bar.
        for (const HarnessWindow& window : harness.last().windows) {
            // Child areas of the central panel are named with this prefix.
            if (window.name.starts_with("central_panel/")) {
                EXPECT_LE(window.max.y, bottom->min.y) << window.name;
            }
        }
    }
}

TEST(ConfiguratorApp, FloatingWindowsStayAboveThePanels) {
    GuiHarness harness;
    ConfiguratorApp app;
    quiet(app);
    // Opened before the panels exist, in the very first frame.
    app.show_debugging = true;
    harness.frames(app, 2);
    app.show_about = true;
    harness.frames(app, 2);
    // Clicking into a panel does not raise it.
    harness.click_at(app, {200.0F, 470.0F});
    harness.click_at(app, {30.0F, 200.0F});

    for (const char* floating : {"About", "Debugging"}) {
        for (const char* panel : {"top_panel", "central_panel", "bottom_status_panel"}) {
            // A higher index means the window is drawn later, above the panel.
            EXPECT_GT(display_index(harness, floating), display_index(harness, panel)) << floating << " / " << panel;
        }
    }
}

TEST(ConfiguratorApp, BothWindowsCloseIndependently) {
    GuiHarness harness;
    ConfiguratorApp app;
    quiet(app);
    app.show_about = true;
    app.show_debugging = true;
    harness.frames(app, 2);
    ASSERT_TRUE(harness.window_shown("About"));
    ASSERT_TRUE(harness.window_shown("Debugging"));

    ASSERT_TRUE(harness.close_window(app, "Debugging"));
    EXPECT_FALSE(app.show_debugging);
    EXPECT_TRUE(app.show_about);
    harness.frame(app);
    // One frame after closing, the window is no longer submitted at all.
    EXPECT_FALSE(harness.window_submitted("Debugging"));
    EXPECT_TRUE(harness.window_shown("About"));
}

}  // namespace
}  // namespace tarvok
