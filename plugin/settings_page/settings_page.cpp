// The plugin's page in the host's settings menu, drawn with Dear ImGui.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include <imgui.h>

#include "../Rotavo.h"
#include "../checks.h"
#include "../names.h"
#include "preset_lines.h"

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

// What a due switch does, by the ticked names: none, one, not known, more.
constexpr std::string_view kDue[] = {"nothing is ticked to put on", "the next map load puts on the one ticked preset",
                                     "a switch is due", "the next map load switches"};

// The longest count line: "<count> of <range> matches: <what is due>", each number
// as long as an int can print.
constexpr size_t kIntChars = std::numeric_limits<int>::digits10 + 2; // its digits and a sign
constexpr size_t kLongestCount = [] {
    size_t due = 0;
    for (std::string_view text : kDue)
        due = std::max(due, text.size());
    return kIntChars + std::string_view(" of ").size() + kIntChars + std::string_view(" matches: ").size() + due;
}();

// Whether snprintf's result `written` fitted in `buffer`, its end included.
template <size_t N> bool fits(int written, const char (&)[N]) { return written >= 0 && size_t(written) < N; }

// How far the count has come towards the next switch, and what that means for the
// player: the plugin switched off or the preset locked stop the automatic switch,
// and a range of 0 or less switches at every map load, lock or not. With one name
// ticked a switch puts that one on, with none it puts nothing on, as the warning
// below says; `tickedNames` is -1 when the ticks are not known.
void matchProgress(bool enabled, bool locked, int count, int range, int tickedNames)
{
    float fraction = 1.0f;
    if (range > 0)
        fraction = count <= 0 ? 0.0f : count >= range ? 1.0f : float(count) / float(range);
    const char* unit = range == 1 ? "match" : "matches";
    const char* due = tickedNames == 0 ? kDue[0].data()
        : tickedNames == 1             ? kDue[1].data()
        : tickedNames < 0              ? kDue[2].data()
                                       : kDue[3].data();
    char counted[kLongestCount + 1];
    const char* text = counted;
    if (!enabled)
        text = "Plugin off: no preset will be switched";
    else if (range <= 0)
        text = tickedNames == 0 ? "Every map load would switch, but nothing is ticked"
            : tickedNames == 1  ? "Every map load puts on the one ticked preset"
                                : "Every map load switches the preset";
    else if (locked)
        text = "Preset locked: match counting is paused";
    else {
        const int written = count >= range
            ? std::snprintf(counted, sizeof(counted), "%d of %d %s: %s", count, range, unit, due)
            : std::snprintf(counted, sizeof(counted), "%d of %d %s", count, range, unit);
        ROTAVO_INVARIANT(fits(written, counted));
    }
    ImGui::ProgressBar(fraction, ImVec2(ImGui::CalcItemWidth(), 0.0f), text); // as wide as the slider above
}

// Long enough away from the page for the player to have changed presets in the game.
constexpr double kPageAwaySeconds = 0.25;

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

    // The page was just opened when it was not drawn in the frame before, nor for a
    // while: the player may have been in the game's garage meanwhile. A host that draws
    // it twice in a frame, or in every other frame, has not closed it.
    const int frame = ImGui::GetFrameCount();
    const double time = ImGui::GetTime();
    const bool opened = frame > lastPageFrame + 1 && (lastPageFrame < 0 || time - lastPageTime >= kPageAwaySeconds);
    lastPageFrame = frame;
    lastPageTime = time;
    if (opened)
        askForGarageRead();

    SwitchSetting setting;
    setting.enabled = pluginOn;
    setting.cycle = cycleNow;
    // Without game_count there is nothing to show progress of; the page goes on.
    // Read before the list is locked, as every host call is.
    CVarWrapper gameCount = consoleManager->getCvar(rotavo::kGameCountVar);
    const std::optional<int> count = gameCount ? std::optional<int>(gameCount.getIntValue()) : std::nullopt;

    presets.withLock([&](PresetList::View& list) { drawPresetPart(list, setting, presetLockedOn, range, count); });
}

void Rotavo::drawPresetPart(PresetList::View& list, SwitchSetting& setting, bool locked, int range,
                            std::optional<int> count)
{
    const GarageNews& news = list.garage();
    setting.loaded = news.loaded;
    setting.current = news.listIsTheGames && !news.awaitingRead;
    setting.worn = news.worn;
    PresetView& view = presetView;
    view.refresh(list, setting);

    if (count) {
        matchProgress(setting.enabled, locked, *count, range, view.counted ? view.tickedNames : -1);
        tooltip("Matches counted since the last switch. Once they reach Number of Games, the next map load "
                "switches the preset.");
    }
    if (!view.nextPreset.empty())
        ImGui::TextUnformatted(view.nextPreset.c_str(), view.nextPreset.c_str() + view.nextPreset.size());

    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Text("Select the checkboxes to enable presets!");
    if (view.counted)
        ImGui::Text("%d of %d presets ticked", view.tickedLines, view.lines);
    else
        drawPlaceholderLine();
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
        auto it = list.selection().flags().find(name);
        bool flag = it == list.selection().flags().end() || it->second;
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

// Asks the game thread once for the garage, for a page just opened: until it answers,
// the next-preset line is not shown. One read is queued at most: a page opened again
// before it has run is answered by that one, which runs after.
struct Rotavo::PageRead {
    std::weak_ptr<Rotavo> plugin;
    bool ran = false;
    // A host that drops the task without running it lets the next opening ask again.
    ~PageRead()
    {
        if (!ran)
            if (auto self = plugin.lock())
                self->pageReadQueued = false;
    }
};

void Rotavo::askForGarageRead()
{
    presets.withLock([](PresetList::View& list) {
        GarageNews& news = list.garage();
        news.awaitingRead = true;
        ++news.openings;
    });
    if (pageReadQueued.exchange(true))
        return;
    auto read = std::make_shared<PageRead>();
    read->plugin = weak_from_this();
    gameGateway->Execute([read](GameWrapper) {
        read->ran = true;
        if (auto self = read->plugin.lock())
            self->answerPageRead();
    });
}

void Rotavo::answerPageRead()
{
    // Cleared before the read: a page opened while it runs asks for one of its own.
    pageReadQueued = false;
    const uint64_t openings = presets.withLock([](PresetList::View& list) { return list.garage().openings; });
    followGarage();
    presets.withLock([&](PresetList::View& list) {
        GarageNews& news = list.garage();
        if (news.openings == openings)
            news.awaitingRead = false;
    });
}
