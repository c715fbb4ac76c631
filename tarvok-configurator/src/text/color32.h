#pragma once

#include <cstdint>

namespace tarvok {

// An 8-bit red, green, blue and alpha colour with premultiplied alpha.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static constexpr Color32 rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return {red, green, blue, 255};
    }
    static constexpr Color32 gray(std::uint8_t level) { return {level, level, level, 255}; }

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace tarvok
