/*
 * Draws one plugin page between a paired Begin and End, either directly or through the caller's
 * wrapper, which then decides when the page's own drawing runs.
 */
#include "page_window.h"

#include <cstdint>

#include "sdk/host.h"

namespace corvex::sim {

std::string drawPluginPage(Corvex::Plugin::PluginSettingsWindow& page, ImGuiContext* ctx, ImVec2 pos, ImVec2 size,
                           const std::function<void(const std::function<void()>& render)>& aroundRender)
{
    // A strict host draws its plugins' pages under its own lock.
    auto hostLock = corvex::sdk::Host::get().enterHost();
    // Dear ImGui also derives the window's identity from this title.
    std::string title = page.GetMenuTitle();
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::Begin(title.c_str(), nullptr, kFixedWindow);
    auto render = [&] {
        corvex::sdk::Host::DrawingPass drawing;
        // Handed over before RenderSettings because a module with its own copy of Dear ImGui has
        // its own current context.
        page.SetUiContext(reinterpret_cast<uintptr_t>(ctx));
        page.RenderSettings();
    };
    if (aroundRender)
        aroundRender(render);
    else
        render();
    ImGui::End();
    return title;
}

} // namespace corvex::sim
