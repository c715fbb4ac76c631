# Dear ImGui 1.86, built from Debian's source package (fetched by
# scripts/setup.sh into the cache) with the project's own configuration
# (gui/config/imconfig_tarvok.h): 32-bit wide characters and the item hooks
# that the GUI tests listen to. The program's definitions that Dear ImGui
# calls are built in by tarvok_imgui_hooks (src/gui/CMakeLists.txt).
set(IMGUI_DIR "${TARVOK_CACHE_DIR}/sources/imgui" CACHE PATH "Unpacked Debian source of imgui")
if(NOT EXISTS "${IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "Dear ImGui sources not found in ${IMGUI_DIR}: run scripts/setup.sh first")
endif()

add_library(imgui STATIC
  ${IMGUI_DIR}/imgui.cpp
  ${IMGUI_DIR}/imgui_draw.cpp
  ${IMGUI_DIR}/imgui_tables.cpp
  ${IMGUI_DIR}/imgui_widgets.cpp
  ${IMGUI_DIR}/imgui_demo.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends
  ${CMAKE_SOURCE_DIR}/tarvok-configurator/src/gui/config)
target_compile_definitions(imgui PUBLIC IMGUI_USER_CONFIG="imconfig_tarvok.h")
set_target_properties(imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Third-party code: its warnings under C++23 (enum arithmetic) are not ours.
target_compile_options(imgui PRIVATE -w)
