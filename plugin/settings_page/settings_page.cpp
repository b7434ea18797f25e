// The plugin's page in the host's settings menu, drawn with Dear ImGui.

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "../checks.h"
#include "../module_state.h"
#include "../names.h"
#include "page_texts.h"
#include "preset_lines.h"
#include "rotavo_version.h"
#include "settings_page.h"

namespace rotavo {

namespace {

// A check box on a bool variable, written back in the frame of a click. Returns
// the value shown, the click's included.
bool cvarCheckbox(CVarWrapper& cvar, const char* label)
{
    bool value = cvar.getBoolValue();
    if (ImGui::Checkbox(label, &value))
        cvar.setValue(value ? 1 : 0);
    return value;
}

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
float luminance(const ImVec4& c)
{
    auto linear = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.x) + 0.7152f * linear(c.y) + 0.0722f * linear(c.z);
}

float contrast(const ImVec4& a, const ImVec4& b)
{
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The match count in a bar as wide as the slider above, or as its text needs: never
// cut. The text reads in the text colour over the empty part and, over the filled
// part, in black or white, whichever stands out more from the fill. Dear ImGui draws
// the bar's own text invisible, so that a capture of the page still reads it.
void countBar(float filled, const std::string& text)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 textSize = ImGui::CalcTextSize(text.c_str());
    const float width =
        std::max(ImGui::CalcItemWidth(), textSize.x + 2.0f * (style.FramePadding.x + style.ItemInnerSpacing.x));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::ProgressBar(filled, ImVec2(width, 0.0f), text.c_str());
    ImGui::PopStyleColor();

    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 at(std::floor(min.x + (max.x - min.x - textSize.x) * 0.5f),
                    std::floor(min.y + (max.y - min.y - textSize.y) * 0.5f));
    const float fillEnd = min.x + (max.x - min.x) * filled;
    const ImVec4 fill = style.Colors[ImGuiCol_PlotHistogram];
    const ImVec4 black(0.0f, 0.0f, 0.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
    const ImU32 onFill = ImGui::GetColorU32(contrast(black, fill) >= contrast(white, fill) ? black : white);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(min, ImVec2(fillEnd, max.y), true);
    draw->AddText(at, onFill, text.c_str());
    draw->PopClipRect();
    draw->PushClipRect(ImVec2(fillEnd, min.y), max, true);
    draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
    draw->PopClipRect();
}

// Goes on along the line for the next piece of a sentence, `width` wide, while at
// least that much room is left, or a third of the line for a piece that wraps.
void continueLine(float width)
{
    const float line = ImGui::GetContentRegionAvail().x;
    ImGui::SameLine(0.0f, ImGui::CalcTextSize(" ").x);
    if (ImGui::GetContentRegionAvail().x < std::min(width, line / 3.0f))
        ImGui::NewLine();
}

void dimmedText(const char* begin, const char* end = nullptr)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    ImGui::TextUnformatted(begin, end);
    ImGui::PopStyleColor();
}

// A sentence of the page, wrapped at the window's edge; `color` for the whole of it
// but its dimmed parts, or null for the text colour.
void drawSentence(const Sentence& sentence, const ImVec4* color = nullptr)
{
    ImGui::PushTextWrapPos(0.0f);
    const bool colored = color || sentence.dim;
    if (colored)
        ImGui::PushStyleColor(ImGuiCol_Text, sentence.dim ? ImGui::GetStyle().Colors[ImGuiCol_TextDisabled] : *color);
    ImGui::TextUnformatted(sentence.text.c_str(), sentence.text.c_str() + sentence.text.size());
    if (sentence.noName) {
        static constexpr char kNoName[] = "(no name)";
        continueLine(ImGui::CalcTextSize(kNoName).x);
        dimmedText(kNoName);
    }
    if (!sentence.place.empty()) {
        continueLine(ImGui::CalcTextSize(sentence.place.c_str()).x);
        dimmedText(sentence.place.c_str(), sentence.place.c_str() + sentence.place.size());
    }
    if (colored)
        ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

} // namespace

void SettingsPage::setUiContext(uintptr_t ctx) { ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(ctx)); }

// The host may destroy its context at any time after the plugin is unloaded, and the
// module may stay loaded.
void SettingsPage::forgetUiContext() { ImGui::SetCurrentContext(nullptr); }

