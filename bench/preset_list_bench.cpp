// updatePresetList, raised by the AddListeners event over an unchanged garage,
// against reading the names and writing a text of one digit per preset.

#include "alloc_count.h"
#include "bench_plugin.h"
#include "game_events.h"

namespace {

using rotavo_bench::BenchPlugin;

void updatePresetListPlugin(benchmark::State& state)
{
    BenchPlugin bench(int(state.range(0)));
    const std::string addListeners = corvex::sim::events::kAddListeners;
    uint64_t before = allocationCount();
    for (auto _ : state)
        bench.host().raiseEvent(addListeners);
    rotavo_bench::reportAllocations(state, before);
}

// The host calls the rebuild cannot do without: the loadout save, its preset array,
// Count, Get and GetName for each preset, and one setValue of the stored text on a
// variable with no change callback. The plugin's own callback on PresetStore, which
// re-reads the text it has just written, is counted as the plugin's work.
void updatePresetListBaseline(benchmark::State& state)
{
    BenchPlugin bench(int(state.range(0)));
    GameWrapper game(bench.baselineSession());
    CVarWrapper store = bench.host().registerCvar(bench.baselineSession()->id, "baseline_store", "", "", true, false,
                                                  0.0f, false, 0.0f, false);
    const std::string digits(size_t(state.range(0)), '1');
    uint64_t before = allocationCount();
    for (auto _ : state) {
        LoadoutSaveWrapper save = game.GetUserLoadoutSave();
        ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
        for (int i = 0; i < presets.Count(); ++i) {
            std::string name = presets.Get(i).GetName();
            benchmark::DoNotOptimize(name.data());
        }
        store.setValue(digits);
    }
    rotavo_bench::reportAllocations(state, before);
}

} // namespace

BENCHMARK(updatePresetListPlugin)->Name("updatePresetList/plugin")->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(updatePresetListBaseline)->Name("updatePresetList/baseline")->Arg(10)->Arg(100)->Arg(1000);
