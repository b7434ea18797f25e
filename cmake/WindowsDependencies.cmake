# fmt and Dear ImGui for the mingw-w64 build, where Debian's packages do not
# reach. (Visual Studio builds take both from vcpkg.json: cmake/Dependencies.cmake.)

# fmt is used header-only. A mingw build on Windows gives it to find_package
# (CMAKE_PREFIX_PATH). The cross-build takes the build machine's fmt headers:
# only their folder goes on the include path, never the rest of the machine's
# /usr/include.
find_package(fmt QUIET)
if(NOT TARGET fmt::fmt-header-only)
  if(NOT CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "fmt not found: install it (e.g. vcpkg install fmt) and point CMAKE_PREFIX_PATH at it")
  endif()
  find_path(FMT_HOST_INCLUDE_DIR fmt/format.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(fmt_include ${CMAKE_BINARY_DIR}/_deps/fmt-include)
  file(MAKE_DIRECTORY ${fmt_include})
  file(CREATE_LINK ${FMT_HOST_INCLUDE_DIR}/fmt ${fmt_include}/fmt SYMBOLIC)
  add_library(fmt_header_only INTERFACE)
  target_include_directories(fmt_header_only SYSTEM INTERFACE ${fmt_include})
  target_compile_definitions(fmt_header_only INTERFACE FMT_HEADER_ONLY=1)
  add_library(fmt::fmt-header-only ALIAS fmt_header_only)
endif()

# Dear ImGui from its sources, compiled with this compiler. Debian has no mingw
# build, so on a Linux build machine scripts/fetch-imgui-source.sh unpacks
# Debian's source package of the same version into the build folder (once).
# A mingw build on Windows points ROTAVO_IMGUI_SOURCE_DIR at a checkout of that version.
set(ROTAVO_IMGUI_SOURCE_DIR "" CACHE PATH "Dear ImGui sources (imgui.h, imgui.cpp ...) of the host's version")
set(imgui_dir ${ROTAVO_IMGUI_SOURCE_DIR})
if(NOT imgui_dir)
  if(NOT CMAKE_HOST_UNIX)
    message(FATAL_ERROR "Set ROTAVO_IMGUI_SOURCE_DIR to Dear ImGui ${ROTAVO_IMGUI_VERSION} sources")
  endif()
  set(imgui_deps ${CMAKE_BINARY_DIR}/_deps)
  execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-imgui-source.sh ${imgui_deps} ${ROTAVO_IMGUI_VERSION}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch Dear ImGui ${ROTAVO_IMGUI_VERSION} sources")
  endif()
  set(imgui_dir ${imgui_deps}/imgui-${ROTAVO_IMGUI_VERSION})
endif()
set(IMGUI_INCLUDE_DIR ${imgui_dir})

add_library(imgui_static STATIC
  ${imgui_dir}/imgui.cpp
  ${imgui_dir}/imgui_draw.cpp
  ${imgui_dir}/imgui_tables.cpp
  ${imgui_dir}/imgui_widgets.cpp)
target_include_directories(imgui_static SYSTEM PUBLIC ${imgui_dir})
# Its own code, not ours: its warnings (C++20 deprecations among them) are not shown.
target_compile_options(imgui_static PRIVATE -w)
# Neither the host nor the page uses the clipboard or the IME, so Dear ImGui's
# default handlers for them stay out and with them user32 and imm32.
target_compile_definitions(imgui_static PUBLIC IMGUI_DISABLE_WIN32_FUNCTIONS)
add_library(imgui::imgui ALIAS imgui_static)
