#include "char_escape.h"

#include <fmt/format.h>

namespace tarvok {

namespace {

// The UTF-8 form of a code point below 0x100.
std::string latin1_to_utf8(std::uint8_t byte) {
    if (byte < 0x80) {
        return std::string(1, static_cast<char>(byte));
    }
    std::string text;
    // This is the two-byte UTF-8 form; for example, 0xEF gives 0xC0|3 = 0xC3 and 0x80|0x2F = 0xAF.
    text += static_cast<char>(0xC0 | (byte >> 6));
    text += static_cast<char>(0x80 | (byte & 0x3F));
    return text;
}

bool shown_as_itself(std::uint8_t byte) {
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte != 0xAD);
}

}  // namespace

std::string escape_char(std::uint8_t byte) {
    // Named escapes are checked first, so the quote and the backslash still come out escaped even
    // though they are printable.
    switch (byte) {
        case '\0': return "\\0";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\'': return "\\'";
        case '\\': return "\\\\";
        default: break;
    }
    if (shown_as_itself(byte)) {
        return latin1_to_utf8(byte);
    }
    return fmt::format("\\u{{{:x}}}", byte);
}

std::string quoted_char(std::uint8_t byte) {
    std::string text(1, '\'');
    text += escape_char(byte);
    text += '\'';
    return text;
}

}  // namespace tarvok
