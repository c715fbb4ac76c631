# Shared build helpers of the project.

# The systems the program is built for. Each names its own source files
# (`_linux`, `_windows`); any other system stops here rather than being built
# as one of them.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(TARVOK_SYSTEM LINUX)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(TARVOK_SYSTEM WINDOWS)
else()
  message(FATAL_ERROR "The TARvok Configurator is built for Linux or Windows, not for ${CMAKE_SYSTEM_NAME}")
endif()

# Warnings for the project's own code, treated as errors.
function(tarvok_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ 12 reports these inside libstdc++'s own string and algorithm code
      # once optimised builds inline it (known false positives); they stay
      # warnings there.
      target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=array-bounds
        -Wno-error=stringop-overflow -Wno-error=stringop-overread)
    endif()
  endif()
endfunction()

# The files for the system being built, relative to `dir` unless absolute:
# COMMON on every system, the LINUX or the WINDOWS list on its own. Every
# file named, of either system, must exist.
# tarvok_system_sources(<out> <dir> [COMMON <files...>] [LINUX <files...>] [WINDOWS <files...>])
function(tarvok_system_sources out dir)
  cmake_parse_arguments(ARG "" "" "COMMON;LINUX;WINDOWS" ${ARGN})
  foreach(_name IN LISTS ARG_COMMON ARG_LINUX ARG_WINDOWS)
    cmake_path(ABSOLUTE_PATH _name BASE_DIRECTORY "${dir}" OUTPUT_VARIABLE _path)
    if(NOT EXISTS "${_path}")
      message(FATAL_ERROR "${_path} is listed but does not exist")
    endif()
  endforeach()
  set(_files)
  foreach(_name IN LISTS ARG_COMMON ARG_${TARVOK_SYSTEM})
    cmake_path(ABSOLUTE_PATH _name BASE_DIRECTORY "${dir}" OUTPUT_VARIABLE _path)
    list(APPEND _files "${_path}")
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# The include surface of a room of the application (a folder of src/ whose
# files are included as "<room>/<name>.h"): a folder of the build tree that
# holds the room alone, under its name, as a link to its sources. A target
# that publishes it shows its users that room and no other, so an include
# of a room the target does not link fails to build.
function(tarvok_room_surface out room_dir)
  get_filename_component(_room "${room_dir}" NAME)
  set(_surface "${CMAKE_BINARY_DIR}/rooms/${_room}")
  set(_target "")
  if(IS_SYMLINK "${_surface}/${_room}")
    file(READ_SYMLINK "${_surface}/${_room}" _target)
  endif()
  if(NOT _target STREQUAL room_dir)
    file(MAKE_DIRECTORY "${_surface}")
    file(REMOVE "${_surface}/${_room}")
    file(CREATE_LINK "${room_dir}" "${_surface}/${_room}" SYMBOLIC)
  endif()
  set(${out} "${_surface}" PARENT_SCOPE)
endfunction()

# tarvok_library(NAME <target> [ROOM] [PUBLIC_INCLUDE <dir>]
#                [SOURCES <files...>] [LINUX <files...>] [WINDOWS <files...>]
#                [LIBS <public libs...>] [PRIVATE_LIBS <libs...>])
# A static library of the sources of the current folder (named relative to
# it; LINUX and WINDOWS only on that system). ROOM: the folder is a room of
# the application and the library publishes its include surface. LIBS are
# what the library's headers need, so its users get them too; PRIVATE_LIBS
# are for its sources alone.
function(tarvok_library)
  cmake_parse_arguments(ARG "ROOM" "NAME;PUBLIC_INCLUDE" "SOURCES;LINUX;WINDOWS;LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarvok_library(${ARG_NAME}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  tarvok_system_sources(_sources "${CMAKE_CURRENT_SOURCE_DIR}"
    COMMON ${ARG_SOURCES} LINUX ${ARG_LINUX} WINDOWS ${ARG_WINDOWS})
  add_library(${ARG_NAME} STATIC ${_sources})
  tarvok_warnings(${ARG_NAME})
  if(ARG_ROOM)
    tarvok_room_surface(_surface "${CMAKE_CURRENT_SOURCE_DIR}")
    target_include_directories(${ARG_NAME} PUBLIC "${_surface}")
  endif()
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${ARG_NAME} PUBLIC ${ARG_PUBLIC_INCLUDE})
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tarvok_test(NAME <target> SOURCES <files...> [LIBS <libs...>] [LABELS <labels...>])
# A GoogleTest executable whose cases are registered with CTest one by one.
function(tarvok_test)
  if(NOT TARVOK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  tarvok_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# One GoogleTest executable per test file of the current folder (Linux
# builds), named <prefix>_<stem>: "<prefix>_shared_state_test" for
# shared_state_test.cpp.
# tarvok_tests_per_file(<prefix> TESTS <files...> LIBS <libs...> [LABELS <labels...>])
function(tarvok_tests_per_file prefix)
  if(NOT TARVOK_BUILD_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "TESTS;LIBS;LABELS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarvok_tests_per_file(${prefix}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  tarvok_system_sources(_tests "${CMAKE_CURRENT_SOURCE_DIR}" COMMON ${ARG_TESTS})
  foreach(_file IN LISTS _tests)
    get_filename_component(_stem ${_file} NAME_WE)
    string(REGEX REPLACE "_test$" "" _stem ${_stem})
    tarvok_test(NAME ${prefix}_${_stem}_test SOURCES ${_file} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
  endforeach()
endfunction()

# A GoogleTest executable that runs whole under umockdev-wrapper, against a
# fake device tree. The wrapper preloads umockdev's library: the
# AddressSanitizer runtime of the debug build would otherwise insist on being
# first in the preload list, and under ThreadSanitizer umockdev's own worker
# thread needs a suppression.
# tarvok_umockdev_test(NAME <target> SOURCES <files...> LIBS <libs...> [LABELS <labels...>])
function(tarvok_umockdev_test)
  if(NOT TARVOK_BUILD_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
  find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  tarvok_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} PkgConfig::UMOCKDEV GTest::gtest GTest::gtest_main)
  add_test(NAME ${ARG_NAME} COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:${ARG_NAME}>)
  set(_labels ${ARG_LABELS} umockdev)
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS "${_labels}"
    ENVIRONMENT "ASAN_OPTIONS=verify_asan_link_order=0;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tarvok-configurator/src/platform/umockdev_tsan.supp")
endfunction()
