/*
 * Checks make_window_options field by field for both themes, then that the embedded icon has real
 * content. It also checks the title text, and that a broken PNG ends the process with the expected
 * message.
 */
#include "main/window_options.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "build_info/build_info.h"

namespace tarvok {
namespace {

TEST(WindowOptions, DescribeTheMainWindow) {
    for (const Theme theme : {Theme::Light, Theme::Dark}) {
        const WindowOptions options = make_window_options(theme);
        EXPECT_EQ(options.app_id, "tarvok-configurator");
        ASSERT_TRUE(options.icon.has_value());
        EXPECT_EQ(options.icon->width, 256);
        EXPECT_EQ(options.icon->height, 256);
        EXPECT_EQ(options.icon->rgba.size(), 256U * 256U * 4U);
        EXPECT_EQ(options.inner_size, (Vec2{420.0F, 480.0F}));
        EXPECT_EQ(options.min_inner_size, (Vec2{320.0F, 320.0F}));
        EXPECT_TRUE(options.resizable);
        EXPECT_FALSE(options.maximize_button);
        EXPECT_EQ(options.default_theme, theme);
        EXPECT_FALSE(options.follow_system_theme);  // the Linux build
    }
}

TEST(WindowOptions, IconIsNotBlank) {
    const WindowOptions options = make_window_options(Theme::Light);
    ASSERT_TRUE(options.icon.has_value());
    std::size_t opaque = 0;
    // Starting at index 3 and stepping by 4 visits each pixel's alpha byte; more than a quarter of
    // the 65536 pixels, that is over 16384, must be non-transparent.
    for (std::size_t i = 3; i < options.icon->rgba.size(); i += 4) {
        opaque += options.icon->rgba[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(opaque, 256U * 256U / 4U);
}

TEST(WindowOptions, AppNameIsTheTitleWithTheVersion) {
    EXPECT_EQ(app_name(), "TARvok Configurator - " + std::string(VERSION_TEXT));
}

TEST(WindowOptionsDeathTest, IconThatDoesNotDecodeEndsTheProgram) {
    // The eight bytes begin like a PNG signature but do not complete it, so decoding fails.
    const std::vector<std::uint8_t> not_png = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_DEATH(decode_window_icon(not_png), "^Parsing app icon: .+");
}

}  // namespace
}  // namespace tarvok
