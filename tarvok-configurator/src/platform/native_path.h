#pragma once

#include <filesystem>
#include <string>

namespace tarvok {

// A path as the system names it, as bytes: on Linux the path's own bytes; on
// Windows its UTF-8 form.
std::string native_path_bytes(const std::filesystem::path& path);

// A path as UTF-8 text for the user: on Linux its bytes, on Windows its UTF-16
// units, with what is not valid Unicode replaced by U+FFFD.
std::string native_path_text(const std::filesystem::path& path);

}  // namespace tarvok
