/*
 * Decodes UTF-8 one step at a time and builds the check and the lossy conversion on that single
 * step. next_utf8_step picks the sequence length from the lead byte, narrows the allowed second
 * byte for the leads where overlong forms, surrogates or values above U+10FFFF would begin, and
 * stops at the first byte that does not fit, so an ill-formed part never takes a byte that could
 * start the next character.
 */
#include "text/utf8.h"

#include <cstdint>

namespace tarvok {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

bool in_range(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

}  // namespace

Utf8Step next_utf8_step(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return {1, true, lead};
    }
    std::size_t needed = 0;
    // Every continuation byte lies in 0x80..0xBF; only the second one's range narrows, for four of
    // the leads.
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    char32_t value = 0;
    // Leads 0xC0 and 0xC1 could only encode overlong two-byte forms, so two-byte leads start at
    // 0xC2.
    if (in_range(lead, 0xC2, 0xDF)) {
        needed = 1;
        value = lead & 0x1F;
    } else if (in_range(lead, 0xE0, 0xEF)) {
        needed = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            second_low = 0xA0;  // no overlong forms
        } else if (lead == 0xED) {
            second_high = 0x9F;  // no surrogates
        }
    } else if (in_range(lead, 0xF0, 0xF4)) {
        needed = 3;
        value = lead & 0x07;
        if (lead == 0xF0) {
            second_low = 0x90;  // no overlong forms
        } else if (lead == 0xF4) {
            second_high = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        return {1, false, 0};  // a continuation byte, or a lead of an overlong or too large form
    }
    for (std::size_t i = 1; i <= needed; ++i) {
        // A missing or out-of-range byte ends the ill-formed part before it: for E2 98 78 the step
        // takes 2 bytes and 0x78 is read next.
        const bool fits = at + i < bytes.size() && (i == 1 ? in_range(byte(i), second_low, second_high)
                                                           : in_range(byte(i), 0x80, 0xBF));
        if (!fits) {
            return {i, false, 0};
        }
        // Each continuation adds six bits: C3 A4 gives (0x03 << 6) | 0x24 = 0xE4.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return {needed + 1, true, value};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = next_utf8_step(text, at);
        if (!step.valid) {
            return false;
        }
        at += step.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Step step = next_utf8_step(bytes, at);
        if (step.valid) {
            text.append(bytes.substr(at, step.length));
        } else {
            // One U+FFFD per ill-formed step, however many bytes the step took.
            text += REPLACEMENT_CHARACTER;
        }
        at += step.length;
    }
    return text;
}

}  // namespace tarvok
