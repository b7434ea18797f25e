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

include(ImGuiSources)
# Neither the host nor the page uses the clipboard or the IME, so Dear ImGui's
# default handlers for them stay out and with them user32 and imm32.
target_compile_definitions(imgui_static PUBLIC IMGUI_DISABLE_WIN32_FUNCTIONS)
