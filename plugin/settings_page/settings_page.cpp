// The plugin's page in the host's settings menu, drawn with Dear ImGui.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <imgui.h>

#include "../checks.h"
#include "../names.h"
#include "preset_lines.h"
#include "settings_page.h"

namespace rotavo {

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

// How far the count has come towards the next switch, and what that means for the
// player: the plugin switched off or the preset locked stop the automatic switch,
// and a range of 0 or less switches at every map load, lock or not. A due switch
// says what it puts on, `dueWhat`, when the page knows; else what the ticks give:
// with one name ticked that one, with none nothing, as the warning below says.
// Written into `text`, kept from frame to frame so that it keeps its room.
void matchProgress(const PresetView& view, bool enabled, bool locked, int count, int range, std::string& text)
{
    const float fraction = range > 0 ? std::clamp(float(count) / float(range), 0.0f, 1.0f) : 1.0f;
    const int ticked = view.tickedNames;
    text.clear();
    if (!enabled) {
        text = "Plugin off: no preset will be switched";
    } else if (range <= 0) {
        text = ticked == 0 ? "Every map load would switch, but nothing is ticked"
            : ticked == 1  ? "Every map load puts on the one ticked preset"
                           : "Every map load switches the preset";
    } else if (locked) {
        text = "Preset locked: match counting is paused";
    } else {
        fmt::format_to(std::back_inserter(text), "{} of {} {}", count, range, range == 1 ? "match" : "matches");
        if (count >= range) {
            const std::string_view due = !view.dueWhat.empty() ? std::string_view(view.dueWhat)
                : ticked == 0                                  ? "nothing is ticked to put on"
                : ticked == 1                                  ? "the next map load puts on the one ticked preset"
                                                               : "the next map load switches the preset";
            text += ": ";
            text += due;
        }
    }
    ImGui::ProgressBar(fraction, ImVec2(ImGui::CalcItemWidth(), 0.0f), text.c_str()); // as wide as the slider above
}

} // namespace

void SettingsPage::setUiContext(uintptr_t ctx) { ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(ctx)); }

// The host may destroy its context at any time after the plugin is unloaded, and the
// module may stay loaded.
void SettingsPage::forgetUiContext() { ImGui::SetCurrentContext(nullptr); }

void SettingsPage::render()
{
    // A context, or a window, the page has not been drawn in before (a host that built
    // its interface anew): what the page knew of the garage is not taken on.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID drawnHere = ImGui::GetID("##drawn before");
    if (!storage->GetBool(drawnHere)) {
        storage->SetBool(drawnHere, true);
        presets_.pageReadGoesStale();
    }
    ImGui::TextUnformatted(
        "A plugin that shuffles/cycles between selected presets in your garage after a set amount of games.");

    CVarWrapper enabled = plugin_.consoleManager->getCvar(rotavo::kEnabledVar);
    if (!enabled)
        return;
    bool pluginOn = cvarCheckbox(enabled, "Enable plugin");
    tooltip("Enables the plugin.");

    CVarWrapper locked = plugin_.consoleManager->getCvar(rotavo::kLockPresetVar);
    if (!locked)
        return;
    bool presetLockedOn = cvarCheckbox(locked, "Lock Preset");
    tooltip("Locks your current preset, pauses game-shuffle cycle (Change Preset button still available)");

    CVarWrapper changeMode = plugin_.consoleManager->getCvar(rotavo::kChangeModeVar);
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
        // The task holds the page weakly: if the plugin is gone when the host runs
        // it, it does nothing.
        plugin_.gameGateway->Execute([page = self_](GameWrapper) {
            if (auto self = page.lock())
                self->plugin_.consoleManager->executeCommand(kChangePresetCommand, true);
        });
    }
    tooltip("Based on above switch, shuffles randomly OR changes to next enabled preset.");

    CVarWrapper gameRange = plugin_.consoleManager->getCvar(rotavo::kGameRangeVar);
    if (!gameRange)
        return;
    int range = gameRange.getIntValue();
    if (ImGui::SliderInt("Number of Games", &range, 1, 25, "%d", 0))
        gameRange.setValue(range);

    // While the page is drawn, a read of the garage is always queued.
    if (reads_.drawn())
        queueRead();

    SwitchSetting setting;
    setting.enabled = pluginOn;
    setting.cycle = cycleNow;
    setting.locked = presetLockedOn;
    // Without game_count there is nothing to show progress of; the page goes on.
    // Read before the list is locked, as every host call is.
    CVarWrapper gameCount = plugin_.consoleManager->getCvar(rotavo::kGameCountVar);
    const std::optional<int> count = gameCount ? std::optional<int>(gameCount.getIntValue()) : std::nullopt;

    presets_.withLock([&](Presets::View& list) {
        drawPresetPart(list, PageRead{list.pageRead(), list.pageReadVersion(), list.pageReadStands()}, setting, range,
                       count);
    });
}

