#include "update/port_name.h"

#include <gtest/gtest.h>

namespace tarvok {
namespace {

struct NameCase {
    std::string bytes;
    std::string quoted;
    std::string text;  // the name the port is opened by
};

TEST(PortName, QuotedAndLossyForms) {
    const NameCase cases[] = {
        {"/dev/ttyUSB0", "\"/dev/ttyUSB0\"", "/dev/ttyUSB0"},
        {"", "\"\"", ""},
        {"/dev/a\"b\\c", "\"/dev/a\\\"b\\\\c\"", "/dev/a\"b\\c"},
        {"/dev/it's", "\"/dev/it's\"", "/dev/it's"},
        {std::string("a\0b", 3), "\"a\\0b\"", std::string("a\0b", 3)},
        {"t\tn\nr\r", "\"t\\tn\\nr\\r\"", "t\tn\nr\r"},
        {"esc\x1b del\x7f", "\"esc\\u{1b} del\\u{7f}\"", "esc\x1b del\x7f"},
        {"c1 \xc2\x85 nbsp \xc2\xa0 shy \xc2\xad", "\"c1 \\u{85} nbsp \\u{a0} shy \\u{ad}\"",
         "c1 \xc2\x85 nbsp \xc2\xa0 shy \xc2\xad"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c\"",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c"},
        {"zw\xe2\x80\x8bj", "\"zw\\u{200b}j\"", "zw\xe2\x80\x8bj"},
        // Bytes that are not valid UTF-8: each one \xNN in the quoted form,
        // one U+FFFD per broken sequence in the text.
        {"/dev/tty\xff", "\"/dev/tty\\xFF\"", "/dev/tty\xef\xbf\xbd"},
        {"a\x80\x80z", "\"a\\x80\\x80z\"", "a\xef\xbf\xbd\xef\xbf\xbdz"},
        {"a\xe2\x82z", "\"a\\xE2\\x82z\"", "a\xef\xbf\xbdz"},        // cut-off three-byte sequence
        {"a\xf0\x9f\x94", "\"a\\xF0\\x9F\\x94\"", "a\xef\xbf\xbd"},  // cut off at the end
        {"\xc0\xaf", "\"\\xC0\\xAF\"", "\xef\xbf\xbd\xef\xbf\xbd"},  // overlong lead byte
        {"\xed\xa0\x80", "\"\\xED\\xA0\\x80\"", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
        {"\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\"",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                             // above U+10FFFF
        {"\xe0\x80\x80", "\"\\xE0\\x80\\x80\"", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // overlong
    };
    for (const NameCase& c : cases) {
        const std::filesystem::path port(c.bytes);
        EXPECT_EQ(quoted_port_name(port), c.quoted) << c.quoted;
        EXPECT_EQ(port_name_text(port), c.text) << c.quoted;
    }
}

}  // namespace
}  // namespace tarvok
