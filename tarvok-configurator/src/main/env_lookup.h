#pragma once

#include <string>
#include <variant>

namespace tarvok {

// The three answers of an environment lookup.
struct EnvText {
    std::string text;  // the value, valid UTF-8
    friend bool operator==(const EnvText&, const EnvText&) = default;
};
struct EnvUnset {
    friend bool operator==(const EnvUnset&, const EnvUnset&) = default;
};
struct EnvNotUnicode {
    friend bool operator==(const EnvNotUnicode&, const EnvNotUnicode&) = default;
};
using EnvLookup = std::variant<EnvText, EnvUnset, EnvNotUnicode>;

// Looks up an environment variable of the process. A value that is not valid
// Unicode text (bytes that are not UTF-8 on Linux, unpaired surrogates on
// Windows) is EnvNotUnicode.
EnvLookup lookup_env(const char* name);

}  // namespace tarvok
