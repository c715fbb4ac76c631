#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "text/color32.h"

namespace tarvok {

// Parses "#RRGGBB": a "#" and six hexadecimal digits (either letter case),
// two each for red, green and blue; the colour is opaque (alpha 255).
// Anything else is an error whose text says what is wrong.
std::expected<Color32, std::string> parse_hex_color(std::string_view text);

}  // namespace tarvok
