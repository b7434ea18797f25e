# Libraries from the system: fmt, Dear ImGui and stb, GoogleTest, Google Benchmark.
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

# Dear ImGui 1.86 as Debian builds it: a static, position-independent archive.
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
find_library(STB_LIBRARY NAMES libstb.a stb REQUIRED)
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb)
add_library(imgui_static INTERFACE)
target_include_directories(imgui_static SYSTEM INTERFACE ${IMGUI_INCLUDE_DIR})
target_link_libraries(imgui_static INTERFACE ${IMGUI_LIBRARY} ${STB_LIBRARY})
add_library(imgui::imgui ALIAS imgui_static)
