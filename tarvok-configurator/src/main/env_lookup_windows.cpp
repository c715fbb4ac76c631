#include <windows.h>

#include <string>

#include "main/env_lookup.h"

namespace tarvok {
namespace {

std::wstring widen_ascii(const char* name) {
    std::wstring wide;
    for (const char* p = name; *p != '\0'; ++p) {
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    }
    return wide;
}

}  // namespace

// The environment of a Windows process is UTF-16; a value with an unpaired
// surrogate has no UTF-8 form and counts as not Unicode.
EnvLookup lookup_env(const char* name) {
    const std::wstring wide_name = widen_ascii(name);
    std::wstring value;
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
        if (needed == 0) {
            return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? EnvLookup{EnvUnset{}} : EnvLookup{EnvText{}};
        }
        value.assign(needed, L'\0');
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return EnvUnset{};
        }
        if (length < needed) {  // else the value grew between the calls: ask again
            value.resize(length);
            break;
        }
    }
    if (value.empty()) {
        return EnvText{};
    }
    const auto length = static_cast<int>(value.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), length,
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return EnvNotUnicode{};
    }
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), length, text.data(), bytes,
                        nullptr, nullptr);
    return EnvText{std::move(text)};
}

}  // namespace tarvok
