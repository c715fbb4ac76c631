/*
 * Tests how UpdateLog applies each message kind, how an empty progress update clears the bar, that
 * each warning keeps the colour passed with it, and that reset empties everything.
 */
#include "shared/update_log.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

// Two distinct colours, so a warning line shows which apply call supplied its colour.
constexpr Color32 ORANGE = Color32::rgb(255, 100, 0);
constexpr Color32 RED = Color32::rgb(226, 35, 44);

TEST(UpdateLog, AppliesMessagesInOrder) {
    UpdateLog log;
    log.apply(Note{"Update seems valid."}, ORANGE);
    log.apply(Warning{"Didn't see any activity!"}, ORANGE);
    log.apply(ProgressUpdate{Progress{0.25F, "Transferred 25%"}}, ORANGE);
    ASSERT_EQ(log.lines.size(), 2U);
    EXPECT_EQ(log.lines[0], (LogLine{"Update seems valid.", std::nullopt}));
    EXPECT_EQ(log.lines[1], (LogLine{"Didn't see any activity!", ORANGE}));
    EXPECT_EQ(log.progress, (Progress{0.25F, "Transferred 25%"}));
}

// Progress updates replace the bar without adding lines: clearing it and then setting 0 leaves a
// bar at 0 and no log lines.
TEST(UpdateLog, ProgressWithoutPayloadRemovesTheBarAndALaterOneShowsItAgain) {
    UpdateLog log;
    log.apply(ProgressUpdate{Progress{0.5F, "Transferred 50%"}}, ORANGE);
    log.apply(ProgressUpdate{std::nullopt}, ORANGE);
    EXPECT_EQ(log.progress, std::nullopt);
    log.apply(ProgressUpdate{Progress{0.0F, "Transferred 0%"}}, ORANGE);
    EXPECT_EQ(log.progress, (Progress{0.0F, "Transferred 0%"}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(UpdateLog, WarningKeepsTheColourItWasAppliedWith) {
    UpdateLog log;
    log.apply(Warning{"first"}, ORANGE);
    log.apply(Warning{"second"}, RED);  // the style changed in between
    EXPECT_EQ(log.lines[0].color, ORANGE);
    EXPECT_EQ(log.lines[1].color, RED);
}

TEST(UpdateLog, ResetEmptiesLinesAndProgress) {
    UpdateLog log;
    log.apply(Note{"a"}, ORANGE);
    log.apply(ProgressUpdate{Progress{1.0F, "x"}}, ORANGE);
    log.reset();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(log.progress, std::nullopt);
}

}  // namespace
}  // namespace tarvok
