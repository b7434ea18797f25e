// The settings page per frame, against the same Dear ImGui calls made with no
// plugin logic. Both draw into the same kind of headless context; the plugin
// draws with the module's own copy of Dear ImGui.

#include "alloc_count.h"
#include "bench_plugin.h"
#include "headless_page.h"
#include "headless_ui.h"
#include "settings_page/preset_view.h"

namespace {

using rotavo_bench::BenchPlugin;
using rotavo_bench::HeadlessUi;

// The width of a text box whose label `label` ends at the list's right edge.
float widthBesideLabel(const char* label)
{
    return rotavo::kPresetListWidth - ImGui::CalcTextSize(label).x - ImGui::GetStyle().ItemInnerSpacing.x;
}

void tooltip(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

// The page's widgets in the page's order, on constant values.
void drawBarePage(const std::vector<std::string>& names)
{
    ImGui::TextUnformatted(
        "A plugin that shuffles/cycles between selected presets in your garage after a set amount of games.");
    bool enabled = true, locked = false;
    ImGui::Checkbox("Enable plugin", &enabled);
    tooltip("Enables the plugin.");
    ImGui::Checkbox("Lock Preset", &locked);
    tooltip("Locks your current preset, pauses game-shuffle cycle (Change Preset button still available)");
    ImGui::RadioButton("Shuffle Presets", true);
    ImGui::SameLine();
    tooltip("Shuffles presets randomly.");
    ImGui::RadioButton("Cycle Presets", false);
    tooltip("Cycles through presets in garage order.");
    ImGui::Button("Change Preset");
    tooltip("Based on above switch, shuffles randomly OR changes to next enabled preset.");
    int range = 3;
    ImGui::SliderInt("Number of Games", &range, 1, 25, "%d", 0);
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    ImGui::Spacing();
    ImGui::Text("Select the checkboxes to enable presets!");
    ImGui::Text("%d of %d presets ticked", int(names.size()), int(names.size()));
    static char filter[256] = "";
    ImGui::SetNextItemWidth(widthBesideLabel("Filter") - ImGui::GetStyle().ItemSpacing.x -
                            ImGui::CalcTextSize("(?)").x);
    ImGui::InputTextWithHint("Filter", "e.g. -test,blue", filter, sizeof(filter));
    ImGui::SameLine();
    ImGui::TextDisabled("(?)");
    ImGui::BeginChild("PresetMenu", ImVec2(rotavo::kPresetListWidth, rotavo::kPresetListHeight), true, 0);
    for (const auto& name : names) {
        bool flag = true;
        ImGui::Checkbox(name.c_str(), &flag);
    }
    ImGui::EndChild();
    ImGui::Button("Check All");
    ImGui::SameLine();
    ImGui::Button("Uncheck All");
}

// Frames of the page in steady state: one drawn first, then the measured ones.
// The game thread's step after the first frame answers the page's read of the
// garage, so the measured frames show the next-preset line too.
void measureFrames(benchmark::State& state, Corvex::Plugin::PluginSettingsWindow& page, HeadlessUi& ui)
{
    page.SetUiContext(reinterpret_cast<uintptr_t>(ui.context()));
    ui.frame([&] { page.RenderSettings(); });
    corvex::sdk::Host::get().runGameStep();
    ui.frame([&] { page.RenderSettings(); });
    uint64_t before = allocationCount();
    for (auto _ : state)
        ui.frame([&] { page.RenderSettings(); });
    rotavo_bench::reportAllocations(state, before);
}

// The context is made first and so goes last: the host unloads the plugin while
// the context it draws into lives.
void renderSettingsPlugin(benchmark::State& state)
{
    HeadlessUi ui;
    BenchPlugin bench(int(state.range(0)));
    auto* page = bench.loaded().settingsWindow();
    measureFrames(state, *page, ui);
}

// The page with a filter typed in, in steady state, held to its own growth: the
// filter of the box's hint, "-test", leaves out the names holding "test", none of
// "Preset 1" to "Preset N", so at 10 presets and at 10,000 the list's region shows
// as many lines as it holds room for, and what grows is the garage alone.
void renderSettingsFiltered(benchmark::State& state)
{
    HeadlessUi ui;
    BenchPlugin bench(int(state.range(0)));
    auto* page = bench.loaded().settingsWindow();
    {
        // Typed as a player types it, through the host's drawing pass; the filter
        // stays with the plugin when that pass's context goes.
        corvex::sim::HeadlessPage typing(*page);
        std::string error;
        if (!typing.type("Filter", "-test", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    measureFrames(state, *page, ui);
}

void renderSettingsBaseline(benchmark::State& state)
{
    HeadlessUi ui;
    const auto names = rotavo_bench::garageOf(int(state.range(0)));
    ui.frame([&] { drawBarePage(names); });
    uint64_t before = allocationCount();
    for (auto _ : state)
        ui.frame([&] { drawBarePage(names); });
    rotavo_bench::reportAllocations(state, before);
}

} // namespace

BENCHMARK(renderSettingsPlugin)->Name("RenderSettings/plugin")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(renderSettingsFiltered)->Name("RenderSettings/filtered")->Arg(10)->Arg(10000);
BENCHMARK(renderSettingsBaseline)->Name("RenderSettings/baseline")->Arg(10)->Arg(100)->Arg(1000);
