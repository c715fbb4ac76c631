// The open-file dialog on Windows: the system's common file dialog.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>

#include "platform/common_dialog_windows.h"
#include "platform/file_dialog.h"

namespace tarvok {

namespace {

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
    const std::wstring filters = common_dialog_filter_list(dialog.filters);
    const std::wstring title = dialog.title ? common_dialog_text(*dialog.title) : std::wstring();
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

    const bool chosen = GetOpenFileNameW(&request) != FALSE;
    return common_dialog_result(chosen, buffer, chosen ? 0 : CommDlgExtendedError());
}

}  // namespace tarvok
