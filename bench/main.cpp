// Runs the benchmarks, then prints each plugin figure as a ratio against its
// baseline from the same run, with the goal where one is set.

#include <cstdio>
#include <iostream>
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
    {"changePreset/cycle/plugin/1000", 1.3},
    {"changePreset/shuffle/plugin/1000", 1.3},
    {"pageRead/plugin/1000", 1.2},
    {"clockUpdate/plugin", 1.2},
    {"RenderSettings/plugin/100", 1.0},
    // The page's cost does not grow with the garage, filtered or not.
    {"RenderSettings/plugin/10000", 1.3, "RenderSettings/plugin/10"},
    {"RenderSettings/filtered/10000", 1.3, "RenderSettings/filtered/10"},
    {"presetFilter/plugin/10000", 2.0},
};

std::string goalText(double maxRatio) { return "<= " + std::to_string(maxRatio).substr(0, 4) + "x"; }

double nanoseconds(const Figure& f) { return f.cpuTime * 1e9 / benchmark::GetTimeUnitMultiplier(f.unit); }

// One line of the summary: a plugin figure against its baseline, or against
// another figure where a goal says so.
struct Row {
    std::string name;
    double plugin, baseline, ratio;
    double pluginAllocs, baselineAllocs;
    const Goal* goal;
};

std::vector<Row> rowsOf(const std::map<std::string, Figure>& figures)
{
    std::vector<Row> rows;
    auto add = [&](std::string shown, const Figure& plugin, const Figure& base, const Goal* goal) {
        double ratio = nanoseconds(plugin) / nanoseconds(base);
        rows.push_back(Row{std::move(shown), nanoseconds(plugin), nanoseconds(base), ratio, plugin.allocsPerIter,
                           base.allocsPerIter, goal});
    };
    for (const auto& [name, figure] : figures) {
        auto at = name.find("/plugin");
        if (at == std::string::npos)
            continue;
        std::string baselineName = name;
        baselineName.replace(at, 7, "/baseline");
        auto base = figures.find(baselineName);
        if (base == figures.end())
            continue;
        const Goal* goal = nullptr;
        for (const Goal& g : goals)
            if (name == g.name && !g.against)
                goal = &g;
        std::string shown = name;
        shown.erase(at, 7);
        add(shown, figure, base->second, goal);
    }
    for (const Goal& g : goals) {
        if (!g.against)
            continue;
        auto plugin = figures.find(g.name), base = figures.find(g.against);
        if (plugin != figures.end() && base != figures.end())
            add(std::string(g.name) + " / " + g.against, plugin->second, base->second, &g);
    }
    return rows;
}

void printPlain(const std::vector<Row>& rows)
{
    std::printf("\n%-30s %12s %12s %8s %22s  %s\n", "plugin / baseline (CPU time)", "plugin ns", "baseline ns", "ratio",
                "allocs/iter (p / b)", "goal");
    for (const Row& r : rows) {
        std::string goal;
        if (r.goal)
            goal = (r.ratio <= r.goal->maxRatio ? "met, " : "MISSED, ") + goalText(r.goal->maxRatio);
        std::printf("%-30s %12.1f %12.1f %7.2fx %10.2f / %9.2f  %s\n", r.name.c_str(), r.plugin, r.baseline, r.ratio,
                    r.pluginAllocs, r.baselineAllocs, goal.c_str());
    }
}

void printMarkdown(const std::vector<Row>& rows)
{
    std::printf("| Figure | Plugin (ns) | Baseline (ns) | Ratio | Goal | Met |\n");
    std::printf("|---|---:|---:|---:|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %.1f | %.1f | %.2fx | %s | %s |\n", r.name.c_str(), r.plugin, r.baseline, r.ratio,
                    r.goal ? goalText(r.goal->maxRatio).c_str() : "",
                    r.goal ? (r.ratio <= r.goal->maxRatio ? "met" : "not met") : "");
}

} // namespace

int main(int argc, char** argv)
{
    // --markdown: the summary alone on standard output, as a Markdown table; the
    // benchmarks' own lines go to standard error.
    bool markdown = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--markdown")
            markdown = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    if (markdown)
        reporter.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<Row> rows = rowsOf(reporter.figures);
    if (markdown)
        printMarkdown(rows);
    else
        printPlain(rows);
    return 0;
}
