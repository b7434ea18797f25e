#pragma once

// A Dear ImGui context with no window behind it: enough to draw frames and
// measure them.

#include <imgui.h>

namespace rotavo_bench {

class HeadlessUi {
public:
    HeadlessUi();
    ~HeadlessUi();
    ImGuiContext* context() const { return context_; }

    // One frame: the host's window titled "Rotavo" around draw().
    template <typename Draw> void frame(Draw&& draw)
    {
        ImGui::SetCurrentContext(context_);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 720));
        ImGui::Begin("Rotavo");
        draw();
        ImGui::End();
        ImGui::Render();
    }

    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

private:
    ImGuiContext* context_;
};

} // namespace rotavo_bench
