/*
 * Gives the font and image files built into the program as read-only byte spans. Images are looked
 * up by URI in a small table built on each call, the app icon has its own accessor, and fonts are
 * picked by a switch over EmbeddedFont. Each span points straight into the build-generated arrays
 * declared below.
 */
#include "gui/resources.h"

#include <array>
#include <cstddef>
#include <utility>

// The arrays are generated at build time from the font and image files
// (embed/embed_file.cmake).
namespace tarvok::embedded {
// Declared without bounds, so each array's length comes only from its matching _size variable.
extern const std::uint8_t font_sans[];
extern const std::size_t font_sans_size;
extern const std::uint8_t font_sans_oblique[];
extern const std::size_t font_sans_oblique_size;
extern const std::uint8_t font_sans_mono[];
extern const std::size_t font_sans_mono_size;
extern const std::uint8_t font_symbols[];
extern const std::size_t font_symbols_size;
extern const std::uint8_t image_tarvok_front[];
extern const std::size_t image_tarvok_front_size;
extern const std::uint8_t image_qor_logo_black[];
extern const std::size_t image_qor_logo_black_size;
extern const std::uint8_t image_qor_logo_white[];
extern const std::size_t image_qor_logo_white_size;
extern const std::uint8_t image_app_icon[];
extern const std::size_t image_app_icon_size;
}  // namespace tarvok::embedded

namespace tarvok {

namespace {

// The span only refers to the array, which has static storage, so returned spans stay valid for
// the whole program.
std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }

}  // namespace

std::optional<std::span<const std::uint8_t>> embedded_image(std::string_view uri) {
    using namespace embedded;
    const std::array<std::pair<std::string_view, std::span<const std::uint8_t>>, 3> images{{
        {DEVICE_IMAGE_URI, bytes(image_tarvok_front, image_tarvok_front_size)},
        {LOGO_BLACK_IMAGE_URI, bytes(image_qor_logo_black, image_qor_logo_black_size)},
        {LOGO_WHITE_IMAGE_URI, bytes(image_qor_logo_white, image_qor_logo_white_size)},
    }};
    for (const auto& [name, data] : images) {
        // Exact comparison: an unknown or differently spelled URI falls through to nullopt.
        if (name == uri) {
            return data;
        }
    }
    return std::nullopt;
}

std::span<const std::uint8_t> app_icon_png() {
    return bytes(embedded::image_app_icon, embedded::image_app_icon_size);
}

std::span<const std::uint8_t> embedded_font(EmbeddedFont font) {
    using namespace embedded;
    switch (font) {
    case EmbeddedFont::Sans: return bytes(font_sans, font_sans_size);
    case EmbeddedFont::SansOblique: return bytes(font_sans_oblique, font_sans_oblique_size);
    case EmbeddedFont::SansMono: return bytes(font_sans_mono, font_sans_mono_size);
    case EmbeddedFont::Symbols: return bytes(font_symbols, font_symbols_size);
    }
    // Reached only for a value outside the four enumerators, which yields an empty span.
    return {};
}

}  // namespace tarvok
