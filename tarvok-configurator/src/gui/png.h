#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tarvok {

// Pixels of a decoded image: 8-bit red, green, blue and alpha (straight, not
// premultiplied), row by row from the top.
struct DecodedImage {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// Decodes PNG data into RGBA pixels; images with fewer channels or 16-bit
// channels are converted. The error names why the data does not decode.
[[nodiscard]] std::expected<DecodedImage, std::string> decode_png(std::span<const std::uint8_t> png);

}  // namespace tarvok
