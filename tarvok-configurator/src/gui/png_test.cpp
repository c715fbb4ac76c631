/*
 * Tests decode_png on the embedded images, the app icon, a small grayscale image held inline, and
 * inputs that must fail. Each success case checks the width, the height and that the buffer holds
 * four bytes per pixel. The failure cases check that an error with a non-empty message comes back,
 * and that cut-off real images fail rather than crash.
 */
#include "gui/png.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "gui/resources.h"

namespace tarvok {
namespace {

// A 2 x 1 grayscale PNG (8 bits per pixel): a white and a black pixel.
constexpr std::array<std::uint8_t, 68> GRAY_2X1 = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xd1, 0x49, 0x20, 0x56, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0x00, 0x00, 0x02, 0x01, 0x01,
    0x00, 0xaa, 0xc2, 0x85, 0x36, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

TEST(DecodePng, EmbeddedImagesDecodeToTheirSizes) {
    struct Case {
        std::string_view uri;
        int width;
        int height;
    };
    const std::array<Case, 3> cases{{
        {DEVICE_IMAGE_URI, 1465, 465},
        {LOGO_BLACK_IMAGE_URI, 287, 32},
        {LOGO_WHITE_IMAGE_URI, 287, 32},
    }};
    for (const Case& c : cases) {
        // The loop shares one set of assertions across the three images, so each failure is tagged
        // with the URI it came from.
        SCOPED_TRACE(c.uri);
        const auto png = embedded_image(c.uri);
        ASSERT_TRUE(png.has_value());
        const auto image = decode_png(*png);
        ASSERT_TRUE(image.has_value()) << image.error().message();
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        // Widened to size_t before multiplying so the product cannot overflow int; for the device
        // image 1465 × 465 × 4 = 2,724,900 bytes.
        EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    }
}

TEST(DecodePng, AppIconIs256SquareWithTransparentCorners) {
    const auto icon = decode_png(app_icon_png());
    ASSERT_TRUE(icon.has_value()) << icon.error().message();
    EXPECT_EQ(icon->width, 256);
    EXPECT_EQ(icon->height, 256);
    // A rounded square: the corner pixel is transparent, the centre opaque.
    EXPECT_EQ(icon->rgba[3], 0);
    // Byte offset of pixel (128, 128): (128 × 256 + 128) × 4 = 131,584; adding 3 reaches its alpha
    // byte.
    const std::size_t centre = (128U * 256U + 128U) * 4U;
    EXPECT_EQ(icon->rgba[centre + 3], 255);
}

TEST(DecodePng, OtherChannelLayoutsBecomeRgba) {
    const auto image = decode_png(GRAY_2X1);
    ASSERT_TRUE(image.has_value()) << image.error().message();
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    // Gray without alpha expands to equal red, green and blue plus full alpha, so white becomes
    // 255,255,255,255 and black 0,0,0,255.
    const std::vector<std::uint8_t> expected{255, 255, 255, 255, 0, 0, 0, 255};
    EXPECT_EQ(image->rgba, expected);
}

TEST(DecodePng, RejectsDataThatIsNoPng) {
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    // A JPEG start: a format the decoder must not take for a PNG.
    const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    // Prefixes of the valid image: its first 8 bytes, and 45 of its 68 bytes.
    const std::vector<std::uint8_t> signature_only(GRAY_2X1.begin(), GRAY_2X1.begin() + 8);
    const std::vector<std::uint8_t> cut_in_data(GRAY_2X1.begin(), GRAY_2X1.begin() + 45);
    std::vector<std::uint8_t> bad_header(GRAY_2X1.begin(), GRAY_2X1.end());
    bad_header[12] = 'X';  // "IHDR" becomes "XHDR"
    const std::vector<std::uint8_t>* cases[] = {&empty,          &text,        &jpeg,
                                                &signature_only, &cut_in_data, &bad_header};
    for (const auto* data : cases) {
        const auto image = decode_png(*data);
        // The input's size tells which case in the loop failed.
        ASSERT_FALSE(image.has_value()) << "decoded " << data->size() << " bytes";
        EXPECT_FALSE(image.error().message().empty());
    }
}

TEST(DecodePng, CutOffEmbeddedImageFailsWithoutCrashing) {
    const auto png = embedded_image(DEVICE_IMAGE_URI);
    ASSERT_TRUE(png.has_value());
    // Three prefix lengths of the device image: 33 bytes, half of it, and all but the last 13;
    // first(keep) takes a view without copying.
    for (const std::size_t keep : {std::size_t{33}, png->size() / 2, png->size() - 13}) {
        const auto image = decode_png(png->first(keep));
        EXPECT_FALSE(image.has_value()) << keep;
    }
}

}  // namespace
}  // namespace tarvok
