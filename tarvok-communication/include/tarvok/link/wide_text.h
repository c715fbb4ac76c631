#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvok {

// UTF-16 text, such as the wide strings of the Windows API, as UTF-8.

// The UTF-8 form of `units`; nothing when they hold an unpaired surrogate
// and so are not Unicode text.
std::optional<std::string> utf16_to_utf8(std::u16string_view units);

// The UTF-8 form of `units`, each unpaired surrogate replaced by U+FFFD.
std::string lossy_utf16_to_utf8(std::u16string_view units);

// The code units of a wide string of the Windows API (16-bit wchar_t).
template <typename Wide>
requires(sizeof(Wide) == sizeof(char16_t)) std::u16string utf16_units(std::basic_string_view<Wide> wide) {
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace tarvok
