# Fails when a source of the plugin includes Dear ImGui's internal header: the
# module follows the host's Dear ImGui version, and only the public API stays put.
# -DDIR=<folder to search>
file(GLOB_RECURSE sources "${DIR}/*.cpp" "${DIR}/*.h")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]imgui_internal\\.h[>\"]")
  if(lines)
    list(APPEND found "${source}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "these include imgui_internal.h: ${found}")
endif()
