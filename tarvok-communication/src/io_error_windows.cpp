// The system's side of IoError on Windows: GetLastError() codes and
// FormatMessageW. No call is interrupted by a signal there.
#include "tarvok/link/io_error.h"

#include <fmt/format.h>
#include <windows.h>

#include "tarvok/link/wide_text.h"

namespace tarvok {

bool IoError::is_interrupted() const { return false; }

std::string os_error_description(int code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return fmt::format("Unknown error {}", code);
    }
    std::wstring wide(buffer, length);
    LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
        wide.pop_back();
    }
    return lossy_utf16_to_utf8(utf16_units(std::wstring_view(wide)));
}

}  // namespace tarvok
