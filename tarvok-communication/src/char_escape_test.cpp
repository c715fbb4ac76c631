/*
 * Checks escape_char and quoted_char against a table of chosen bytes. It then runs all 256 byte
 * values to confirm that each one falls under exactly one rule: itself, a named escape or a
 * hexadecimal escape.
 */
#include "char_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvok {
namespace {

struct EscapeCase {
    int byte;
    std::string shown;
};

class EscapeChar : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeChar, ShowsTheByteAsTheCharacterOfItsCode) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(escape_char(static_cast<std::uint8_t>(c.byte)), c.shown);
    // quoted_char must give the same text with a single quote on each side.
    EXPECT_EQ(quoted_char(static_cast<std::uint8_t>(c.byte)), "'" + c.shown + "'");
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeChar,
    testing::Values(
        // Named escapes.
        EscapeCase{0x00, "\\0"}, EscapeCase{0x09, "\\t"}, EscapeCase{0x0A, "\\n"}, EscapeCase{0x0D, "\\r"},
        EscapeCase{'\'', "\\'"}, EscapeCase{'\\', "\\\\"},
        // Printable ASCII as itself; the double quote is not escaped.
        EscapeCase{0x20, " "}, EscapeCase{'"', "\""}, EscapeCase{'g', "g"}, EscapeCase{'Z', "Z"},
        EscapeCase{'~', "~"},
        // Other control codes, DEL, the C1 range, NBSP and the soft hyphen as \u{..}.
        EscapeCase{0x01, "\\u{1}"}, EscapeCase{0x08, "\\u{8}"}, EscapeCase{0x0B, "\\u{b}"},
        EscapeCase{0x0C, "\\u{c}"}, EscapeCase{0x1B, "\\u{1b}"}, EscapeCase{0x1F, "\\u{1f}"},
        EscapeCase{0x7F, "\\u{7f}"}, EscapeCase{0x80, "\\u{80}"}, EscapeCase{0x9F, "\\u{9f}"},
        EscapeCase{0xA0, "\\u{a0}"}, EscapeCase{0xAD, "\\u{ad}"},
        // Latin-1 letters and signs, in UTF-8.
        EscapeCase{0xA1, "\xc2\xa1"}, EscapeCase{0xAC, "\xc2\xac"}, EscapeCase{0xAE, "\xc2\xae"},
        EscapeCase{0xBB, "\xc2\xbb"}, EscapeCase{0xBF, "\xc2\xbf"}, EscapeCase{0xC0, "\xc3\x80"},
        EscapeCase{0xD7, "\xc3\x97"}, EscapeCase{0xEF, "\xc3\xaf"}, EscapeCase{0xFF, "\xc3\xbf"}));

TEST(EscapeChar, EveryCodeFallsIntoExactlyOneRule) {
    for (int b = 0; b < 256; ++b) {
        const std::string shown = escape_char(static_cast<std::uint8_t>(b));
        // The quote and the backslash are printable but are left out here, because their named
        // escape takes priority over showing them as themselves.
        const bool itself = (b >= 0x20 && b <= 0x7E && b != '\'' && b != '\\') || (b >= 0xA1 && b != 0xAD);
        const bool named = b == 0 || b == '\t' || b == '\n' || b == '\r' || b == '\'' || b == '\\';
        if (itself) {
            // Below 0x80 a character is one byte; from 0xA1 up it takes two bytes in UTF-8.
            EXPECT_EQ(shown.size(), b < 0x80 ? 1u : 2u) << b;
        } else if (named) {
            EXPECT_EQ(shown.size(), 2u) << b;
            EXPECT_EQ(shown[0], '\\') << b;
        } else {
            EXPECT_TRUE(shown.starts_with("\\u{") && shown.ends_with("}")) << b;
            EXPECT_EQ(std::stoi(shown.substr(3, shown.size() - 4), nullptr, 16), b);
        }
    }
}

}  // namespace
}  // namespace tarvok
