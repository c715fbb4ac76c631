#pragma once

#include <cstdint>
#include <string>

namespace tarvok {

// A byte shown as the character of the same code, in UTF-8, the way error
// texts show an offending character:
// - 0x20 to 0x7E stand as themselves, except the single quote and the
//   backslash;
// - 0xA1 to 0xAC and 0xAE to 0xFF stand as the Latin-1 character of that
//   code (0xEF is the letter i with diaeresis);
// - NUL, tab, line feed, carriage return, single quote and backslash are the
//   escapes \0 \t \n \r \' and \\;
// - every other code is \u{..} with its lower-case hexadecimal value without
//   leading zeros (0x1B gives \u{1b}).
// The double quote is not escaped.
std::string escape_char(std::uint8_t byte);

// escape_char between single quotes: 'g', '\n', 'ï', '\u{1b}'.
std::string quoted_char(std::uint8_t byte);

}  // namespace tarvok
