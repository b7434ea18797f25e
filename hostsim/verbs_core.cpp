// Verbs for the plugin's life and the console.

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "script.h"
#include "sdk/host.h"

namespace corvex::sim {

namespace {

using corvex::sdk::Host;

// Rebuilds a console line from words, quoting those that need it.
std::string consoleLine(const Args& args)
{
    // Each word goes through wordText, so scanWords splits the line back into the same words: an
    // empty word becomes "" and one that starts with # is quoted, not read as a comment.
    std::string s;
    for (size_t i = 0; i < args.size(); ++i)
        s += (i ? " " : "") + corvex::sdk::wordText(args[i]);
    return s;
}

bool load(SimContext& sim, const Args&, std::string& error) { return sim.loadPlugin(error); }

bool unload(SimContext& sim, const Args&, std::string& error)
{
    if (!sim.plugin) {
        error = "no plugin is loaded";
        return false;
    }
    return sim.unloadPlugin(error);
}

// Tells which variables the plugin got back as they were and which it did not.
bool restart(SimContext& sim, const Args& args, std::string& error)
{
    // Must be read before the unload, since the report compares these values with the ones found
    // after the load.
    VarValues before = varValues();
    // The load is tried only after a good unload. When it fails, the old plugin is already gone
    // and no report is set.
    if (!unload(sim, args, error) || !sim.loadPlugin(error))
        return false;
    const char* displayName = sim.plugin->descriptor().displayName;
    std::string name = displayName ? displayName : "the plugin";
    // The values and the name are captured by copy because the report can run after this function
    // has returned; sim is a reference and must outlive it. The later values are read when the
    // report runs, not here.
    sim.report = [&sim, before, name] {
        VarValues after = varValues();
        std::string kept;
        // With a=1, b=2 before and a=1, b=3, c=4 after, only "a 1" is listed as kept: c had no
        // earlier value to equal.
        for (auto& [var, value] : after)
            if (valueOf(before, var) == value)
                kept += (kept.empty() ? "" : ", ") + var + " " + corvex::sdk::wordText(value);
        std::string changes = varChanges(before, after);
        tell(sim,
             fmt::format("restart: {} unloaded and loaded again; kept {}{}", name, kept.empty() ? "no variable" : kept,
                         changes.empty() ? "" : "; not kept: " + changes));
    };
    return true;
}

bool console(SimContext&, const Args& args, std::string&)
{
    Host::get().executeCommand(consoleLine(args), true);
    return true;
}

bool expectCvar(SimContext& sim, const Args& args, std::string& error)
{
    CVarWrapper cvar = Host::get().findCvar(args[0]);
    if (!cvar) {
        error = fmt::format("no variable named '{}'", args[0]);
        return false;
    }
    // The comparison is of exact text, so 1 and 1.0 differ. A mismatch goes to expectFailed and
    // the verb still returns true; false is for a variable that does not exist.
    std::string want = joinArgs(args, 1);
    std::string have = cvar.getStringValue();
    if (have != want)
        sim.expectFailed(fmt::format("{} is \"{}\", expected \"{}\"", args[0], have, want));
    return true;
}

bool expectLog(SimContext& sim, const Args& args, std::string& error)
{
    int count = 0;
    if (!parseInt(args[0], count, error))
        return false;
    std::string text = joinArgs(args, 1);
    auto lines = Host::get().consoleLines();
    // The mark is clamped to the list's size, so one past the end gives an empty range. Whole
    // lines are compared, not parts of them, and a COUNT of 0 checks that a line is absent.
    auto n = std::count(lines.begin() + std::min(sim.consoleMark, lines.size()), lines.end(), text);
    if (n != count)
        sim.expectFailed(fmt::format("the console has \"{}\" {} times, expected {}", text, n, count));
    return true;
}

// A heading of the session, shown as it is played.
bool section(SimContext& sim, const Args& args, std::string&)
{
    *sim.out << fmt::format("{}== {} ==\n", sim.sections++ > 0 ? "\n" : "", joinArgs(args));
    return true;
}

bool printCvars(SimContext& sim, const Args&, std::string&)
{
    // Quoting escapes line breaks, so each variable stays on one line.
    for (auto& cvar : Host::get().cvars())
        *sim.out << fmt::format("{} = {}\n", cvar.getCVarName(), corvex::sdk::quoteWord(cvar.getStringValue()));
    return true;
}

// The numbers are the fewest and most words after the verb, -1 for no limit. Handlers that read
// args[0] unchecked rely on a minimum of at least 1.
const Verb kVerbs[] = {
    {"load", "load", 0, 0, load},
    {"unload", "unload", 0, 0, unload},
    {"restart", "restart", 0, 0, restart},
    {"console", "console LINE...", 1, -1, console},
    {"expect cvar", "expect cvar NAME TEXT", 1, -1, expectCvar},
    {"expect log", "expect log COUNT TEXT", 2, -1, expectLog},
    {"print cvars", "print cvars", 0, 0, printCvars},
    {"section", "section TITLE...", 1, -1, section},
};

} // namespace

std::span<const Verb> coreVerbs() { return kVerbs; }

} // namespace corvex::sim
