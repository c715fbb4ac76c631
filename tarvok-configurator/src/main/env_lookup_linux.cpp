/*
 * Reads a variable with getenv and sorts it into unset, valid UTF-8 text or not Unicode; an empty
 * value counts as text.
 */
#include <cstdlib>
#include <string_view>

#include "main/env_lookup.h"
#include "text/utf8.h"

namespace tarvok {

EnvLookup lookup_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return EnvUnset{};
    }
    const std::string_view bytes(value);
    if (!is_valid_utf8(bytes)) {
        return EnvNotUnicode{};
    }
    return EnvText{std::string(bytes)};
}

}  // namespace tarvok
