# Shared build helpers of the project.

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

# tarvok_library(NAME <target> SOURCES <files...> [PUBLIC_INCLUDE <dir>] [LIBS <libs...>])
function(tarvok_library)
  cmake_parse_arguments(ARG "" "NAME;PUBLIC_INCLUDE" "SOURCES;LIBS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  tarvok_warnings(${ARG_NAME})
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${ARG_NAME} PUBLIC ${ARG_PUBLIC_INCLUDE})
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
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

# The sources of a folder for the system being built: its .cpp files without
# the tests (files ending in _test.cpp), where the files that belong to one
# system only are named in the list of that system, LINUX or WINDOWS, and
# come only into its build. EXCLUDE names files that are built otherwise (a
# program's main.cpp).
# tarvok_sources(<out> <dir> [LINUX <files...>] [WINDOWS <files...>] [EXCLUDE <files...>])
function(tarvok_sources out dir)
  cmake_parse_arguments(ARG "" "" "LINUX;WINDOWS;EXCLUDE" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER _all EXCLUDE REGEX "_test\\.cpp$")
  foreach(_name IN LISTS ARG_LINUX ARG_WINDOWS ARG_EXCLUDE)
    if(NOT EXISTS "${dir}/${_name}")
      message(FATAL_ERROR "tarvok_sources: ${dir}/${_name} does not exist")
    endif()
    list(REMOVE_ITEM _all "${dir}/${_name}")
  endforeach()
  if(WIN32)
    set(_system ${ARG_WINDOWS})
  else()
    set(_system ${ARG_LINUX})
  endif()
  list(TRANSFORM _system PREPEND "${dir}/")
  set(${out} ${_all} ${_system} PARENT_SCOPE)
endfunction()
function(tarvok_test_sources out dir)
  file(GLOB _all CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per *_test.cpp file of `dir`, named <prefix>_<stem>.
# tarvok_tests_per_file(<prefix> <dir> LIBS <libs...> [LABELS <labels...>] [EXCLUDE <file names...>])
function(tarvok_tests_per_file prefix dir)
  if(NOT TARVOK_BUILD_TESTS OR WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;EXCLUDE" ${ARGN})
  tarvok_test_sources(_tests ${dir})
  foreach(_file IN LISTS _tests)
    get_filename_component(_name ${_file} NAME)
    if(_name IN_LIST ARG_EXCLUDE)
      continue()
    endif()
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
