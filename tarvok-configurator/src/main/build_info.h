#pragma once

#include <string_view>

namespace tarvok {

// The build identity, fixed when the program is built (cmake/BuildInfo.cmake).

// "0.1.0-" followed by the build number in decimal.
extern const std::string_view VERSION_TEXT;
// The first eight lower-case hex digits of the commit that was built, or
// "unknown" when the build could not tell (no git, not a checkout).
extern const std::string_view SOURCE_REVISION;
// The build's date, YYYY-MM-DD in UTC (from SOURCE_DATE_EPOCH when set).
extern const std::string_view BUILD_DATE;

}  // namespace tarvok
