#include "hex.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "char_escape.h"

namespace tarvok {

namespace {

constexpr std::uint8_t kNotADigit = 0xFF;

// The value of each byte as a hexadecimal digit, kNotADigit for the rest.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNotADigit);
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}();

HexError first_bad_character(std::span<const std::uint8_t> text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kDigitValues[text[i]] == kNotADigit) {
            return HexError(text[i], i);
        }
    }
    std::abort();  // only called when the text holds a bad character
}

}  // namespace

std::string HexError::message() const {
    return fmt::format("Invalid character {} at position {}", quoted_char(character_), index_);
}

std::string HexError::debug_text() const {
    return fmt::format("InvalidHexCharacter {{ c: {}, index: {} }}", quoted_char(character_), index_);
}

expected<void, HexError> decode_hex(std::span<const std::uint8_t> text, std::span<std::uint8_t> out) {
    if (text.size() != 2 * out.size()) {
        std::abort();
    }
    // Decode everything first and look for the bad character only when one
    // was seen: the common all-valid case runs without a branch per byte.
    std::uint8_t seen = 0;
    const std::uint8_t* in = text.data();
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t high = kDigitValues[in[2 * i]];
        const std::uint8_t low = kDigitValues[in[2 * i + 1]];
        seen |= static_cast<std::uint8_t>(high | low);
        out[i] = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
    }
    if ((seen & 0xF0) != 0) {
        return unexpected(first_bad_character(text));
    }
    return {};
}

expected<void, HexError> decode_hex(std::string_view text, std::span<std::uint8_t> out) {
    return decode_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), out);
}

}  // namespace tarvok
