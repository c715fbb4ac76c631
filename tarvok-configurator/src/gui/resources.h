#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarvok {

// URIs of the images that the program embeds; the panels name them.
inline constexpr std::string_view DEVICE_IMAGE_URI = "bytes://../res/tarvok-image-front.png";
inline constexpr std::string_view LOGO_BLACK_IMAGE_URI = "bytes://../res/qor-logo-full-black.png";
inline constexpr std::string_view LOGO_WHITE_IMAGE_URI = "bytes://../res/qor-logo-full-white.png";

// Every URI that embedded_image() knows.
inline constexpr std::string_view EMBEDDED_IMAGE_URIS[] = {DEVICE_IMAGE_URI, LOGO_BLACK_IMAGE_URI,
                                                           LOGO_WHITE_IMAGE_URI};

// The PNG bytes embedded under `uri`, or nothing for an unknown URI.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> embedded_image(std::string_view uri);

// The window icon: a 256 x 256 RGBA PNG image.
[[nodiscard]] std::span<const std::uint8_t> app_icon_png();

// The embedded TrueType fonts.
enum class EmbeddedFont {
    Sans,         // DejaVu Sans: the proportional text styles
    SansOblique,  // DejaVu Sans Oblique: italics
    SansMono,     // DejaVu Sans Mono: the monospace style
    Symbols,      // Symbola, reduced to the few symbols merged into the others
};
[[nodiscard]] std::span<const std::uint8_t> embedded_font(EmbeddedFont font);

}  // namespace tarvok
