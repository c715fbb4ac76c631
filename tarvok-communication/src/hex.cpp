#include "tarvok/link/hex.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "char_escape.h"

namespace tarvok {

namespace {

constexpr std::uint8_t NOT_A_DIGIT = 0xFF;

// The value of each byte as a hexadecimal digit, NOT_A_DIGIT for the rest.
constexpr std::array<std::uint8_t, 256> DIGIT_VALUES = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(NOT_A_DIGIT);
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}();

// The first byte of `text` from `from` on that is not a digit. Only called
// when there is one.
HexError first_bad_character(std::span<const std::uint8_t> text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (DIGIT_VALUES[text[i]] == NOT_A_DIGIT) {
            return HexError(text[i], i);
        }
    }
    std::abort();
}

// Decodes the 2 * count digits at `in` into `out` by table; false when one
// of them is not a digit. All-valid text runs without a branch per byte.
bool decode_by_table(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    std::uint8_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t high = DIGIT_VALUES[in[2 * i]];
        const std::uint8_t low = DIGIT_VALUES[in[2 * i + 1]];
        seen |= static_cast<std::uint8_t>(high | low);
        out[i] = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
    }
    return (seen & 0xF0) == 0;
}

#if defined(__SSE2__)
// Decodes 16 digits into 8 bytes at once; false when one of them is not a
// digit. Bytes from 0x80 up are negative in the signed compares and so fail
// both range tests.
bool decode_16_digits(const std::uint8_t* in, std::uint8_t* out) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i is_digit = _mm_and_si128(_mm_cmpgt_epi8(text, _mm_set1_epi8('0' - 1)),
                                           _mm_cmplt_epi8(text, _mm_set1_epi8('9' + 1)));
    const __m128i lower = _mm_or_si128(text, _mm_set1_epi8(0x20));
    const __m128i is_letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                            _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) != 0xFFFF) {
        return false;
    }
    const __m128i digit_value = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i letter_value = _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10));
    const __m128i value =
        _mm_or_si128(_mm_and_si128(is_digit, digit_value), _mm_andnot_si128(is_digit, letter_value));
    // Little-endian 16-bit lanes: the first digit of a pair is the low byte.
    const __m128i high = _mm_and_si128(value, _mm_set1_epi16(0x00FF));
    const __m128i low = _mm_srli_epi16(value, 8);
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(high, 4), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
    return true;
}
#endif

}  // namespace

std::optional<std::uint8_t> hex_digit_value(char c) {
    const std::uint8_t value = DIGIT_VALUES[static_cast<std::uint8_t>(c)];
    if (value == NOT_A_DIGIT) {
        return std::nullopt;
    }
    return value;
}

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
    const std::uint8_t* in = text.data();
    std::size_t done = 0;  // bytes of `out` written, all from valid digits
#if defined(__SSE2__)
    for (; done + 8 <= out.size(); done += 8) {
        if (!decode_16_digits(in + 2 * done, out.data() + done)) {
            return unexpected(first_bad_character(text, 2 * done));
        }
    }
#endif
    if (!decode_by_table(in + 2 * done, out.data() + done, out.size() - done)) {
        return unexpected(first_bad_character(text, 2 * done));
    }
    return {};
}

expected<std::uint16_t, HexError> decode_hex_u16(std::span<const std::uint8_t, 4> text) {
    const std::uint8_t d0 = DIGIT_VALUES[text[0]];
    const std::uint8_t d1 = DIGIT_VALUES[text[1]];
    const std::uint8_t d2 = DIGIT_VALUES[text[2]];
    const std::uint8_t d3 = DIGIT_VALUES[text[3]];
    if (((d0 | d1 | d2 | d3) & 0xF0) != 0) {
        return unexpected(first_bad_character(text, 0));
    }
    return static_cast<std::uint16_t>((d0 << 12) | (d1 << 8) | (d2 << 4) | d3);
}

expected<void, HexError> decode_hex(std::string_view text, std::span<std::uint8_t> out) {
    return decode_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), out);
}

}  // namespace tarvok
