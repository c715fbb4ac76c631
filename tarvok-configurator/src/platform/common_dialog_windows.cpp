/*
 * Converts UTF-8 texts into the UTF-16 form the Windows common dialog takes, builds its
 * zero-separated filter list from file filters, and turns a dialog's outcome into a chosen path,
 * an empty optional for a cancel, or an error naming the extended code. None of these functions
 * opens a dialog.
 */
#include "platform/common_dialog_windows.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fmt/format.h>

#include <filesystem>
#include <optional>

namespace tarvok {

std::wstring common_dialog_text(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The first call, given no buffer, returns how many UTF-16 units are needed; the second fills
    // a string of exactly that size, so no terminator is added. A failed conversion returns 0 and
    // yields an empty text.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::wstring common_dialog_filter_list(const std::vector<FileFilter>& filters) {
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += common_dialog_text(filter_description(filter));
        list += L'\0';
        std::string patterns;
        for (const std::string& extension : filter.extensions) {
            if (!patterns.empty()) {
                patterns += ';';
            }
            patterns += "*." + extension;
        }
        list += common_dialog_text(patterns);
        list += L'\0';
    }
    // Example: one filter with extensions png and jpg gives its description, zero, "*.png;*.jpg",
    // zero, and then this last zero.
    list += L'\0';
    return list;
}

FileDialogResult common_dialog_result(bool chosen, std::wstring_view buffer, std::uint32_t extended_error) {
    if (chosen) {
        return std::filesystem::path(std::wstring(buffer.substr(0, buffer.find(L'\0'))));
    }
    if (extended_error == 0) {
        return std::optional<std::filesystem::path>();
    }
    return unexpected(FileDialogError{fmt::format("the file dialog failed with code {:#x}", extended_error)});
}

}  // namespace tarvok
