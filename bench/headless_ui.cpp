/*
 * Owns a Dear ImGui context set up to draw without a window.
 */
#include "headless_ui.h"

namespace rotavo_bench {

HeadlessUi::HeadlessUi() : context_(ImGui::CreateContext())
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 800);
    unsigned char* pixels;
    int width, height;
    // Called to build the font atlas, which NewFrame needs; the pixels go unused.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

} // namespace rotavo_bench
