#include "theme/hex_color.h"

#include <cstdint>
#include <optional>

#include <fmt/core.h>

#include "tarvok/link/hex.h"

namespace tarvok {
namespace {

// The channel written as the two digits at `pos` of `text`.
std::expected<std::uint8_t, std::string> parse_channel(std::string_view text, std::size_t pos) {
    const auto high = hex_digit_value(text[pos]);
    const auto low = hex_digit_value(text[pos + 1]);
    if (!high) {
        return std::unexpected(fmt::format("invalid hex digit at position {}", pos));
    }
    if (!low) {
        return std::unexpected(fmt::format("invalid hex digit at position {}", pos + 1));
    }
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

}  // namespace

std::expected<Color32, std::string> parse_hex_color(std::string_view text) {
    if (!text.starts_with('#')) {
        return std::unexpected(std::string("a hex colour must start with '#'"));
    }
    if (text.size() != 7) {
        return std::unexpected(
            fmt::format("a hex colour needs six digits after '#', found {}", text.size() - 1));
    }
    const auto red = parse_channel(text, 1);
    if (!red) {
        return std::unexpected(red.error());
    }
    const auto green = parse_channel(text, 3);
    if (!green) {
        return std::unexpected(green.error());
    }
    const auto blue = parse_channel(text, 5);
    if (!blue) {
        return std::unexpected(blue.error());
    }
    return Color32::rgb(*red, *green, *blue);
}

}  // namespace tarvok
