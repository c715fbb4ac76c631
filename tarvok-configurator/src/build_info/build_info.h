#pragma once

#include <string_view>

namespace tarvok {

// The build identity, fixed when the program is built (cmake/BuildInfo.cmake
// from the identity in the top CMakeLists.txt).

// The program's name, "TARvok Configurator".
extern const std::string_view PRODUCT_NAME;
// The maker of the device and of this program.
extern const std::string_view MAKER_NAME;
// The project's version ("0.1.0"), "-" and the build number in decimal.
extern const std::string_view VERSION_TEXT;
// The title of the program's window: the name, " - " and the version text.
extern const std::string_view WINDOW_TITLE;
// The first eight lower-case hex digits of the commit that was built, or
// "unknown" when the build could not tell (no git, not a checkout).
extern const std::string_view SOURCE_REVISION;
// The build's date, YYYY-MM-DD in UTC (from SOURCE_DATE_EPOCH when set).
extern const std::string_view BUILD_DATE;

}  // namespace tarvok
