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

# Dear ImGui's own checks (IM_ASSERT) in every build that stops at a broken rule
# of the plugin's own (ROTAVO_ASSERTIONS), whatever its type: one that fails ends
# the program with Dear ImGui's message. It applies to every file that includes
# imgui.h, the plugin's included, and to Dear ImGui's own code where this build
# compiles it. It follows ROTAVO_ASSERTIONS, not the tests: msvc-ci builds the
# tests around the player's Rotavo.dll, which keeps Dear ImGui's default
# configuration, the host's.
option(ROTAVO_IMGUI_ASSERTS "Dear ImGui's IM_ASSERT on, ending the program with its message" ${ROTAVO_ASSERTIONS})

# Whether Dear ImGui's own compiled code checks its IM_ASSERTs here, for the test
# that says it does: Debian's archive keeps its asserts, a build from source has
# this build's configuration, and vcpkg's prebuilt library has them in Debug only
# (its Release is compiled with NDEBUG and never sees IMGUI_USER_CONFIG).
if(MSVC)
  set(ROTAVO_IMGUI_CODE_ASSERTS "$<CONFIG:Debug>")
elseif(ROTAVO_IMGUI_FROM_SOURCE OR WIN32)
  set(ROTAVO_IMGUI_CODE_ASSERTS "$<OR:$<BOOL:${ROTAVO_IMGUI_ASSERTS}>,$<CONFIG:Debug>>")
else()
  set(ROTAVO_IMGUI_CODE_ASSERTS 1)
endif()
if(ROTAVO_IMGUI_ASSERTS)
  get_target_property(imgui_target imgui::imgui ALIASED_TARGET)
  if(NOT imgui_target)
    set(imgui_target imgui::imgui)
  endif()
  get_target_property(imgui_type ${imgui_target} TYPE)
  get_target_property(imgui_imported ${imgui_target} IMPORTED)
  set(imgui_scope PUBLIC)
  if(imgui_imported OR imgui_type STREQUAL "INTERFACE_LIBRARY")
    set(imgui_scope INTERFACE)
  endif()
  target_compile_definitions(${imgui_target} ${imgui_scope}
    "IMGUI_USER_CONFIG=\"${CMAKE_SOURCE_DIR}/tests/imgui/imgui_asserts.h\"")
endif()
