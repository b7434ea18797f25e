# The same commit gives the same Rotavo.dll bytes wherever its source and build
# folders are: file paths in the binaries (debug information, __FILE__) are
# written relative to them, and the linker leaves the PE timestamp at 0.
# Paths mapped later take precedence, so the build folder, and Dear ImGui's
# sources fetched into it, come after the source folder.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()
add_compile_options(
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
add_link_options(-Wl,--no-insert-timestamp)
if(ROTAVO_IMGUI_SOURCE_DIR)
  add_compile_options(-ffile-prefix-map=${ROTAVO_IMGUI_SOURCE_DIR}=imgui)
endif()
