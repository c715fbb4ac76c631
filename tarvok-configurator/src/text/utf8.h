#pragma once

// Reading bytes that should be UTF-8: a check, a lossy conversion to text
// and the decoding step both are built on.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvok {

// One step through bytes that should be UTF-8: a well-formed character, or
// one maximal ill-formed subpart (a lead byte and the continuation bytes
// that fitted it before the sequence broke off, or a lone byte that cannot
// start a sequence). Overlong forms, surrogates and code points above
// U+10FFFF are ill-formed.
struct Utf8Step {
    std::size_t length = 0;  // bytes taken, at least one
    bool valid = false;
    char32_t code_point = 0;  // when valid
};

// The step at `at`; precondition: at < bytes.size().
Utf8Step next_utf8_step(std::string_view bytes, std::size_t at);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `bytes` as UTF-8 text, each maximal ill-formed subpart replaced by one
// U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace tarvok
