/*
 * Runs a script or console session line by line: runLines pulls lines from a callback, and runLine
 * splits each into words, looks up its verb, checks the argument count and calls it. The outcome
 * gathers in the shared SimContext, where an error returned by a verb stops a script, while a
 * failed expectation is only counted and printed. The plugin's loading and unloading go through
 * the same context, and the remaining helpers turn the host's variables and presets into text.
 */
#include "script.h"

#include <charconv>
#include <iostream>
#include <string_view>

#include <fmt/format.h>

#include "headless_page.h"
#include "sdk/host.h"

namespace corvex::sim {

SimContext::SimContext() = default;
SimContext::~SimContext() = default;

bool SimContext::loadPlugin(std::string& error)
{
    if (plugin) {
        error = "a plugin is already loaded";
        return false;
    }
    auto& host = corvex::sdk::Host::get();
    host.setDataDir(dataDir);
    plugin = LoadedPlugin::load(pluginPath, error);
    return plugin != nullptr;
}

bool SimContext::unloadPlugin(std::string& error)
{
    // The page must let go of the plugin's settings window before the unload destroys it; the page
    // and its context stay for a later load.
    if (page)
        page->clearPage();
    // The move leaves `plugin` null even when the save fails, so loadPlugin can be called again
    // afterwards.
    if (LoadedPlugin::unload(std::move(plugin), error))
        return true;
    ++failedSaves;
    return false;
}

void SimContext::unloadAtEnd()
{
    std::string error;
    if (!unloadPlugin(error)) {
        std::cout.flush();
        std::cerr << "corvex-sim: error: " << error << "\n";
    }
}

void SimContext::expectFailed(const std::string& what)
{
    ++failedExpects;
    *out << fmt::format("{}: expect failed: {}\n", where, what);
}

VarValues varValues()
{
    VarValues values;
    for (auto& cvar : corvex::sdk::Host::get().cvars())
        values.emplace_back(cvar.getCVarName(), cvar.getStringValue());
    return values;
}

std::optional<std::string> valueOf(const VarValues& values, const std::string& name)
{
    for (auto& [n, value] : values)
        if (n == name)
            return value;
    return std::nullopt;
}

// Lists new and changed values in the order of `after`, then those that are gone. With a=1, b=2
// before and a=3, c=4 after, it gives "a 1 -> 3, c new, 4, b gone". Equal snapshots give an empty
// string.
std::string varChanges(const VarValues& before, const VarValues& after)
{
    using corvex::sdk::wordText;
    std::string s;
    auto add = [&s](const std::string& change) { s += (s.empty() ? "" : ", ") + change; };
    for (auto& [name, value] : after) {
        auto was = valueOf(before, name);
        if (!was)
            add(fmt::format("{} new, {}", name, wordText(value)));
        else if (*was != value)
            add(fmt::format("{} {} -> {}", name, wordText(*was), wordText(value)));
    }
    for (auto& [name, value] : before)
        if (!valueOf(after, name))
            add(fmt::format("{} gone", name));
    return s;
}

std::string garageText()
{
    auto names = corvex::sdk::Host::get().presetNames();
    if (names.empty())
        return "(empty)";
    std::string s;
    for (auto& name : names)
        s += (s.empty() ? "" : " ") + corvex::sdk::wordText(name);
    return s;
}

void tell(SimContext& sim, const std::string& text) { *sim.out << "  [host] " << text << "\n"; }

std::string joinArgs(const Args& args, size_t from)
{
    std::string s;
    for (size_t i = from; i < args.size(); ++i)
        s += (i > from ? " " : "") + args[i];
    return s;
}

// The whole text must be a number that fits an int: empty text, a leading space or plus sign, and
// overflow are all refused. `value` may change on failure: "12x" leaves 12 in it.
bool parseInt(const std::string& text, int& value, std::string& error)
{
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        error = fmt::format("'{}' is not a whole number", text);
        return false;
    }
    return true;
}

namespace {

const Verb* findVerb(const std::vector<std::string>& words, size_t& used)
{
    const std::span<const Verb> tables[] = {coreVerbs(), garageVerbs(), gameVerbs(), pageVerbs()};
    // Two-word verbs ("expect cvar") come before one-word ones.
    for (size_t n : {size_t(2), size_t(1)}) {
        if (words.size() < n)
            continue;
        std::string name = n == 2 ? words[0] + " " + words[1] : words[0];
        for (auto& table : tables)
            for (auto& verb : table)
                if (name == verb.name) {
                    // Tells runLine how many words belong to the name, so that the arguments start
                    // after them.
                    used = n;
                    return &verb;
                }
    }
    return nullptr;
}

} // namespace

bool runLine(SimContext& sim, const std::string& line, std::string& error)
{
    std::vector<std::string> words;
    if (!corvex::sdk::scanWords(line, words, error))
        return false;
    // A blank line succeeds without a game step.
    if (words.empty())
        return true;
    size_t used = 0;
    const Verb* verb = findVerb(words, used);
    if (!verb) {
        error = fmt::format("unknown verb '{}'", words[0]);
        return false;
    }
    Args args(words.begin() + used, words.end());
    int n = int(args.size());
    // A negative maxArgs means no upper limit.
    if (n < verb->minArgs || (verb->maxArgs >= 0 && n > verb->maxArgs)) {
        error = fmt::format("usage: {}", verb->usage);
        return false;
    }
    // One verb may call expectFailed several times. Comparing the count before and after makes
    // three such failures add 3 to failedExpects but 1 to failedChecks.
    const int failedBefore = sim.failedExpects;
    sim.report = nullptr;
    bool ok = verb->run(sim, args, error);
    // The game thread's next step comes between any two lines.
    corvex::sdk::Host::get().runGameStep();
    if (ok && std::string_view(verb->name).starts_with("expect ")) {
        ++sim.checks;
        if (sim.failedExpects > failedBefore)
            ++sim.failedChecks;
    }
    // Runs after the game step, so what it tells includes that step's effects; a verb that failed
    // gets no report.
    if (ok && sim.report)
        sim.report();
    sim.report = nullptr;
    return ok;
}

bool runScript(SimContext& sim, std::istream& in, const std::string& name, bool interactive)
{
    return runLines(
        sim,
        [&in]() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(in, line))
                return std::nullopt;
            return line;
        },
        name, interactive);
}

bool runLines(SimContext& sim, const std::function<std::optional<std::string>()>& next, const std::string& name,
              bool interactive)
{
    // Console lines printed before this script started lie below the mark.
    sim.consoleMark = corvex::sdk::Host::get().consoleLines().size();
    int lineNo = 0;
    while (auto line = next()) {
        ++lineNo;
        // getline removes only the line feed, so a file with Windows line endings would leave a
        // carriage return on the last word.
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        // Set before the line runs, because expectFailed prints it in front of its message.
        sim.where = fmt::format("{}:{}", name, lineNo);
        std::string error;
        if (!runLine(sim, *line, error)) {
            *sim.out << fmt::format("{}: error: {}\n", sim.where, error);
            // At a terminal a mistyped line is reported and the session goes on; a script ends at
            // its first error.
            if (!interactive)
                return false;
        }
        sim.out->flush();
    }
    return true;
}

} // namespace corvex::sim
