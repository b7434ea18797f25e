// changePreset through the ChangePreset command, every preset ticked, in both modes,
// against the host calls one switch must make.

#include <random>

#include "alloc_count.h"
#include "bench_plugin.h"

namespace {

using rotavo_bench::BenchPlugin;

void changePresetPlugin(benchmark::State& state, bool cycle)
{
    BenchPlugin bench(int(state.range(0)));
    bench.host().executeCommand(cycle ? "ChangeMode 1" : "ChangeMode 0", false);
    uint64_t equipsBefore = bench.host().equipCount();
    uint64_t before = allocationCount();
    for (auto _ : state)
        bench.host().executeCommand("ChangePreset", false);
    rotavo_bench::reportAllocations(state, before);
    if (bench.host().equipCount() - equipsBefore != uint64_t(state.iterations()))
        state.SkipWithError("a call did not switch");
}

// One read of the garage (every name, in garage order, and the worn preset's number),
// which a switch that goes by the garage as it is must make; the mode; then the
// cycle's next number, or the shuffle's one seed from the operating system; the pick's
// preset, the equip and game_count set back to 0.
void changePresetBaseline(benchmark::State& state, bool cycle)
{
    BenchPlugin bench(int(state.range(0)));
    bench.host().executeCommand(cycle ? "ChangeMode 1" : "ChangeMode 0", false);
    CVarManagerWrapper console(bench.baselineSession());
    GameWrapper game(bench.baselineSession());
    uint64_t before = allocationCount();
    for (auto _ : state) {
        LoadoutSaveWrapper save = game.GetUserLoadoutSave();
        std::vector<std::string> names = rotavo_bench::readNames(save);
        benchmark::DoNotOptimize(names.data());
        const int count = int(names.size());
        int worn = save.GetIndex(save.GetEquippedLoadout());
        bool cycleMode = console.getCvar("ChangeMode").getBoolValue();
        int pick;
        if (cycleMode) {
            pick = worn + 1 >= count ? 0 : worn + 1;
        } else {
            std::random_device source;
            pick = int((uint32_t(worn) + 1 + source() % uint32_t(count - 1)) % uint32_t(count));
        }
        save.EquipPreset(save.GetPreset(pick));
        console.getCvar("game_count").setValue(0);
    }
    rotavo_bench::reportAllocations(state, before);
}

} // namespace

BENCHMARK_CAPTURE(changePresetPlugin, cycle, true)->Name("changePreset/cycle/plugin")->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(changePresetBaseline, cycle, true)->Name("changePreset/cycle/baseline")->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK_CAPTURE(changePresetPlugin, shuffle, false)
    ->Name("changePreset/shuffle/plugin")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000);
BENCHMARK_CAPTURE(changePresetBaseline, shuffle, false)
    ->Name("changePreset/shuffle/baseline")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000);
