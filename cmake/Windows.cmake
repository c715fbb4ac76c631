# The Windows x86-64 build with mingw-w64 (see cmake/mingw-w64-x86_64.cmake).
#
# Every executable is linked statically, so that it needs no DLL beyond the
# system's: libgcc, libstdc++, winpthreads, SDL2 and fmt all go into the file.
# The program itself is a GUI-subsystem executable without a console, with
# its version and icon resources (tarvok_windows_gui_executable).

# SDL2, GoogleTest and fmt, built for mingw-w64 from Debian's source packages
# by scripts/build-windows-deps.sh into the project's cache.
set(TARVOK_MINGW_PREFIX "${TARVOK_CACHE_DIR}/mingw/prefix" CACHE PATH
  "Libraries built for mingw-w64 by scripts/build-windows-deps.sh")
if(NOT EXISTS "${TARVOK_MINGW_PREFIX}/lib/cmake/SDL2" OR NOT EXISTS "${TARVOK_MINGW_PREFIX}/lib/cmake/fmt")
  message(FATAL_ERROR "SDL2 and fmt for mingw-w64 not found in ${TARVOK_MINGW_PREFIX}: "
    "run scripts/build-windows-deps.sh (or scripts/setup.sh --windows) first")
endif()
# The toolchain file confines package searches to the find root: the prefix
# joins it.
list(APPEND CMAKE_FIND_ROOT_PATH "${TARVOK_MINGW_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${TARVOK_MINGW_PREFIX}")

enable_language(RC)

# Wide-character Win32 API throughout, and no min/max macros from <windows.h>.
add_compile_definitions(UNICODE _UNICODE NOMINMAX)
add_link_options(-static -static-libgcc -static-libstdc++)

find_program(TARVOK_ICOTOOL icotool NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARVOK_ICOTOOL)
  message(FATAL_ERROR "icotool not found: run scripts/setup.sh --windows (icoutils)")
endif()

# Makes `target` the Windows program: GUI subsystem (-mwindows) with the
# wide-character start-up (-municode, which calls wmain), and the resources
# of res/windows: the version information (the program's identity from the
# top CMakeLists.txt) and the file icon, a .ico holding the 256 x 256 window
# icon as its one PNG-compressed image.
function(tarvok_windows_gui_executable target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE TRUE)
  target_compile_options(${target} PRIVATE -municode)
  target_link_options(${target} PRIVATE -mwindows -municode)

  set(_res "${CMAKE_SOURCE_DIR}/tarvok-configurator/res")
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/windows-resources")
  set(TARVOK_ICON_FILE "${_out}/tarvok-configurator.ico")
  add_custom_command(OUTPUT "${TARVOK_ICON_FILE}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_out}"
    COMMAND ${TARVOK_ICOTOOL} -c "--raw=${_res}/tarvok-icon.png" -o "${TARVOK_ICON_FILE}"
    DEPENDS "${_res}/tarvok-icon.png"
    COMMENT "Making the file icon"
    VERBATIM)

  set(TARVOK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
  set(TARVOK_VERSION_MINOR ${PROJECT_VERSION_MINOR})
  set(TARVOK_VERSION_PATCH ${PROJECT_VERSION_PATCH})
  set(_rc "${_out}/tarvok-configurator.rc")
  configure_file("${_res}/windows/tarvok-configurator.rc.in" "${_rc}" @ONLY)
  # The icon is a source of its own as well, so that its rule runs first.
  set_source_files_properties("${_rc}" PROPERTIES OBJECT_DEPENDS "${TARVOK_ICON_FILE}")
  target_sources(${target} PRIVATE "${_rc}" "${TARVOK_ICON_FILE}")
endfunction()