void SettingsPage::drawPresetPart(Presets::View& list, const PageRead& read, const SwitchSetting& setting, int range,
                                  std::optional<int> count)
{
    PresetView& view = view_;
    view.refresh(list, read, setting);

    if (count) {
        matchProgress(view, setting.enabled, setting.locked, *count, range, progressText_);
        tooltip("Matches counted since the last switch. Once they reach Number of Games, the next map load "
                "switches the preset.");
    }
    if (!view.wearing.empty())
        ImGui::TextDisabled("%s", view.wearing.c_str());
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

    // The box, its label and its help as wide as the region below.
    if (view.filter.draw("Filter", kPresetListWidth))
        view.filterEdited(list);
    const bool filtered = view.filter.active();
    if (filtered)
        ImGui::TextDisabled("%d of %d shown", int(view.shown.size()), int(list.names().size()));

    const std::vector<std::string>& names = list.names();
    ImGui::BeginChild("PresetMenu", ImVec2(kPresetListWidth, kPresetListHeight), true, 0);
    auto presetLine = [&](size_t i) {
        // A position past the list comes only from a bug: a test build stops, a
        // player's draws a placeholder rather than read past the list.
        if (!ROTAVO_INVARIANT(i < names.size()))
            return false;
        const std::string& name = names[i]; // the list cannot change while the lock is held
        bool flag = list.flagAt(i);
        if (drawPresetLine(int(i), name, flag))
            list.tickAt(i, flag);
        return true;
    };
    if (!filtered)
        drawPresetLines(names.size(), list.withLineBreak(), presetLine);
    else if (view.shown.empty())
        ImGui::TextUnformatted("No preset matches the filter");
    else
        drawPresetLines(view.shown.size(), view.shownWithLineBreak,
                        [&](size_t k) { return presetLine(size_t(view.shown[k])); });
    ImGui::EndChild();

    if (ImGui::Button("Check All"))
        list.tickAll(true);
    ImGui::SameLine();
    if (ImGui::Button("Uncheck All"))
        list.tickAll(false);
    if (filtered) {
        ImGui::SameLine();
        const bool checkShown = ImGui::Button("Check Shown");
        ImGui::SameLine();
        const bool uncheckShown = ImGui::Button("Uncheck Shown");
        if (checkShown || uncheckShown)
            for (uint32_t i : view.shown)
                list.tickAt(i, checkShown);
    }
}

// The page's read of the garage, queued for the game thread's next step. The task
// queues itself again after each read while the page is drawn. A host that drops it
// without running it lets the next frame queue another.
namespace {
struct ReadTask {
    std::weak_ptr<SettingsPage> page;
    PageReads* reads;
    bool ran = false;
    ~ReadTask()
    {
        if (!ran)
            if (auto self = page.lock())
                reads->taskLost();
    }
};
} // namespace

void SettingsPage::queueRead()
{
    auto task = std::make_shared<ReadTask>();
    task->page = self_;
    task->reads = &reads_;
    plugin_.gameGateway->Execute([task](GameWrapper) {
        task->ran = true;
        if (auto self = task->page.lock())
            self->runRead();
    });
}

void SettingsPage::runRead()
{
    if (!reads_.taskStarts()) {
        presets_.pageReadGoesStale(); // the steps to come go unseen
        return;
    }
    LoadoutSaveWrapper save = plugin_.gameGateway->GetUserLoadoutSave();
    GarageRead read = readGarage(save);
    // The list follows the garage as the garage's events have it do, unless a
    // ready-up or a map load holds it back; the page's line goes by the read alone.
    presets_.follow(read);
    presets_.keepPageRead(read);
    queueRead();
}

} // namespace rotavo
