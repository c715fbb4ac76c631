#pragma once

#include <filesystem>
#include <string>

namespace tarvok {

// The port name the serial port is opened by: the path as text, invalid
// UTF-8 replaced by U+FFFD.
std::string port_name_text(const std::filesystem::path& port);

// The port name as the log shows it: between double quotes; a quote or a
// backslash is preceded by a backslash; NUL, tab, line feed and carriage
// return are \0 \t \n \r; other control and invisible characters are
// \u{..} with the lower-case hexadecimal code point; each byte that is not
// part of valid UTF-8 is \x followed by two upper-case hexadecimal digits.
std::string quoted_port_name(const std::filesystem::path& port);

}  // namespace tarvok
