#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tarvok/link/chained_error.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// The hex decoder's invalid-character error: the first byte of the text that
// is not a hexadecimal digit, and its position within the decoded text.
class HexError final : public ChainedError {
public:
    HexError(std::uint8_t character, std::size_t index) : character_(character), index_(index) {}

    // The offending byte, taken as the character of the same code.
    [[nodiscard]] std::uint8_t character() const { return character_; }
    // Its position from 0 within the text that was decoded.
    [[nodiscard]] std::size_t index() const { return index_; }

    // "Invalid character {character} at position {index}", the character
    // written between single quotes (see char_escape.h).
    [[nodiscard]] std::string message() const override;
    [[nodiscard]] const ChainedError* cause() const override { return nullptr; }
    // InvalidHexCharacter { c: '…', index: N }
    [[nodiscard]] std::string debug_text() const override;

    friend bool operator==(const HexError& a, const HexError& b) {
        return a.character_ == b.character_ && a.index_ == b.index_;
    }

private:
    std::uint8_t character_;
    std::size_t index_;
};

// The value of one hexadecimal digit (0-9, A-F, a-f); nothing for any other
// character.
std::optional<std::uint8_t> hex_digit_value(char c);

// Decodes the 2k hexadecimal digits of `text` into the k bytes of `out`,
// pair by pair from the start, the high half first. Digits are 0-9, A-F and
// a-f in any mix of case. The first byte that is not a digit (the first of a
// pair when both are bad) stops the decoding with its HexError; the bytes of
// `out` before it are written, the rest are unspecified.
// Precondition: text.size() == 2 * out.size(); the program aborts otherwise.
expected<void, HexError> decode_hex(std::span<const std::uint8_t> text, std::span<std::uint8_t> out);
expected<void, HexError> decode_hex(std::string_view text, std::span<std::uint8_t> out);

// The number that four hexadecimal digits write, most significant first:
// decode_hex of the four digits into two bytes, read big-endian, with the
// same HexError (position 0 to 3) when one of them is not a digit.
expected<std::uint16_t, HexError> decode_hex_u16(std::span<const std::uint8_t, 4> text);

}  // namespace tarvok
