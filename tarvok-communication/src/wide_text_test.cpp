#include "tarvok/link/wide_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarvok {
namespace {

struct WideCase {
    std::u16string_view units;
    std::optional<std::string_view> utf8;  // nothing: not Unicode text
    std::string_view lossy;
};

// One to four UTF-8 bytes, a pair at the end, and unpaired surrogates at
// the start, in the middle, at the end and in the wrong order.
const WideCase WIDE_CASES[] = {
    {u"", "", ""},
    {u"COM3", "COM3", "COM3"},
    {u"\u00E9\u07FF\u0800\uFFFF", "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
     "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
    {u"a\U0001F319", "a\xF0\x9F\x8C\x99", "a\xF0\x9F\x8C\x99"},
    {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {std::u16string_view(u"\xD83Cx", 2), std::nullopt, "\xEF\xBF\xBDx"},
    {std::u16string_view(u"a\xDF19" u"b", 3), std::nullopt, "a\xEF\xBF\xBD" "b"},
    {std::u16string_view(u"a\xD83C", 2), std::nullopt, "a\xEF\xBF\xBD"},
    {std::u16string_view(u"\xDF19\xD83C", 2), std::nullopt, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {std::u16string_view(u"\xD83C\xD83C\xDF19", 3), std::nullopt, "\xEF\xBF\xBD\xF0\x9F\x8C\x99"},
};

TEST(WideText, Utf16AsUtf8StrictAndLossy) {
    for (const WideCase& c : WIDE_CASES) {
        const std::u16string units(c.units);
        SCOPED_TRACE(testing::PrintToString(c.lossy));
        EXPECT_EQ(utf16_to_utf8(units), c.utf8 ? std::optional<std::string>(*c.utf8) : std::nullopt);
        EXPECT_EQ(lossy_utf16_to_utf8(units), c.lossy);
    }
}

}  // namespace
}  // namespace tarvok
