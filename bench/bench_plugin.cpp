/*
 * Prepares the single shared host and loads the plugin over it, undoes both in reverse, and
 * reports allocations per iteration.
 */
#include "bench_plugin.h"

#include <stdexcept>

#include "alloc_count.h"

namespace rotavo_bench {

std::vector<std::string> garageOf(int n)
{
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i)
        names.push_back("Preset " + std::to_string(i));
    return names;
}

BenchPlugin::BenchPlugin(int presets)
{
    host().reset();
    host().setGarage(garageOf(presets));
    std::string error;
    plugin_ = corvex::sim::LoadedPlugin::load(ROTAVO_MODULE_PATH, error);
    if (!plugin_)
        throw std::runtime_error(error);
    baseline_ = host().openSession("baseline");
}

BenchPlugin::~BenchPlugin()
{
    // The plugin unloads while the host still holds its state; the reset comes last.
    plugin_.reset();
    host().closeSession(*baseline_);
    host().reset();
}

void reportAllocations(benchmark::State& state, uint64_t before)
{
    // kAvgIterations divides by the iteration count: 500 allocations over 100 iterations show as
    // 5.
    state.counters["allocs/iter"] =
        benchmark::Counter(double(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

} // namespace rotavo_bench
