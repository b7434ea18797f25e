// Working out again which presets the page's filter lets through, against one
// ImGuiTextFilter::PassFilter over every name: the least the page can do.

#include <imgui.h>

#include "alloc_count.h"
#include "bench_plugin.h"
#include "settings_page/preset_view.h"

namespace {

// About half of "Preset 1" to "Preset 10000" hold a 0 or a 1.
constexpr const char* kFilterText = "0,1";

void presetFilterPlugin(benchmark::State& state)
{
    const auto names = rotavo_bench::garageOf(int(state.range(0)));
    const std::vector<uint32_t> withLineBreak;
    rotavo::PresetView view;
    view.filter.setText(kFilterText);
    view.showPassing(names, withLineBreak); // the vectors at their size, as after the first time
    uint64_t before = allocationCount();
    for (auto _ : state) {
        view.showPassing(names, withLineBreak);
        benchmark::DoNotOptimize(view.shown.data());
    }
    rotavo_bench::reportAllocations(state, before);
}

void presetFilterBaseline(benchmark::State& state)
{
    const auto names = rotavo_bench::garageOf(int(state.range(0)));
    ImGuiTextFilter filter(kFilterText);
    uint64_t before = allocationCount();
    for (auto _ : state) {
        int passed = 0;
        for (const auto& name : names)
            passed += filter.PassFilter(name.data(), name.data() + name.size());
        benchmark::DoNotOptimize(passed);
    }
    rotavo_bench::reportAllocations(state, before);
}

} // namespace

BENCHMARK(presetFilterPlugin)->Name("presetFilter/plugin")->Arg(10000);
BENCHMARK(presetFilterBaseline)->Name("presetFilter/baseline")->Arg(10000);
