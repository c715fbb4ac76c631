#pragma once

// Update files for tests: the text a file holds for a list of frames. Header
// only, so that the Windows build's tests under wine share it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

enum class HexCase { Lower, Upper };

// Two hex digits per byte, high digit first.
inline std::string hex_digits(const std::vector<std::uint8_t>& bytes, HexCase hex_case) {
    const std::string_view digits = hex_case == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// The update file text of `frames`: four hex digits of each frame's length,
// then its data.
inline std::string update_file_text(const std::vector<std::vector<std::uint8_t>>& frames, HexCase hex_case) {
    const std::string_view digits = hex_case == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (const std::vector<std::uint8_t>& frame : frames) {
        const std::size_t n = frame.size();
        for (int shift = 12; shift >= 0; shift -= 4) {
            text += digits[(n >> shift) & 0xF];
        }
        text += hex_digits(frame, hex_case);
    }
    return text;
}

}  // namespace tarvok
