# Build identity of the program, as the library tarvok_build_info with the
# header "build_info.h": VERSION_TEXT, SOURCE_REVISION and BUILD_DATE.
#
# VERSION_TEXT is "0.1.0-" and the build number (TARVOK_BUILD_NUMBER). The
# source revision and the date are found at build time, on every build, by
# BuildInfoWrite.cmake, so they always describe the build that made the
# program and never an earlier one. The generated source is replaced only
# when its text changes, so an unchanged identity costs no recompilation.

if(NOT TARVOK_BUILD_NUMBER MATCHES "^[0-9]+$")
  message(FATAL_ERROR "TARVOK_BUILD_NUMBER must be a decimal number, not '${TARVOK_BUILD_NUMBER}'")
endif()

find_package(Git QUIET)

set(_tarvok_build_info_dir "${CMAKE_BINARY_DIR}/generated/build_info")
set(_tarvok_build_info_source "${_tarvok_build_info_dir}/build_info_values.cpp")

add_custom_target(tarvok_build_info_values
  COMMAND ${CMAKE_COMMAND}
    "-DOUTPUT=${_tarvok_build_info_source}"
    "-DVERSION_TEXT=0.1.0-${TARVOK_BUILD_NUMBER}"
    "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "-DGIT_EXECUTABLE=${GIT_EXECUTABLE}"
    -P "${CMAKE_CURRENT_LIST_DIR}/BuildInfoWrite.cmake"
  BYPRODUCTS "${_tarvok_build_info_source}"
  COMMENT "Build identity: source revision and build date"
  VERBATIM)

add_library(tarvok_build_info STATIC "${_tarvok_build_info_source}")
add_dependencies(tarvok_build_info tarvok_build_info_values)
target_include_directories(tarvok_build_info PUBLIC "${CMAKE_SOURCE_DIR}/tarvok-configurator/src/main")
tarvok_warnings(tarvok_build_info)
