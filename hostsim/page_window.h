#pragma once

// The host's drawing pass of a plugin's page, the one both the headless page and
// the desktop window draw: a fixed window titled with the page's menu title, the
// host's context handed over, then RenderSettings.

#include <functional>
#include <string>

#include <imgui.h>

#include "corvex/plugin.h"

namespace corvex::sim {

// The host's windows stay where it puts them, at the size it gives them.
inline constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

// Draws the page in a window at `pos` of `size`; returns the title it drew under.
// A strict host holds its own lock meanwhile. `aroundRender`, when given, runs
// inside the window with the page's RenderSettings as its argument, for a caller
// that watches what the page draws.
std::string drawPluginPage(Corvex::Plugin::PluginSettingsWindow& page, ImGuiContext* ctx, ImVec2 pos, ImVec2 size,
                           const std::function<void(const std::function<void()>& render)>& aroundRender = {});

} // namespace corvex::sim
