#pragma once

// Bytes on the serial line, for the expectations of tests. Header only, like
// update_file_text.h.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarvok {

// A frame as the host writes it: the two length bytes, high byte first, then
// the data.
inline std::vector<std::uint8_t> frame_on_wire(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size() >> 8),
                                    static_cast<std::uint8_t>(data.size() & 0xFF)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// The parts one after the other.
inline std::vector<std::uint8_t> concat_bytes(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const std::vector<std::uint8_t>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace tarvok
