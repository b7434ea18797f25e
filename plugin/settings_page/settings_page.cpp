// The plugin's page in the host's settings menu, drawn with Dear ImGui.

#include <cstdio>

#include <imgui.h>

#include "../Rotavo.h"
#include "../checks.h"
#include "../names.h"

namespace {

void tooltip(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

// A check box on a bool variable, written back in the frame of a click. Returns
// the value shown, the click's included.
bool cvarCheckbox(CVarWrapper& cvar, const char* label)
{
    bool value = cvar.getBoolValue();
    if (ImGui::Checkbox(label, &value))
        cvar.setValue(value ? 1 : 0);
    return value;
}

// The check box label of a preset: its name. An empty label would give the box the
// region's own id, which Dear ImGui refuses with an assertion that ends the game;
// "##" shows the same nothing under an id of its own.
const char* checkboxLabel(const std::string& name) { return name.c_str()[0] == '\0' ? "##" : name.c_str(); }

// How far the count has come towards the next switch, and what that means for the
// player: the plugin switched off or the preset locked stop the automatic switch,
// and a range of 0 or less switches at every map load, lock or not.
void matchProgress(bool enabled, bool locked, int count, int range)
{
    float fraction = 1.0f;
    if (range > 0)
        fraction = count <= 0 ? 0.0f : count >= range ? 1.0f : float(count) / float(range);
    char counted[80];
    const char* text = counted;
    const char* unit = range == 1 ? "match" : "matches";
    if (!enabled)
        text = "Plugin off: no preset will be switched";
    else if (range <= 0)
        text = "Every map load switches the preset";
    else if (locked)
        text = "Preset locked: match counting is paused";
    else if (count >= range)
        std::snprintf(counted, sizeof(counted), "%d of %d %s: the next map load switches", count, range, unit);
    else
        std::snprintf(counted, sizeof(counted), "%d of %d %s", count, range, unit);
    ImGui::ProgressBar(fraction, ImVec2(ImGui::CalcItemWidth(), 0.0f), text); // as wide as the slider above
}

} // namespace

void Rotavo::SetUiContext(uintptr_t ctx) { ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(ctx)); }

// The module keeps no pointer to the host's context once the plugin is unloaded:
// the host may destroy the context at any time after, and the module may stay loaded.
void Rotavo::forgetUiContext() { ImGui::SetCurrentContext(nullptr); }

