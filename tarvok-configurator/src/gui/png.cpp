/*
 * Decodes PNG bytes held in memory into an owned RGBA pixel buffer using stb_image. It first
 * rejects data without the PNG signature and data too long for stb_image's int length, then
 * decodes with four channels forced. The result is copied into a vector while a unique_ptr frees
 * stb_image's buffer on every path.
 */
#include "gui/png.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

// stb_image with the PNG decoder only, reading from memory; its functions stay
// private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace tarvok {

namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Forcing 4 channels gives RGBA whatever the file holds, so the buffer is always width × height ×
// 4 bytes.
constexpr int CHANNELS = 4;

struct StbiFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

expected<DecodedImage, PngError> decode_png(std::span<const std::uint8_t> png) {
    if (png.size() < PNG_SIGNATURE.size() ||
        !std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), png.begin())) {
        return unexpected(PngError("not a PNG image (no PNG signature)"));
    }
    // stb_image takes the data length as an int, so longer input is refused before the cast.
    if (png.size() > static_cast<std::size_t>(INT_MAX)) {
        return unexpected(PngError("PNG data too large"));
    }
    int width = 0;
    int height = 0;
    int channels_in_file = 0;
    // The StbiFree deleter releases stb_image's buffer when pixels leaves scope, after the copy
    // below or on the failure return.
    const std::unique_ptr<stbi_uc, StbiFree> pixels(stbi_load_from_memory(
        png.data(), static_cast<int>(png.size()), &width, &height, &channels_in_file, CHANNELS));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        return unexpected(
            PngError(std::string("invalid PNG image: ") + (reason != nullptr ? reason : "unknown error")));
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    // The product is taken in size_t so that large images do not overflow int: a 2 × 3 image gives
    // 2 × 3 × 4 = 24 bytes.
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * CHANNELS;
    image.rgba.assign(pixels.get(), pixels.get() + size);
    return image;
}

}  // namespace tarvok
