// The game thread's cost of the settings page's read of the garage, made at each of
// its steps while the page is drawn, against the bare host calls of one read.

#include "alloc_count.h"
#include "bench_plugin.h"
#include "headless_ui.h"

namespace {

using rotavo_bench::BenchPlugin;
using rotavo_bench::HeadlessUi;

// A frame of the page between two steps, untimed, keeps its read going.
void pageReadPlugin(benchmark::State& state)
{
    HeadlessUi ui;
    BenchPlugin bench(int(state.range(0)));
    auto* page = bench.loaded().settingsWindow();
    page->SetUiContext(reinterpret_cast<uintptr_t>(ui.context()));
    auto frame = [&] { ui.frame([&] { page->RenderSettings(); }); };
    frame();
    bench.host().runGameStep();
    uint64_t before = allocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        frame();
        state.ResumeTiming();
        if (bench.host().runGameStep() != 1) {
            state.SkipWithError("no read was queued");
            break;
        }
    }
    rotavo_bench::reportAllocations(state, before);
}

void pageReadBaseline(benchmark::State& state)
{
    BenchPlugin bench(int(state.range(0)));
    GameWrapper game(bench.baselineSession());
    uint64_t before = allocationCount();
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
        LoadoutSaveWrapper save = game.GetUserLoadoutSave();
        std::vector<std::string> names = rotavo_bench::readNames(save);
        int worn = save.GetIndex(save.GetEquippedLoadout());
        benchmark::DoNotOptimize(names.data());
        benchmark::DoNotOptimize(worn);
    }
    rotavo_bench::reportAllocations(state, before);
}

} // namespace

BENCHMARK(pageReadPlugin)->Name("pageRead/plugin")->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(pageReadBaseline)->Name("pageRead/baseline")->Arg(10)->Arg(1000)->Arg(10000);
