/*
 * Tests for the hex decoding functions. decode_hex turns pairs of digits into bytes, high half
 * first, in either letter case, and reports the first non-digit by its raw byte and its index in
 * the text. decode_hex_u16 reads four digits as a big-endian 16-bit number and reports errors the
 * same way. hex_digit_value classifies single characters. The sweeps try all 256 byte values
 * against the digit rule written out again here, so every path through the decoder must agree with
 * it. HexError's texts are pinned at the end.
 */
#include "tarvok/link/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tarvok {
namespace {

// The first character of each pair is the high half: "01" gives 0x01, not 0x10.
TEST(DecodeHex, DecodesPairsHighHalfFirstInAnyCase) {
    std::array<std::uint8_t, 8> out{};
    ASSERT_TRUE(decode_hex("0123456789aBcDeF", out));
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));

    std::array<std::uint8_t, 3> mixed{};
    ASSERT_TRUE(decode_hex("aFFfFA", mixed));
    EXPECT_EQ(mixed, (std::array<std::uint8_t, 3>{0xAF, 0xFF, 0xFA}));
}

// Zero digits into a zero-length span succeed, so empty input is not an error.
TEST(DecodeHex, EmptyTextDecodesToNothing) {
    EXPECT_TRUE(decode_hex(std::string_view{}, std::span<std::uint8_t>{}));
}

TEST(DecodeHex, EveryByteValueIsClassifiedLikeTheDigitRules) {
    for (int c = 0; c < 256; ++c) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // The bad byte sits first in the pair with '0' after it, so any error it causes must
        // report index 0.
        const std::array<std::uint8_t, 2> text{static_cast<std::uint8_t>(c), '0'};
        std::array<std::uint8_t, 1> out{};
        const auto result = decode_hex(text, out);
        ASSERT_EQ(result.has_value(), digit) << "byte " << c;
        if (!digit) {
            EXPECT_EQ(result.error(), HexError(static_cast<std::uint8_t>(c), 0));
        }

        const auto value = hex_digit_value(static_cast<char>(c));
        ASSERT_EQ(value.has_value(), digit) << "byte " << c;
        if (digit) {
            // For letters, c | 0x20 folds upper case onto lower: 'B' (66) | 32 = 98 ('b'), and 98
            // - 'a' + 10 = 11.
            const int expected = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            EXPECT_EQ(*value, expected) << "byte " << c;
        }
    }
}

// The size field's decoder: pinned values, then every byte value at each of
// the four positions, which must fail exactly where the digit rules say.
TEST(DecodeHexU16, BigEndianNumberAndTheFirstBadCharacter) {
    // The lambda takes a five-element literal (four digits plus its terminator) and passes only
    // the first four bytes.
    const auto u16 = [](const char (&text)[5]) {
        return decode_hex_u16(std::span<const std::uint8_t, 4>(reinterpret_cast<const std::uint8_t*>(text), 4));
    };
    EXPECT_EQ(u16("0000"), 0);
    // Big-endian: 0x0102 = 1 * 256 + 2 = 258.
    EXPECT_EQ(u16("0102"), 258);
    EXPECT_EQ(u16("FFFF"), 65535);
    EXPECT_EQ(u16("aBcD"), 0xABCD);
    EXPECT_EQ(u16("00g1").error(), HexError('g', 2));
    EXPECT_EQ(u16("zzzz").error(), HexError('z', 0));
    for (std::size_t position = 0; position < 4; ++position) {
        for (int c = 0; c < 256; ++c) {
            std::array<std::uint8_t, 4> text{'1', '2', '3', '4'};
            text[position] = static_cast<std::uint8_t>(c);
            const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            const auto result = decode_hex_u16(text);
            ASSERT_EQ(result.has_value(), digit) << "byte " << c << " at " << position;
            if (digit) {
                const unsigned value = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
                // Position 0 is the highest half-byte, with shift 12; base clears that half-byte
                // from 0x1234. For position 1 and c = 'f', the shift is 8, base is 0x1034, and the
                // result is 0x1F34.
                const unsigned shift = 4 * (3 - static_cast<unsigned>(position));
                const unsigned base = 0x1234U & ~(0xFU << shift);
                EXPECT_EQ(*result, base | (value << shift)) << "byte " << c << " at " << position;
            } else {
                EXPECT_EQ(result.error(), HexError(static_cast<std::uint8_t>(c), position));
            }
        }
    }
}

