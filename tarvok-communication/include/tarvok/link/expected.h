#pragma once

// The result type of the library and of the application alike:
// tarvok::expected and tarvok::unexpected. With g++ they are std::expected
// and std::unexpected themselves. The libFuzzer build compiles the library
// with clang 14, whose C++20 support cannot instantiate libstdc++ 12's
// <expected>; there a small stand-in with the same interface takes their
// place.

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
