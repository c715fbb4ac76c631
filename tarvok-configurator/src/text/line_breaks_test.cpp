/*
 * Checks break_lines and text_width against a table in which bytes that are not UTF-8 are measured
 * as the fallback width. The table-driven test compares each result's line texts with the expected
 * ones and checks that every line's reported width is text_width of its own text; the second test
 * varies the table, the fallback and the scale.
 */
#include "text/line_breaks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tarvok {
namespace {

// Every ASCII character is 1 wide, every other one 2.
const std::array<float, 128> ASCII_ADVANCES = [] {
    std::array<float, 128> advances{};
    advances.fill(1.0F);
    return advances;
}();
// The fallback of 2 covers U+FFFD too, so each byte that is not UTF-8 is 2 wide, as is each
// two-byte character in the cases; scale 1 leaves advances as they are.
const GlyphWidths WIDTHS{ASCII_ADVANCES, 2.0F, 1.0F};

// Copies each view into a string so a whole result compares with the cases' expected strings.
std::vector<std::string> texts(const std::vector<BrokenLine>& lines) {
    std::vector<std::string> result;
    for (const BrokenLine& line : lines) {
        result.emplace_back(line.text);
    }
    return result;
}

TEST(BreakLines, AtSpacesAndInsideAWordOnlyWhenItIsWiderThanTheLine) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // E.g. "a verylongword b" at 5: "a" fits; "verylongword" (12) cannot join it, so it starts a
    // line alone and is cut into "veryl" and "ongwo"; the rest "rd" (2) plus " b" (2) makes "rd b"
    // at 4. With two-byte characters 2 wide, width 5 holds two of them and the third starts a new
    // line whole.
    const std::vector<Case> cases = {
        {"fits", "aaa bbb", 7.0F, {"aaa bbb"}},
        {"at a space", "aaa bbb ccc", 7.0F, {"aaa bbb", "ccc"}},
        {"each word alone", "aaa bbb ccc", 4.0F, {"aaa", "bbb", "ccc"}},
        {"never after a full stop", "starting update...", 16.0F, {"starting", "update..."}},
        {"never after commas or other marks", "ab,cd;ef!gh?ij\"k", 10.0F, {"ab,cd;ef!g", "h?ij\"k"}},
        {"punctuation stays with its word", "ab, cd. ef", 4.0F, {"ab,", "cd.", "ef"}},
        {"spaces at a break are dropped", "a   b", 3.0F, {"a", "b"}},
        {"spaces between words kept", "a   b", 5.0F, {"a   b"}},
        {"spaces at the end are dropped", "abc   ", 4.0F, {"abc"}},
        {"spaces at the end of a broken line", "abc   def  ", 4.0F, {"abc", "def"}},
        {"a word wider than the line starts a line", "a verylongword b", 5.0F, {"a", "veryl", "ongwo", "rd b"}},
        {"a word wider than the line at the start", "abcdefgh ij", 3.0F, {"abc", "def", "gh", "ij"}},
        {"indentation stays", "    flush failed", 100.0F, {"    flush failed"}},
        {"indentation on the first line only", "    flush failed", 12.0F, {"    flush", "failed"}},
        {"indentation counts with the first word", "    abcdef", 8.0F, {"    abcd", "ef"}},
        {"only spaces", "   ", 10.0F, {""}},
        {"empty", "", 10.0F, {""}},
        {"line breaks", "a\nb", 10.0F, {"a", "b"}},
        {"empty lines", "\na\n\n", 10.0F, {"", "a", "", ""}},
        {"a report of several lines",
         "Error: Writing frame data\n\nCaused by:\n    flush failed",
         12.0F,
         {"Error:", "Writing", "frame data", "", "Caused by:", "    flush", "failed"}},
        {"two-byte characters whole", "\xC3\xA9\xC3\xA9\xC3\xA9", 5.0F, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"a character wider than the line alone", "\xC3\xA9\xC3\xA9 a", 1.0F, {"\xC3\xA9", "\xC3\xA9", "a"}},
        {"three- and four-byte characters whole", "\xE2\x98\x80\xF0\x9F\x8C\x99x", 3.0F,
         {"\xE2\x98\x80", "\xF0\x9F\x8C\x99x"}},
        {"words of other characters", "Ger\xC3\xA4t \xE2\x82\xAC", 6.0F, {"Ger\xC3\xA4t", "\xE2\x82\xAC"}},
        {"bytes that are not text, one by one", "\xFF\xFE\xFD", 4.0F, {"\xFF\xFE", "\xFD"}},
        {"no width: a character per line", "ab cd", 0.0F, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        // Names the failing case in each failure message of this iteration.
        SCOPED_TRACE(c.name);
        const std::vector<BrokenLine> lines = break_lines(c.text, c.width, WIDTHS);
        EXPECT_EQ(texts(lines), c.lines);
        for (const BrokenLine& line : lines) {
            // A line's width must be the sum of its own characters, so dropped spaces must never
            // be counted in it.
            EXPECT_FLOAT_EQ(line.width, text_width(line.text, WIDTHS)) << line.text;
        }
    }
}

TEST(BreakLines, WidthsComeFromTheTableTheFallbackAndTheScale) {
    std::array<float, 128> advances{};
    advances.fill(1.0F);
    advances['W'] = 3.0F;
    const GlyphWidths widths{advances, 5.0F, 2.0F};
    // The two-byte character lies beyond the 128-entry table and takes the fallback 5; scale 2
    // multiplies every advance, the space's included.
    EXPECT_FLOAT_EQ(text_width("aW \xC3\xA9", widths), (1.0F + 3.0F + 1.0F + 5.0F) * 2.0F);
    EXPECT_FLOAT_EQ(text_width("", widths), 0.0F);
    // "aW" is 8 wide at this scale: it fits 8, not 7.9.
    EXPECT_EQ(texts(break_lines("aW aW", 8.0F, widths)), (std::vector<std::string>{"aW", "aW"}));
    // At 7.9 "aW" (2 + 6) is too wide alone, so it is cut into "a" and "W"; "W" then fits by
    // itself, but the space and the next "aW" do not, and the second word is cut the same way.
    EXPECT_EQ(texts(break_lines("aW aW", 7.9F, widths)), (std::vector<std::string>{"a", "W", "a", "W"}));
}

}  // namespace
}  // namespace tarvok
