// One match clock update in steady state (the match already counted, so the
// counter is spent), against a hook of the benchmark's own that makes only the
// host calls every update must make. Both are raised through the host, so the
// host's event delivery weighs the same on each side.

#include "alloc_count.h"
#include "bench_plugin.h"
#include "game_events.h"

namespace {

using rotavo_bench::BenchPlugin;

// An online match with a car: every update qualifies.
void startMatch(BenchPlugin& bench)
{
    corvex::sdk::MatchRecord match;
    match.online = true;
    match.playlistId = 10;
    bench.host().setMatch(match);
}

void clockUpdatePlugin(benchmark::State& state)
{
    BenchPlugin bench(10);
    startMatch(bench);
    const std::string clockUpdate = corvex::sim::events::kClockUpdate;
    for (int i = 0; i < 100; ++i)
        bench.host().raiseEvent(clockUpdate);
    if (bench.host().findCvar("game_count").getIntValue() != 1)
        state.SkipWithError("the match was not counted");
    uint64_t before = allocationCount();
    for (auto _ : state)
        bench.host().raiseEvent(clockUpdate);
    rotavo_bench::reportAllocations(state, before);
}

void clockUpdateBaseline(benchmark::State& state)
{
    BenchPlugin bench(10);
    startMatch(bench);
    CVarManagerWrapper console(bench.baselineSession());
    GameWrapper game(bench.baselineSession());
    // A name as long as the clock update's, which the plugin has not hooked.
    std::string event = corvex::sim::events::kClockUpdate;
    event.back() = 'X';
    game.HookEvent(event, [&](std::string) {
        ServerWrapper server = game.GetCurrentGameState();
        CVarWrapper gameCount = console.getCvar("game_count");
        if (!server || server.GetGameCar().IsNull())
            return;
        int playlist = server.GetPlaylist().GetPlaylistId();
        bool qualifies = game.IsInOnlineGame() || game.IsInGame();
        benchmark::DoNotOptimize(playlist);
        benchmark::DoNotOptimize(qualifies);
        benchmark::DoNotOptimize(gameCount);
    });
    uint64_t before = allocationCount();
    for (auto _ : state)
        bench.host().raiseEvent(event);
    rotavo_bench::reportAllocations(state, before);
}

} // namespace

BENCHMARK(clockUpdatePlugin)->Name("clockUpdate/plugin");
BENCHMARK(clockUpdateBaseline)->Name("clockUpdate/baseline");
