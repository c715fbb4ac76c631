#include <windows.h>

#include <string>

#include "main/env_lookup.h"
#include "tarvok/link/wide_text.h"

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
    auto text = utf16_to_utf8(utf16_units(std::wstring_view(value)));
    if (!text) {
        return EnvNotUnicode{};
    }
    return EnvText{std::move(*text)};
}

}  // namespace tarvok
