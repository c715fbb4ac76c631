#pragma once

// The library's result type. With g++ this is std::expected itself. The
// libFuzzer build compiles the library with clang 14, whose C++20 support
// cannot instantiate libstdc++ 12's <expected>; there a small stand-in with
// the same interface takes its place.

#include <version>

#if defined(__cpp_lib_expected)
#include <expected>
namespace tarvok {
using std::expected;
using std::unexpected;
}  // namespace tarvok
#else
#include "tarvok/link/expected_fallback.h"
#endif
