#pragma once

#include <utility>

#include "tarvok/link/expected.h"

// TARVOK_TRY(result): evaluates `result`, an expected. When it holds an
// error, the enclosing function returns that error at once (it must convert
// to the function's own error type); otherwise the macro stands for the
// value (nothing for expected<void, E>). A step that may fail then
// reads as one line:
//
//     const std::uint8_t status = TARVOK_TRY(read_status_byte(port));
//
// The macro is a statement expression, which g++ and clang both compile;
// __extension__ tells -Wpedantic that it is meant.
#define TARVOK_TRY(...)                                                        \
    __extension__({                                                            \
        auto tarvok_try_result = (__VA_ARGS__);                                \
        if (!tarvok_try_result) {                                              \
            return ::tarvok::unexpected(std::move(tarvok_try_result).error()); \
        }                                                                      \
        ::tarvok::try_detail::take_value(std::move(tarvok_try_result));        \
    })

namespace tarvok::try_detail {

template <typename T, typename E>
T take_value(expected<T, E>&& result) {
    return std::move(*result);
}

template <typename E>
void take_value(expected<void, E>&& /*result*/) {}

}  // namespace tarvok::try_detail
