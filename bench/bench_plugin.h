#pragma once

// The Rotavo module loaded the way the host loads it, over a fresh stand-in host
// with a garage of a given size.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corvex/loadout_wrappers.h"
#include "loader.h"
#include "sdk/host.h"

namespace rotavo_bench {

// n presets named "Preset 1" to "Preset n", in garage order.
std::vector<std::string> garageOf(int n);

// The names of the save's presets in garage order: the host calls of one read of the
// garage, which a baseline makes as the plugin must.
inline std::vector<std::string> readNames(LoadoutSaveWrapper& save)
{
    ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
    const int count = presets.Count();
    std::vector<std::string> names;
    names.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        names.push_back(presets.Get(i).GetName());
    return names;
}

class BenchPlugin {
public:
    explicit BenchPlugin(int presets);
    ~BenchPlugin();

    corvex::sdk::Host& host() { return corvex::sdk::Host::get(); }
    corvex::sim::LoadedPlugin& loaded() { return *plugin_; }
    // A session of the benchmark's own, for baselines that call the SDK directly.
    const std::shared_ptr<corvex::sdk::PluginSession>& baselineSession() const { return baseline_; }

private:
    std::unique_ptr<corvex::sim::LoadedPlugin> plugin_;
    std::shared_ptr<corvex::sdk::PluginSession> baseline_;
};

// Sets the allocations-per-iteration counter from the count taken before the loop.
void reportAllocations(benchmark::State& state, uint64_t before);

} // namespace rotavo_bench
