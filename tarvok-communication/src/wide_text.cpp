/*
 * Converts UTF-16 code units to UTF-8 text in two ways: a strict form yields nothing on an
 * unpaired surrogate, and a lossy form puts a replacement character in its place. Both public
 * functions share one converter, which joins surrogate pairs into one code point and hands each
 * code point to the UTF-8 encoder.
 */
#include "tarvok/link/wide_text.h"

#include <cstdint>

namespace tarvok {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800U && unit <= 0xDBFFU; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00U && unit <= 0xDFFFU; }

// Writes 1 to 4 bytes depending on the code point's size; for example, 0xE9 gives 0xC3 (0xC0 | 3)
// then 0xA9 (0x80 | 0x29).
void append_utf8(std::string& text, std::uint32_t code) {
    if (code < 0x80U) {
        text += static_cast<char>(code);
    } else if (code < 0x800U) {
        text += static_cast<char>(0xC0U | (code >> 6U));
        text += static_cast<char>(0x80U | (code & 0x3FU));
    } else if (code < 0x10000U) {
        text += static_cast<char>(0xE0U | (code >> 12U));
        text += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        text += static_cast<char>(0x80U | (code & 0x3FU));
    } else {
        text += static_cast<char>(0xF0U | (code >> 18U));
        text += static_cast<char>(0x80U | ((code >> 12U) & 0x3FU));
        text += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        text += static_cast<char>(0x80U | (code & 0x3FU));
    }
}

// The UTF-8 form of `units`; an unpaired surrogate becomes U+FFFD when
// `lossy`, else ends the conversion with nothing.
std::optional<std::string> convert(std::u16string_view units, bool lossy) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (is_high_surrogate(code) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            // For example, the units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000U + ((code - 0xD800U) << 10U) + (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00U);
            ++i;
        } else if (is_high_surrogate(code) || is_low_surrogate(code)) {
            if (!lossy) {
                return std::nullopt;
            }
            text += REPLACEMENT_CHARACTER;
            continue;
        }
        append_utf8(text, code);
    }
    return text;
}

}  // namespace

std::optional<std::string> utf16_to_utf8(std::u16string_view units) { return convert(units, false); }

// The dereference holds because the lossy converter never returns nothing.
std::string lossy_utf16_to_utf8(std::u16string_view units) { return *convert(units, true); }

}  // namespace tarvok
