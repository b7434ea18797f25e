# Libraries: from the system on Linux (fmt, Dear ImGui and stb, GoogleTest, Google
# Benchmark), from vcpkg.json with Visual Studio, and fmt's headers with Dear
# ImGui's sources for the mingw cross-build.
find_package(Threads REQUIRED)

# The plugin draws into the host's Dear ImGui context, so both must be built from
# this version with the same configuration.
set(ROTAVO_IMGUI_VERSION 1.86)

if(MSVC)
  # Through the vcpkg toolchain, which installs what vcpkg.json lists; Dear ImGui
  # is a static library there, as here, so each module keeps its own copy.
  find_package(fmt CONFIG REQUIRED)
  find_package(imgui CONFIG REQUIRED)
  get_target_property(imgui_include_dirs imgui::imgui INTERFACE_INCLUDE_DIRECTORIES)
  find_path(IMGUI_INCLUDE_DIR imgui.h PATHS ${imgui_include_dirs} NO_DEFAULT_PATH REQUIRED)
elseif(WIN32)
  include(WindowsDependencies)
else()
  find_package(fmt REQUIRED)
  find_library(STB_LIBRARY NAMES libstb.a stb REQUIRED)
  find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb)

  # Debian's archive is compiled without the sanitizers: their checks would be
  # blind inside it. The asan and tsan presets turn this on.
  option(ROTAVO_IMGUI_FROM_SOURCE "Compile Dear ImGui from Debian's source package with this build's flags" OFF)
  if(ROTAVO_IMGUI_FROM_SOURCE)
    include(ImGuiSources)
  else()
    # Dear ImGui as Debian builds it: a static, position-independent archive.
    find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
    find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
    set(IMGUI_BACKENDS_DIR /usr/share/doc/libimgui-dev/examples/backends)
    add_library(imgui_static INTERFACE)
    target_include_directories(imgui_static SYSTEM INTERFACE ${IMGUI_INCLUDE_DIR})
    target_link_libraries(imgui_static INTERFACE ${IMGUI_LIBRARY} ${STB_LIBRARY})
    add_library(imgui::imgui ALIAS imgui_static)
  endif()
endif()

file(STRINGS ${IMGUI_INCLUDE_DIR}/imgui.h imgui_version_line REGEX "^#define IMGUI_VERSION +\"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" imgui_found_version "${imgui_version_line}")
if(NOT imgui_found_version STREQUAL ROTAVO_IMGUI_VERSION)
  message(FATAL_ERROR "Dear ImGui in ${IMGUI_INCLUDE_DIR} is version '${imgui_found_version}'; "
                      "the host uses ${ROTAVO_IMGUI_VERSION}")
endif()
