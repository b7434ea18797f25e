// How long the game thread waits while the page is drawn: a rebuild (the
// AddListeners event) and a switch (the ChangePreset command, cycle mode) over a
// garage of 10,000 presets, timed call by call, with the page drawn without pause
// on another thread, and again with no page drawn. The difference at each
// percentile is the wait; the page's frame time beside it is what the wait is
// bounded by when the page holds the lock only for its own walk of the list.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "bench_plugin.h"
#include "game_events.h"
#include "headless_ui.h"

namespace {

using rotavo_bench::BenchPlugin;
using rotavo_bench::HeadlessUi;
using Clock = std::chrono::steady_clock;

constexpr int kPresets = 10000;

double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    size_t k = std::min(samples.size() - 1, size_t(p * double(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(k), samples.end());
    return samples[k];
}

void gameThreadCall(benchmark::State& state, bool rebuild, bool pageDrawn)
{
    BenchPlugin bench(kPresets);
    bench.host().executeCommand("ChangeMode 1", false);
    auto* page = bench.loaded().settingsWindow();

    std::atomic<bool> stop{false};
    std::atomic<bool> firstFrameDone{false};
    std::vector<double> frames; // microseconds, read after the thread is joined
    std::thread drawing;
    if (pageDrawn) {
        drawing = std::thread([&] {
            HeadlessUi ui;
            page->SetUiContext(reinterpret_cast<uintptr_t>(ui.context()));
            while (!stop) {
                auto t0 = Clock::now();
                ui.frame([&] { page->RenderSettings(); });
                frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                firstFrameDone = true;
            }
        });
        while (!firstFrameDone)
            std::this_thread::yield();
    }

    // Calls start at random moments of the page's frames, as game events would.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pauseMicros(0, 2000);
    const std::string addListeners = corvex::sim::events::kAddListeners;
    std::vector<double> calls;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
        auto t0 = Clock::now();
        if (rebuild)
            bench.host().raiseEvent(addListeners);
        else
            bench.host().executeCommand("ChangePreset", false);
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        calls.push_back(seconds * 1e6);
    }
    stop = true;
    if (drawing.joinable())
        drawing.join();

    state.counters["p50_us"] = percentile(calls, 0.50);
    state.counters["p99_us"] = percentile(calls, 0.99);
    if (pageDrawn) {
        state.counters["frame_p50_us"] = percentile(frames, 0.50);
        state.counters["frame_p99_us"] = percentile(frames, 0.99);
    }
}

} // namespace

// Not named plugin/baseline: the ratio table compares CPU time, and a wait takes none.
BENCHMARK_CAPTURE(gameThreadCall, rebuild_page_drawn, true, true)
    ->Name("wait/updatePresetList/page-drawn")
    ->UseManualTime()
    ->Iterations(1000);
BENCHMARK_CAPTURE(gameThreadCall, rebuild_no_page, true, false)
    ->Name("wait/updatePresetList/no-page")
    ->UseManualTime()
    ->Iterations(1000);
BENCHMARK_CAPTURE(gameThreadCall, switch_page_drawn, false, true)
    ->Name("wait/changePreset/page-drawn")
    ->UseManualTime()
    ->Iterations(1000);
BENCHMARK_CAPTURE(gameThreadCall, switch_no_page, false, false)
    ->Name("wait/changePreset/no-page")
    ->UseManualTime()
    ->Iterations(1000);
