/*
 * Gives a path's bytes from its u8string copied into a std::string, and its display text by
 * converting its UTF-16 units with lossy_utf16_to_utf8.
 */
#include "platform/native_path.h"

#include "tarvok/link/wide_text.h"

namespace tarvok {

std::string native_path_bytes(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string native_path_text(const std::filesystem::path& path) {
    return lossy_utf16_to_utf8(utf16_units(std::wstring_view(path.native())));
}

}  // namespace tarvok