// Long texts are decoded in blocks of 16 digits with a table for the rest:
// every byte value at every position of a 38-digit text must give the same
// result as the digit rules, in a block and in the tail.
TEST(DecodeHex, EveryByteAtEveryPositionOfALongText) {
    // The 38 digits give 19 bytes. Byte 7 comes from "ef" near the end of the first 16 digits, and
    // byte 18 from the final "eF".
    const std::string valid = "0123456789abcdefABCDEF0123456789aBcDeF";
    std::vector<std::uint8_t> expected(valid.size() / 2);
    ASSERT_TRUE(decode_hex(valid, expected));
    EXPECT_EQ(expected[0], 0x01);
    EXPECT_EQ(expected[7], 0xEF);
    EXPECT_EQ(expected[18], 0xEF);
    for (std::size_t position = 0; position < valid.size(); ++position) {
        for (int c = 0; c < 256; ++c) {
            std::string text = valid;
            text[position] = static_cast<char>(c);
            std::vector<std::uint8_t> out(text.size() / 2);
            const auto result = decode_hex(text, out);
            // -1 marks a non-digit. This rule is spelled out per range, unlike the | 0x20 fold
            // above.
            const int value = (c >= '0' && c <= '9')   ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (value < 0) {
                ASSERT_FALSE(result) << position << " " << c;
                // The error index counts characters of the text, not output bytes.
                ASSERT_EQ(result.error(), HexError(static_cast<std::uint8_t>(c), position));
                continue;
            }
            ASSERT_TRUE(result) << position << " " << c;
            std::vector<std::uint8_t> want = expected;
            std::uint8_t& byte = want[position / 2];
            // An even position replaces the high half of its byte, an odd one the low half. For
            // position 3, which is the '3' of 0x23, c = 'a' gives 0x2A.
            byte = position % 2 == 0 ? static_cast<std::uint8_t>((value << 4) | (byte & 0x0F))
                                     : static_cast<std::uint8_t>((byte & 0xF0) | value);
            ASSERT_EQ(out, want) << position << " " << c;
        }
    }
}

// Each case holds a text, the byte that must be reported and its index in the text.
struct BadCase {
    std::string_view text;
    std::uint8_t character;
    std::size_t index;
};

class DecodeHexReportsFirstBadCharacter : public testing::TestWithParam<BadCase> {};

TEST_P(DecodeHexReportsFirstBadCharacter, ByItsPositionInTheText) {
    const BadCase& c = GetParam();
    std::vector<std::uint8_t> out(c.text.size() / 2);
    const auto result = decode_hex(c.text, out);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().character(), c.character);
    EXPECT_EQ(result.error().index(), c.index);
}

// When several bytes are bad, the earliest in the text is reported, within a pair or across pairs.
// A multi-byte sequence is reported by its first raw byte.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeHexReportsFirstBadCharacter,
                         testing::Values(BadCase{"00g1", 'g', 2}, BadCase{"0x12", 'x', 1},
                                         BadCase{"ZZ", 'Z', 0},  // both of a pair bad: the first
                                         BadCase{"ABZZ", 'Z', 2},
                                         BadCase{"00000g", 'g', 5},  // second of the last pair
                                         BadCase{"0g0g", 'g', 1},    // two bad pairs: the earlier
                                         BadCase{"\xef\xbb\xbf"
                                                 "0",
                                                 0xEF, 0},
                                         BadCase{"00 0", ' ', 2}));

TEST(HexError, MessageAndDebugText) {
    EXPECT_EQ(HexError('g', 2).message(), "Invalid character 'g' at position 2");
    EXPECT_EQ(HexError('\n', 0).message(), "Invalid character '\\n' at position 0");
    EXPECT_EQ(HexError(0xEF, 0).message(), "Invalid character '\xc3\xaf' at position 0");
    EXPECT_EQ(HexError(0x1B, 131069).message(), "Invalid character '\\u{1b}' at position 131069");
    EXPECT_EQ(HexError('g', 2).cause(), nullptr);
    EXPECT_EQ(HexError('x', 1).debug_text(), "InvalidHexCharacter { c: 'x', index: 1 }");
}

}  // namespace
}  // namespace tarvok
