/*
 * Checks draw_status_bar over GuiHarness frames. Each frame shows the current status from shared
 * state in the body style, with no colour of its own and unwrapped on one line. The spinner, and
 * the repaint requests that come with it, appear only while a BlockingWorker keeps the app busy.
 * set_status writes through write_shared, so the next frame reads the new text just as it would
 * read a worker's update.
 */
#include "app/status_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "app/configurator_app.h"
#include "blocking_worker.h"
#include "gui_harness.h"
#include "imgui.h"

namespace tarvok {
namespace {

class StatusBarTest : public ::testing::Test {
protected:
    // Quit does nothing here, so no frame can end the test process.
    void SetUp() override { app.quit_process = [](int) {}; }

    void set_status(std::string text) { write_shared(app.shared)->status = std::move(text); }

    GuiHarness harness;
    ConfiguratorApp app;
};

TEST_F(StatusBarTest, ShowsTheStatusTextOfEachFrame) {
    set_status("Found 1 applicable serial device (3 total)");
    harness.frame(app);
    EXPECT_TRUE(harness.text_shown("Found 1 applicable serial device (3 total)", "bottom_status_panel"))
        << harness.dump();

    set_status("Updating...");
    harness.frame(app);
    EXPECT_TRUE(harness.text_shown("Updating...", "bottom_status_panel"));
    // The text is read again each frame, so the old status has disappeared.
    EXPECT_FALSE(harness.text_shown("Found 1 applicable serial device (3 total)"));
    const HarnessDrawn* status = harness.find_text("Updating...", "bottom_status_panel");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->item.color.has_value()) << "no colour of its own";
    EXPECT_EQ(status->item.style, TextStyle::Body);
}

TEST_F(StatusBarTest, LongStatusStaysOnOneLine) {
    const std::string longer(300, 'x');
    set_status(longer);
    harness.frame(app);
    const HarnessDrawn* status = harness.find_text(longer, "bottom_status_panel");
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->item.wrapped);
    // 300 characters run past the window's right edge; the text is neither wrapped nor broken onto
    // a second line.
    EXPECT_GT(status->item.max.x, 420.0F) << "runs past the window's edge, where it is cut off";
    EXPECT_LE(status->item.max.y - status->item.min.y, harness.ctx().text_size(TextStyle::Body) + 1.0F);
}

TEST_F(StatusBarTest, SpinnerOnlyWhileBusy) {
    set_status("Searching for serial devices...");
    harness.frame(app);
    EXPECT_EQ(harness.find_drawn(DrawnKind::Spinner), nullptr);
    EXPECT_FALSE(harness.repaint_requested()) << "an idle frame asks for no other frame";

    BlockingWorker worker(app);
    // Each of the three busy frames draws the spinner again and asks for another frame.
    for (int i = 0; i < 3; ++i) {
        harness.frame(app);
        const HarnessDrawn* spinner = harness.find_drawn(DrawnKind::Spinner, "bottom_status_panel");
        ASSERT_NE(spinner, nullptr) << harness.dump();
        EXPECT_TRUE(harness.repaint_requested()) << "the spinner keeps the frames coming";
        // Three quarters of the interaction height of 18 points.
        EXPECT_FLOAT_EQ(spinner->item.max.x - spinner->item.min.x, 13.5F);
        EXPECT_FLOAT_EQ(spinner->item.max.y - spinner->item.min.y, 13.5F);
        const HarnessDrawn* status = harness.find_text("Searching for serial devices...", "bottom_status_panel");
        ASSERT_NE(status, nullptr);
        EXPECT_LT(spinner->item.max.x, status->item.min.x) << "the spinner stands left of the text";
        // Both centred on the same row.
        EXPECT_NEAR((spinner->item.min.y + spinner->item.max.y) * 0.5F,
                    (status->item.min.y + status->item.max.y) * 0.5F, 1.0F);
    }

    worker.release();
    ASSERT_TRUE(wait_until_idle(app));
    // One frame after the worker finishes, the spinner is gone and repaint requests stop.
    harness.frame(app);
    EXPECT_EQ(harness.find_drawn(DrawnKind::Spinner), nullptr);
    EXPECT_FALSE(harness.repaint_requested());
}

TEST_F(StatusBarTest, SpinnerSideIsThreeQuartersOfTheInteractionHeight) {
    EXPECT_FLOAT_EQ(status_spinner_side(18.0F), 13.5F);
}

}  // namespace
}  // namespace tarvok
