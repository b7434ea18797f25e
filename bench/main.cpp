// Runs the benchmarks, then prints each plugin figure as a ratio against its
// baseline from the same run, with the goal where one is set.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Figure {
    double cpuTime = 0; // in the run's time unit
    benchmark::TimeUnit unit = benchmark::kNanosecond;
    double allocsPerIter = -1;
    bool median = false;
};

// The console output as usual, keeping one figure per benchmark: the median of
// its repetitions when there are several, else its one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Figure> figures; // by name, so the table comes out sorted

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            std::string name = run.run_name.str();
            auto it = figures.try_emplace(name).first;
            if (it->second.median && !median)
                continue;
            it->second.cpuTime = run.GetAdjustedCPUTime();
            it->second.unit = run.time_unit;
            it->second.median = median;
            auto c = run.counters.find("allocs/iter");
            if (c != run.counters.end())
                it->second.allocsPerIter = c->second.value;
        }
    }
};

struct Goal {
    const char* name;
    double maxRatio;
    const char* against = nullptr; // another figure of the run instead of the name's baseline
};

const Goal goals[] = {
    {"updatePresetList/plugin/1000", 3.0},
    {"changePreset/cycle/plugin/1000", 2.0},
    {"clockUpdate/plugin", 1.2},
    {"RenderSettings/plugin/100", 1.0},
    // The page's cost does not grow with the garage.
    {"RenderSettings/plugin/10000", 1.3, "RenderSettings/plugin/10"},
    {"RenderSettings/filtered/10000", 1.3, "RenderSettings/plugin/10"},
    {"presetFilter/plugin/10000", 2.0},
};

std::string goalText(double ratio, double maxRatio)
{
    return (ratio <= maxRatio ? "met, <= " : "MISSED, <= ") + std::to_string(maxRatio).substr(0, 4) + "x";
}

double nanoseconds(const Figure& f) { return f.cpuTime * 1e9 / benchmark::GetTimeUnitMultiplier(f.unit); }

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-30s %12s %12s %8s %22s  %s\n", "plugin / baseline (CPU time)", "plugin ns", "baseline ns", "ratio",
                "allocs/iter (p / b)", "goal");
    for (const auto& [name, figure] : reporter.figures) {
        auto at = name.find("/plugin");
        if (at == std::string::npos)
            continue;
        std::string baselineName = name;
        baselineName.replace(at, 7, "/baseline");
        auto base = reporter.figures.find(baselineName);
        if (base == reporter.figures.end())
            continue;
        const Figure& plugin = figure;
        double ratio = nanoseconds(plugin) / nanoseconds(base->second);
        std::string goal;
        for (const Goal& g : goals)
            if (name == g.name && !g.against)
                goal = goalText(ratio, g.maxRatio);
        std::string shown = name;
        shown.erase(at, 7);
        std::printf("%-30s %12.1f %12.1f %7.2fx %10.2f / %9.2f  %s\n", shown.c_str(), nanoseconds(plugin),
                    nanoseconds(base->second), ratio, plugin.allocsPerIter, base->second.allocsPerIter, goal.c_str());
    }
    for (const Goal& g : goals) {
        if (!g.against)
            continue;
        auto plugin = reporter.figures.find(g.name), base = reporter.figures.find(g.against);
        if (plugin == reporter.figures.end() || base == reporter.figures.end())
            continue;
        double ratio = nanoseconds(plugin->second) / nanoseconds(base->second);
        std::printf("%s / %s: %.1f / %.1f ns, %.2fx  %s\n", g.name, g.against, nanoseconds(plugin->second),
                    nanoseconds(base->second), ratio, goalText(ratio, g.maxRatio).c_str());
    }
    return 0;
}
