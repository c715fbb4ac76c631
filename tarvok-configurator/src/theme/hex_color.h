#pragma once

#include <string>
#include <string_view>

#include "errors/message_error.h"
#include "tarvok/link/expected.h"
#include "text/color32.h"

namespace tarvok {

// Why a text is not a hex colour.
class HexColorError final : public MessageError {
public:
    explicit HexColorError(std::string message) : MessageError(std::move(message)) {}
    [[nodiscard]] std::string debug_text() const override { return debug_text_of("HexColorError"); }
};

// Parses "#RRGGBB": a "#" and six hexadecimal digits (either letter case),
// two each for red, green and blue; the colour is opaque (alpha 255).
// Anything else is an error whose text says what is wrong.
expected<Color32, HexColorError> parse_hex_color(std::string_view text);

}  // namespace tarvok
