// The plugin's page in the host's settings menu, drawn with Dear ImGui.

#include <cfloat>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "../Rotavo.h"

namespace {

void tooltip(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

// A check box on a bool variable, written back in the frame of a click.
void cvarCheckbox(CVarWrapper& cvar, const char* label)
{
    bool value = cvar.getBoolValue();
    if (ImGui::Checkbox(label, &value))
        cvar.setValue(value ? 1 : 0);
}

// The check box label of a preset: its name. An empty label would give the box the
// region's own id, which Dear ImGui refuses with an assertion that ends the game;
// "##" shows the same nothing under an id of its own.
const char* checkboxLabel(const std::string& name) { return name.c_str()[0] == '\0' ? "##" : name.c_str(); }

// Whether Dear ImGui will leave out the next check box, labelled `text`, by its own
// clipping rule (ImGui::IsClippedEx, as Checkbox applies it). Below the region a box
// of any height is out of sight; above it, a box one frame high, which it is unless
// its label runs over several lines. Sets `allBelow` when the box is left out for
// lying below the region whatever its id: then so is every line after it.
bool checkboxClipped(const char* text, bool& allBelow)
{
    ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    ImVec2 pos = window->DC.CursorPos;
    bool below = pos.y >= window->ClipRect.Max.y;
    ImRect box(pos, ImVec2(FLT_MAX, FLT_MAX));
    if (!below) {
        if (std::strchr(text, '\n'))
            return false;
        box.Max.y = pos.y + ImGui::GetFrameHeight();
    }
    if (box.Overlaps(window->ClipRect))
        return false;
    // The id matters only when the box could be the active or the navigation item,
    // which belong to their own windows (ids are seeded by the window). In any other
    // window the rule gives the same answer for id 0, and the label need not be hashed.
    const ImGuiContext& g = *GImGui;
    bool mayBeActiveOrNav = g.ActiveIdWindow == window || g.NavWindow == window;
    bool clipped = ImGui::IsClippedEx(box, mayBeActiveOrNav ? window->GetIDNoKeepAlive(text) : 0);
    allBelow = clipped && below && !mayBeActiveOrNav;
    return clipped;
}

} // namespace

void Rotavo::SetUiContext(uintptr_t ctx) { ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(ctx)); }

void Rotavo::RenderSettings()
{
    ImGui::TextUnformatted(
        "A plugin that shuffles/cycles between selected presets in your garage after a set amount of games.");

    CVarWrapper enabled = consoleManager->getCvar("rv_enabled");
    if (!enabled)
        return;
    cvarCheckbox(enabled, "Enable plugin");
    tooltip("Enables the plugin.");

    CVarWrapper locked = consoleManager->getCvar("LockPreset");
    if (!locked)
        return;
    cvarCheckbox(locked, "Lock Preset");
    tooltip("Locks your current preset, pauses game-shuffle cycle (Change Preset button still available)");

    CVarWrapper changeMode = consoleManager->getCvar("ChangeMode");
    if (!changeMode)
        return;
    bool cycle = changeMode.getBoolValue();
    bool shuffleClicked = ImGui::RadioButton("Shuffle Presets", !cycle);
    ImGui::SameLine();
    tooltip("Shuffles presets randomly.");
    bool cycleClicked = ImGui::RadioButton("Cycle Presets", cycle && !shuffleClicked);
    tooltip("Cycles through presets in garage order.");
    changeMode.setValue(cycleClicked ? 1 : shuffleClicked ? 0 : (cycle ? 1 : 0));

    if (ImGui::Button("Change Preset")) {
        // The task holds the plugin weakly: if the plugin is gone when the
        // host runs it, it does nothing.
        std::weak_ptr<Rotavo> plugin = weak_from_this();
        gameGateway->Execute([plugin](GameWrapper) {
            if (auto self = plugin.lock())
                self->consoleManager->executeCommand("ChangePreset", true);
        });
    }
    tooltip("Based on above switch, shuffles randomly OR changes to next enabled preset.");

    CVarWrapper gameRange = consoleManager->getCvar("game_range");
    if (!gameRange)
        return;
    int range = gameRange.getIntValue();
    if (ImGui::SliderInt("Number of Games", &range, 1, 25, "%d", 0))
        gameRange.setValue(range);

    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Text("Select the checkboxes to enable presets!");

    std::lock_guard lock(presetMutex);
    ImGui::BeginChild("PresetMenu", ImVec2(300, 300), true, 0);
    bool allBelow = false;
    for (size_t i = 0; i < presetNames.size(); ++i) {
        const std::string& name = presetNames[i]; // the list cannot change while the lock is held
        // A check box Dear ImGui leaves out never reads its value nor reports a click:
        // the flag is looked up only for the lines that are drawn.
        bool flag = true;
        if (!allBelow && !checkboxClipped(checkboxLabel(name), allBelow)) {
            auto it = presetEnabled.find(name);
            flag = it == presetEnabled.end() || it->second;
        }
        if (ImGui::Checkbox(checkboxLabel(name), &flag))
            presetEnabled.insert_or_assign(name, flag);
    }
    ImGui::EndChild();

    if (ImGui::Button("Check All"))
        for (const auto& name : presetNames)
            presetEnabled.insert_or_assign(name, true);
    ImGui::SameLine();
    if (ImGui::Button("Uncheck All"))
        for (const auto& name : presetNames)
            presetEnabled.insert_or_assign(name, false);
}