void Rotavo::RenderSettings()
{
    ImGui::TextUnformatted(
        "A plugin that shuffles/cycles between selected presets in your garage after a set amount of games.");

    CVarWrapper enabled = consoleManager->getCvar(rotavo::kEnabledVar);
    if (!enabled)
        return;
    bool pluginOn = cvarCheckbox(enabled, "Enable plugin");
    tooltip("Enables the plugin.");

    CVarWrapper locked = consoleManager->getCvar(rotavo::kLockPresetVar);
    if (!locked)
        return;
    bool presetLockedOn = cvarCheckbox(locked, "Lock Preset");
    tooltip("Locks your current preset, pauses game-shuffle cycle (Change Preset button still available)");

    CVarWrapper changeMode = consoleManager->getCvar(rotavo::kChangeModeVar);
    if (!changeMode)
        return;
    bool cycle = changeMode.getBoolValue();
    bool shuffleClicked = ImGui::RadioButton("Shuffle Presets", !cycle);
    ImGui::SameLine();
    tooltip("Shuffles presets randomly.");
    bool cycleClicked = ImGui::RadioButton("Cycle Presets", cycle && !shuffleClicked);
    tooltip("Cycles through presets in garage order.");
    // Written in every frame, clicked or not: whatever text was set at the console,
    // the variable then holds the 0 or 1 the buttons show, and the next switch and
    // the kept value agree with the page.
    const bool cycleNow = cycleClicked || (cycle && !shuffleClicked);
    changeMode.setValue(cycleNow ? 1 : 0);

    if (ImGui::Button("Change Preset")) {
        // The task holds the plugin weakly: if the plugin is gone when the
        // host runs it, it does nothing.
        std::weak_ptr<Rotavo> plugin = weak_from_this();
        gameGateway->Execute([plugin](GameWrapper) {
            if (auto self = plugin.lock())
                self->consoleManager->executeCommand(rotavo::kChangePresetCommand, true);
        });
    }
    tooltip("Based on above switch, shuffles randomly OR changes to next enabled preset.");

    CVarWrapper gameRange = consoleManager->getCvar(rotavo::kGameRangeVar);
    if (!gameRange)
        return;
    int range = gameRange.getIntValue();
    if (ImGui::SliderInt("Number of Games", &range, 1, 25, "%d", 0))
        gameRange.setValue(range);

    // Without game_count there is nothing to show progress of; the page goes on.
    CVarWrapper gameCount = consoleManager->getCvar(rotavo::kGameCountVar);
    if (gameCount) {
        matchProgress(pluginOn, presetLockedOn, gameCount.getIntValue(), range);
        tooltip("Matches counted since the last switch. Once they reach Number of Games, the next map load "
                "switches the preset.");
    }

    // The worn preset is read on the game thread, where game calls are safe. One
    // put on by hand raises no event, so a page just opened asks for it once; in
    // the frames that follow nothing is queued.
    const int frame = ImGui::GetFrameCount();
    if (frame != lastPageFrame + 1) {
        std::weak_ptr<Rotavo> plugin = weak_from_this();
        gameGateway->Execute([plugin](GameWrapper) {
            if (auto self = plugin.lock())
                self->storeWornPreset();
        });
    }
    lastPageFrame = frame;

    SwitchSetting setting;
    setting.enabled = pluginOn;
    setting.cycle = cycleNow;

    std::lock_guard lock(presetMutex);
    PresetView& view = presetView;
    setting.garage = wornKnown;
    setting.worn = wornPreset;
    const PresetSource source{presetNames, presetNameOrder, presetNamesWithLineBreak, presetListChanges, presetEnabled};
    view.refresh(source, setting);
    if (!view.nextPreset.empty())
        ImGui::TextUnformatted(view.nextPreset.c_str(), view.nextPreset.c_str() + view.nextPreset.size());

    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Text("Select the checkboxes to enable presets!");
    ImGui::Text("%d of %d presets ticked", view.tickedLines, view.lines);
    if (!view.warning.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 0.0f, 1.0f));
        ImGui::TextUnformatted(view.warning.c_str(), view.warning.c_str() + view.warning.size());
        ImGui::PopStyleColor();
    }

    // The box and its label as wide as the region below.
    if (view.filter.draw("Filter", widthBesideLabel("Filter")))
        view.filterEdited(source);
    const bool filtered = view.filter.active();

    ImGui::BeginChild("PresetMenu", ImVec2(kPresetListWidth, kPresetListHeight), true, 0);
    auto presetLine = [this](size_t i) {
        // A position past the list comes only from a list changed without its change
        // count: a test build stops, a player's leaves the line out rather than read it.
        if (!ROTAVO_INVARIANT(i < presetNames.size()))
            return;
        const std::string& name = presetNames[i]; // the list cannot change while the lock is held
        auto it = presetEnabled.flags().find(name);
        bool flag = it == presetEnabled.flags().end() || it->second;
        if (ImGui::Checkbox(checkboxLabel(name), &flag))
            presetEnabled.set(name, flag);
    };
    // Dear ImGui's clipper submits only the lines in view, and the one keyboard or
    // gamepad navigation is on or moving to; it places the others by the height of
    // the first line it draws. A name with a line break makes a taller line, so each
    // such line is drawn on its own, and a clipper covers each run of one-line names
    // between them. Line k of `count` shows the preset at positionOf(k); `tallLines`
    // holds the taller lines, ascending.
    auto drawLines = [&](size_t count, const std::vector<uint32_t>& tallLines, auto positionOf) {
        ImGuiListClipper clipper;
        size_t runStart = 0;
        for (size_t k = 0; k <= tallLines.size(); ++k) {
            size_t tall = k < tallLines.size() ? tallLines[k] : count;
            if (!ROTAVO_INVARIANT(tall >= runStart && tall <= count))
                continue; // the list has changed without its index: draw what is sure
            if (tall > runStart) {
                clipper.Begin(int(tall - runStart));
                while (clipper.Step())
                    for (int line = clipper.DisplayStart; line < clipper.DisplayEnd; ++line)
                        presetLine(positionOf(runStart + size_t(line)));
                clipper.End();
            }
            if (tall < count)
                presetLine(positionOf(tall));
            runStart = tall + 1;
        }
    };
    if (!filtered)
        drawLines(presetNames.size(), presetNamesWithLineBreak, [](size_t k) { return k; });
    else if (view.shown.empty())
        ImGui::TextUnformatted("No preset matches the filter");
    else
        drawLines(view.shown.size(), view.shownWithLineBreak, [&](size_t k) { return size_t(view.shown[k]); });
    ImGui::EndChild();

    auto tickAll = [&](bool flag) {
        for (const auto& name : presetNames)
            presetEnabled.set(name, flag);
    };
    if (ImGui::Button("Check All"))
        tickAll(true);
    ImGui::SameLine();
    if (ImGui::Button("Uncheck All"))
        tickAll(false);
    if (filtered) {
        auto tickShown = [&](bool flag) {
            for (uint32_t i : view.shown)
                if (ROTAVO_INVARIANT(i < presetNames.size()))
                    presetEnabled.set(presetNames[i], flag);
        };
        ImGui::SameLine();
        if (ImGui::Button("Check Shown"))
            tickShown(true);
        ImGui::SameLine();
        if (ImGui::Button("Uncheck Shown"))
            tickShown(false);
    }
}
