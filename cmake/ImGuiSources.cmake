# Dear ImGui compiled from its sources with this build's compiler and flags, as
# imgui::imgui: for the mingw cross-build, which Debian's package does not reach,
# and for the sanitizer builds, whose checks then see inside Dear ImGui too (a
# use of its heap after the host destroyed its context, for one).
# On a Linux build machine scripts/fetch-imgui-source.sh unpacks Debian's source
# package of ROTAVO_IMGUI_VERSION once into build/_deps of the source tree,
# shared by every build folder that compiles it (the cross-builds, the sanitizer
# builds, the fuzzers); elsewhere ROTAVO_IMGUI_SOURCE_DIR points at a checkout
# of that version.
set(ROTAVO_IMGUI_SOURCE_DIR "" CACHE PATH "Dear ImGui sources (imgui.h, imgui.cpp ...) of the host's version")
set(imgui_dir ${ROTAVO_IMGUI_SOURCE_DIR})
if(NOT imgui_dir)
  if(NOT CMAKE_HOST_UNIX)
    message(FATAL_ERROR "Set ROTAVO_IMGUI_SOURCE_DIR to Dear ImGui ${ROTAVO_IMGUI_VERSION} sources")
  endif()
  set(imgui_deps ${CMAKE_SOURCE_DIR}/build/_deps)
  execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-imgui-source.sh ${imgui_deps} ${ROTAVO_IMGUI_VERSION}
    RESULT_VARIABLE fetch_result)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch Dear ImGui ${ROTAVO_IMGUI_VERSION} sources")
  endif()
  set(imgui_dir ${imgui_deps}/imgui-${ROTAVO_IMGUI_VERSION})
endif()
# Its file names in the binaries do not depend on where it was unpacked.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-ffile-prefix-map=${imgui_dir}=imgui)
endif()
set(IMGUI_INCLUDE_DIR ${imgui_dir})
set(IMGUI_BACKENDS_DIR ${imgui_dir}/backends)

add_library(imgui_static STATIC
  ${imgui_dir}/imgui.cpp
  ${imgui_dir}/imgui_draw.cpp
  ${imgui_dir}/imgui_tables.cpp
  ${imgui_dir}/imgui_widgets.cpp)
target_include_directories(imgui_static SYSTEM PUBLIC ${imgui_dir})
# Its own code, not ours: its warnings (C++20 deprecations among them) are not shown.
target_compile_options(imgui_static PRIVATE -w)
add_library(imgui::imgui ALIAS imgui_static)
