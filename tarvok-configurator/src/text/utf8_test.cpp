#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvok {
namespace {

TEST(Utf8Check, AcceptsWellFormedAndRejectsMalformedText) {
    struct Case {
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"/dev/ttyUSB0", true},
        {"Ger\xC3\xA4t \xE2\x82\xAC \xF0\x9F\x94\x8C", true},  // two-, three- and four-byte forms
        {"\xFF", false},
        {"abc\x80", false},           // continuation byte without a lead
        {"\xC3", false},              // cut-off sequence
        {"\xE2\x82", false},          // cut-off sequence
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong '/'
        {"\xED\xA0\x80", false},      // surrogate U+D800
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xC3\x28", false},          // lead followed by a non-continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
        // The lossy form leaves exactly the well-formed texts as they are.
        EXPECT_EQ(lossy_utf8(c.text) == c.text, c.valid) << testing::PrintToString(c.text);
    }
}

TEST(LossyUtf8, EachMaximalIllFormedPartBecomesOneReplacement) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"\xF0\x9F\x8C\x99 moon", "\xF0\x9F\x8C\x99 moon"},
        {"\xFF", r},
        {"a\x80z", "a" + r + "z"},
        {"\xC3", r},                                // cut off at the end
        {"\xE2\x98", r},                            // a cut-off three-byte sequence is one part
        {"\xE2\x98x", r + "x"},
        {"\xC0\xAF", r + r},                        // overlong lead bytes are never valid
        {"\xE0\x80\xAF", r + r + r},                // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},                // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},        // above U+10FFFF
        {"\xF0\x9F\x8C", r},
        {"\xF0\x9F\x8Cz\x80", r + "z" + r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(lossy_utf8(c.bytes), c.text);
    }
}

TEST(Utf8Step, DecodesTheCodePointOfEachForm) {
    struct Case {
        std::string bytes;
        char32_t code_point;
    };
    const std::vector<Case> cases = {
        {"A", U'A'},
        {"\xC3\xA4", U'\u00E4'},
        {"\xE2\x82\xAC", U'\u20AC'},
        {"\xF0\x9F\x94\x8C", U'\U0001F50C'},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const Utf8Step step = next_utf8_step(c.bytes, 0);
        EXPECT_TRUE(step.valid);
        EXPECT_EQ(step.length, c.bytes.size());
        EXPECT_EQ(step.code_point, c.code_point);
    }
}

}  // namespace
}  // namespace tarvok