void SettingsPage::render()
{
    ImGui::TextUnformatted(
        "A plugin that shuffles/cycles between selected presets in your garage after a set amount of games.");

    CVarWrapper enabled = plugin_.consoleManager->getCvar(rotavo::kEnabledVar);
    if (!enabled)
        return;
    PageState state;
    state.enabled = cvarCheckbox(enabled, "Enable plugin");
    itemTooltip("Enables the plugin.");

    CVarWrapper locked = plugin_.consoleManager->getCvar(rotavo::kLockPresetVar);
    if (!locked)
        return;
    state.locked = cvarCheckbox(locked, "Lock Preset");
    itemTooltip("Locks your current preset, pauses game-shuffle cycle (Change Preset button still available)");

    CVarWrapper changeMode = plugin_.consoleManager->getCvar(rotavo::kChangeModeVar);
    if (!changeMode)
        return;
    bool cycle = changeMode.getBoolValue();
    bool shuffleClicked = ImGui::RadioButton("Shuffle Presets", !cycle);
    ImGui::SameLine();
    itemTooltip("Shuffles presets randomly.");
    bool cycleClicked = ImGui::RadioButton("Cycle Presets", cycle && !shuffleClicked);
    itemTooltip("Cycles through presets in garage order.");
    // Written in every frame, clicked or not: whatever text was set at the console,
    // the variable then holds the 0 or 1 the buttons show, and the next switch and
    // the stored value agree with the page.
    state.cycle = cycleClicked || (cycle && !shuffleClicked);
    changeMode.setValue(state.cycle ? 1 : 0);

    if (ImGui::Button("Change Preset")) {
        // The task holds the page weakly: if the plugin is gone when the host runs
        // it, it does nothing.
        plugin_.gameGateway->Execute([page = self_](GameWrapper) {
            if (auto self = page.lock())
                self->plugin_.consoleManager->executeCommand(kChangePresetCommand, true);
        });
    }
    itemTooltip("Based on above switch, shuffles randomly OR changes to next enabled preset.");

    CVarWrapper gameRange = plugin_.consoleManager->getCvar(rotavo::kGameRangeVar);
    if (!gameRange)
        return;
    state.range = gameRange.getIntValue();
    if (ImGui::SliderInt("Number of Games", &state.range, 1, 25, "%d", 0))
        gameRange.setValue(state.range);

    // While the page is drawn, the game thread reads the garage after each frame.
    if (reads_.drawn())
        queueRead();

    // Without game_count there is nothing to show the progress of; the page goes on.
    // Read before the list is locked, as every host call is.
    CVarWrapper gameCount = plugin_.consoleManager->getCvar(rotavo::kGameCountVar);
    if (gameCount)
        state.count = gameCount.getIntValue();
    state.mapLoading = mapLoading;

    presets_.withLock([&](Presets::View& list) { drawPresetPart(list, state); });
}

void SettingsPage::drawPresetPart(Presets::View& list, const PageState& state)
{
    PresetView& view = view_;
    view.refresh(list, state);
    const PageWords& words = view.words;

    if (state.count) {
        countBar(words.filled, words.countText);
        itemTooltip("Matches counted since the last switch. Once they reach Number of Games, the next map load "
                    "switches the preset.");
    }
    // Each line keeps its room whatever it says, so nothing below it moves.
    drawSentence(words.wearing);
    drawSentence(words.next);
    if (state.count)
        drawSentence(words.automatic);

    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Text("Select the checkboxes to enable presets!");
    ImGui::Text("%d of %d presets ticked", view.selectedLines, view.lines);
    static const ImVec4 kWarning(1.0f, 1.0f, 0.0f, 1.0f);
    drawSentence(words.warning, &kWarning);

    // The box, its label and its help as wide as the region below.
    if (view.filter.draw("Filter", kPresetListWidth))
        view.filterEdited(list);
    const bool filtered = view.filter.active();
    const std::vector<std::string>& names = list.names();
    ImGui::TextDisabled("%d of %d shown", filtered ? int(view.shown.size()) : int(names.size()), int(names.size()));

    ImGui::BeginChild("PresetMenu", ImVec2(kPresetListWidth, kPresetListHeight), true, 0);
    auto presetLine = [&](size_t i) {
        // A position past the list comes only from a bug: a test build stops, a
        // player's draws a placeholder rather than read past the list.
        if (!ROTAVO_INVARIANT(i < names.size()))
            return false;
        const std::string& name = names[i]; // the list cannot change while the lock is held
        bool selected = list.selectedAt(i);
        if (drawPresetLine(int(i), name, selected))
            list.selectAt(i, selected);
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

    // The buttons for the shown names stand on a row of their own, drawn whether a
    // filter is typed or not, so that nothing moves when one is; the buttons for the
    // whole list come after a gap, apart from them.
    ImGui::BeginDisabled(!filtered);
    const bool checkShown = ImGui::Button("Check Shown");
    itemTooltip("Ticks the presets the filter shows.");
    ImGui::SameLine();
    const bool uncheckShown = ImGui::Button("Uncheck Shown");
    itemTooltip("Unticks the presets the filter shows.");
    ImGui::EndDisabled();
    if (filtered && (checkShown || uncheckShown))
        for (uint32_t i : view.shown)
            list.selectAt(i, checkShown);
    ImGui::Spacing();
    if (ImGui::Button("Check All"))
        list.selectAll(true);
    ImGui::SameLine();
    if (ImGui::Button("Uncheck All"))
        list.selectAll(false);

    ImGui::Spacing();
    dimmedText("Rotavo " ROTAVO_VERSION_TEXT);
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
    const bool reads = reads_.taskStarts();
    presets_.setPageWatching(reads);
    if (!reads)
        return;
    GarageRead read = readGarage(*plugin_.gameGateway);
    presets_.publish(read);
    queueRead();
}

} // namespace rotavo
