/*
 * Checks parse_hex_color on colours written in upper, lower and mixed case, and on a list of
 * malformed texts, each of which must fail with a non-empty message.
 */
#include "theme/hex_color.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

TEST(HexColor, ParsesSixDigitsInEitherCaseAsOpaqueColour) {
    struct Case {
        std::string_view text;
        Color32 expected;
    };
    const Case cases[] = {
        {"#E2232C", Color32{226, 35, 44, 255}},
        {"#e2232c", Color32{226, 35, 44, 255}},
        {"#000000", Color32{0, 0, 0, 255}},
        {"#FFFFFF", Color32{255, 255, 255, 255}},
        {"#0aF09b", Color32{10, 240, 155, 255}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_hex_color(c.text);
        // ASSERT ends this test before *parsed is read from a failed result.
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error().message();
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(HexColor, RejectsEverythingButHashAndSixDigits) {
    // Whitespace at either end, a doubled '#', signs, a 0x prefix and the three-digit shorthand
    // all fail the length check or a digit check.
    const std::string_view bad[] = {
        "",          "#",         "E2232C",   "#E2232",    "#E2232C0", "#E2232C\n", " #E2232C",
        "#G2232C",   "#E2232G",   "#E2 32C",  "##E2232",   "#E2232C ", "#-12345",   "#+12345",
        "#E2232C2C", "#FFF",      "#0x1234",  "x#E2232C",
    };
    for (const auto text : bad) {
        const auto parsed = parse_hex_color(text);
        EXPECT_FALSE(parsed.has_value()) << '"' << text << '"';
        // Only a failed result has an error to read.
        if (!parsed) {
            EXPECT_FALSE(parsed.error().message().empty());
        }
    }
}

}  // namespace
}  // namespace tarvok
