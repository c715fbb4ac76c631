# Build identity of the program, as the library tarvok_build_info with the
# header "build_info/build_info.h" (tarvok-configurator/src/build_info): PRODUCT_NAME, MAKER_NAME, VERSION_TEXT, WINDOW_TITLE,
# SOURCE_REVISION and BUILD_DATE.
#
# The first four are the identity that the top CMakeLists.txt defines
# (TARVOK_PRODUCT_NAME, TARVOK_MAKER_NAME, TARVOK_VERSION_TEXT: the project's
# version, "-" and TARVOK_BUILD_NUMBER, and TARVOK_WINDOW_TITLE); they are
# written when the build is configured, into build_identity.cpp and, for
# scripts that run outside CTest, into identity.env of the build directory
# (shell assignments: TARVOK_PRODUCT_NAME='...' and so on). The source
# revision and the date are found at build time, on every build, by
# BuildInfoWrite.cmake, so they always describe the build that made the
# program and never an earlier one. The generated sources are replaced only
# when their text changes, so an unchanged identity costs no recompilation.

if(NOT TARVOK_BUILD_NUMBER MATCHES "^[0-9]+$")
  message(FATAL_ERROR "TARVOK_BUILD_NUMBER must be a decimal number, not '${TARVOK_BUILD_NUMBER}'")
endif()
# The texts go into C++ string literals, the Windows resource script and
# single-quoted shell words as they are: nothing in them may need escaping.
foreach(_var TARVOK_PRODUCT_NAME TARVOK_MAKER_NAME TARVOK_VERSION_TEXT TARVOK_WINDOW_TITLE)
  if("${${_var}}" STREQUAL "" OR "${${_var}}" MATCHES "[\"'\\\\$`\n]")
    message(FATAL_ERROR "${_var} must be a plain text without quotes, backslashes, '$' or '`', "
      "not '${${_var}}'")
  endif()
endforeach()

find_package(Git QUIET)

set(_tarvok_build_info_dir "${CMAKE_BINARY_DIR}/generated/build_info")
set(_tarvok_build_identity_source "${_tarvok_build_info_dir}/build_identity.cpp")
set(_tarvok_build_info_source "${_tarvok_build_info_dir}/build_info_values.cpp")

file(CONFIGURE OUTPUT "${_tarvok_build_identity_source}" @ONLY CONTENT
"// Generated when the build is configured, by cmake/BuildInfo.cmake.
#include \"build_info/build_info.h\"

namespace tarvok {

constinit const std::string_view PRODUCT_NAME = \"@TARVOK_PRODUCT_NAME@\";
constinit const std::string_view MAKER_NAME = \"@TARVOK_MAKER_NAME@\";
constinit const std::string_view VERSION_TEXT = \"@TARVOK_VERSION_TEXT@\";
constinit const std::string_view WINDOW_TITLE = \"@TARVOK_WINDOW_TITLE@\";

}  // namespace tarvok
")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/identity.env" @ONLY CONTENT
"# The program's identity in this build (cmake/BuildInfo.cmake).
TARVOK_PRODUCT_NAME='@TARVOK_PRODUCT_NAME@'
TARVOK_MAKER_NAME='@TARVOK_MAKER_NAME@'
TARVOK_VERSION_TEXT='@TARVOK_VERSION_TEXT@'
TARVOK_WINDOW_TITLE='@TARVOK_WINDOW_TITLE@'
")

add_custom_target(tarvok_build_info_values
  COMMAND ${CMAKE_COMMAND}
    "-DOUTPUT=${_tarvok_build_info_source}"
    "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "-DGIT_EXECUTABLE=${GIT_EXECUTABLE}"
    -P "${CMAKE_CURRENT_LIST_DIR}/BuildInfoWrite.cmake"
  BYPRODUCTS "${_tarvok_build_info_source}"
  COMMENT "Build identity: source revision and build date"
  VERBATIM)

add_library(tarvok_build_info STATIC "${_tarvok_build_identity_source}" "${_tarvok_build_info_source}")
add_dependencies(tarvok_build_info tarvok_build_info_values)
tarvok_room_surface(_tarvok_build_info_surface "${CMAKE_SOURCE_DIR}/tarvok-configurator/src/build_info")
target_include_directories(tarvok_build_info PUBLIC "${_tarvok_build_info_surface}")
tarvok_warnings(tarvok_build_info)
