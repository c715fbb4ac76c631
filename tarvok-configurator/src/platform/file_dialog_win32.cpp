// The open-file dialog on Windows: the system's common file dialog.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>

#include <fmt/format.h>

#include "platform/file_dialog.h"

namespace tarvok {

namespace {

std::wstring widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The filter list in the dialog's own form: description and patterns
// (separated by ";"), each ended by a zero character, the list by another.
std::wstring filter_list(const std::vector<FileFilter>& filters) {
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += widen(filter_description(filter));
        list += L'\0';
        std::string patterns;
        for (const std::string& extension : filter.extensions) {
            if (!patterns.empty()) {
                patterns += ';';
            }
            patterns += "*." + extension;
        }
        list += widen(patterns);
        list += L'\0';
    }
    list += L'\0';
    return list;
}

// COM for the dialog's shell parts, undone afterwards when this call did it.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

}  // namespace

FileDialogResult show_open_file_dialog(const OpenFileDialog& dialog) {
    const ComScope com;
    const std::wstring filters = filter_list(dialog.filters);
    const std::wstring title = dialog.title ? widen(*dialog.title) : std::wstring();
    // Room for the longest path the system can hand back.
    std::wstring buffer(32768, L'\0');

    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = nullptr;
    request.lpstrFilter = dialog.filters.empty() ? nullptr : filters.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = buffer.data();
    request.nMaxFile = static_cast<DWORD>(buffer.size());
    request.lpstrTitle = dialog.title ? title.c_str() : nullptr;
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

    if (GetOpenFileNameW(&request) != FALSE) {
        buffer.resize(buffer.find(L'\0'));
        return std::filesystem::path(buffer);
    }
    const DWORD error = CommDlgExtendedError();
    if (error == 0) {
        return std::optional<std::filesystem::path>();
    }
    return std::unexpected(FileDialogError{fmt::format("the file dialog failed with code {:#x}", error)});
}

}  // namespace tarvok
