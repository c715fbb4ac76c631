#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "errors/message_error.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// Pixels of a decoded image: 8-bit red, green, blue and alpha (straight, not
// premultiplied), row by row from the top.
struct DecodedImage {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

// Why data does not decode as a PNG image.
class PngError final : public MessageError {
public:
    explicit PngError(std::string message) : MessageError(std::move(message)) {}
    [[nodiscard]] std::string debug_text() const override { return debug_text_of("PngError"); }
};

// Decodes PNG data into RGBA pixels; images with fewer channels or 16-bit
// channels are converted. The error names why the data does not decode.
[[nodiscard]] expected<DecodedImage, PngError> decode_png(std::span<const std::uint8_t> png);

}  // namespace tarvok
