/*
 * Parses "#RRGGBB" into an opaque Color32, checking the '#' and the length before reading any
 * digit so that parse_channel's two reads at pos and pos + 1 stay inside the text. Each channel is
 * two hex digits, high first, and the first bad digit is reported by its position in the whole
 * text.
 */
#include "theme/hex_color.h"

#include <cstdint>
#include <optional>

#include <fmt/core.h>

#include "tarvok/link/hex.h"
#include "tarvok/link/try.h"

namespace tarvok {
namespace {

// The channel written as the two digits at `pos` of `text`.
expected<std::uint8_t, HexColorError> parse_channel(std::string_view text, std::size_t pos) {
    const auto high = hex_digit_value(text[pos]);
    const auto low = hex_digit_value(text[pos + 1]);
    if (!high) {
        return unexpected(HexColorError(fmt::format("invalid hex digit at position {}", pos)));
    }
    if (!low) {
        return unexpected(HexColorError(fmt::format("invalid hex digit at position {}", pos + 1)));
    }
    // E.g. "E2" is 14 * 16 + 2 = 226; the largest, "FF", is 255, so the cast never loses bits.
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

}  // namespace

expected<Color32, HexColorError> parse_hex_color(std::string_view text) {
    if (!text.starts_with('#')) {
        return unexpected(HexColorError("a hex colour must start with '#'"));
    }
    if (text.size() != 7) {
        return unexpected(
            HexColorError(fmt::format("a hex colour needs six digits after '#', found {}", text.size() - 1)));
    }
    const std::uint8_t red = TARVOK_TRY(parse_channel(text, 1));
    const std::uint8_t green = TARVOK_TRY(parse_channel(text, 3));
    const std::uint8_t blue = TARVOK_TRY(parse_channel(text, 5));
    return Color32::rgb(red, green, blue);
}

}  // namespace tarvok
