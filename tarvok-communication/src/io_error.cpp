#include "tarvok/link/io_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvok {

IoError IoError::from_os(int code) { return IoError(Kind::Os, code, {}); }

IoError IoError::unexpected_eof() {
    return IoError(Kind::UnexpectedEof, 0, "failed to fill whole buffer");
}

IoError IoError::timed_out() { return IoError(Kind::TimedOut, 0, "Operation timed out"); }

IoError IoError::other(std::string text) { return IoError(Kind::Other, 0, std::move(text)); }

std::optional<int> IoError::os_code() const {
    if (kind_ == Kind::Os) {
        return code_;
    }
    return std::nullopt;
}

bool IoError::is_interrupted() const {
#ifdef _WIN32
    return false;
#else
    return kind_ == Kind::Os && code_ == EINTR;
#endif
}

std::string IoError::message() const {
    if (kind_ == Kind::Os) {
        return fmt::format("{} (os error {})", os_error_description(code_), code_);
    }
    return text_;
}

std::string IoError::debug_text() const {
    switch (kind_) {
        case Kind::Os:
            return fmt::format("Os {{ code: {}, message: \"{}\" }}", code_, os_error_description(code_));
        case Kind::UnexpectedEof:
            return fmt::format("Custom {{ kind: UnexpectedEof, error: \"{}\" }}", text_);
        case Kind::TimedOut:
            return fmt::format("Custom {{ kind: TimedOut, error: \"{}\" }}", text_);
        case Kind::Other:
            break;
    }
    return fmt::format("Custom {{ kind: Other, error: \"{}\" }}", text_);
}

#ifdef _WIN32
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
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr,
                        nullptr);
    return text;
}
#else
std::string os_error_description(int code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text;
}
#endif

}  // namespace tarvok
