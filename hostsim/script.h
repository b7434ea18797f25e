#pragma once

// corvex-sim's script language: one command a line, in words as the console
// reads them (sdk/text.h, scanWords), where `#` and `//` start a comment. Each
// verb is a row of a table.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "loader.h"

namespace corvex::sim {

class HeadlessPage;

// What a running script works on.
struct SimContext {
    std::filesystem::path pluginPath;
    std::filesystem::path dataDir;
    // The host's drawing pass and its Dear ImGui context. Like a host that owns its
    // interface, the sim keeps it while plugins come and go, and destroys it after
    // the plugin: declared first, it goes last. `close ui` plays the other order.
    std::unique_ptr<HeadlessPage> page;
    std::unique_ptr<LoadedPlugin> plugin;
    std::ostream* out = nullptr;
    size_t consoleMark = 0; // console lines before the script began
    int failedExpects = 0;
    int checks = 0;       // expect lines run
    int failedChecks = 0; // expect lines that failed
    int matches = 0;      // `match` lines run
    int sections = 0;     // `section` lines run
    int failedSaves = 0;  // unloads whose settings were not saved
    std::string where;    // "file:line" of the line being run
    // A verb's report of what it did, told once the game step after its line
    // has run the tasks it queued (runLine calls and clears it).
    std::function<void()> report;

    SimContext();
    ~SimContext();

    // Loads the plugin if none is loaded. Returns false and sets error on refusal.
    bool loadPlugin(std::string& error);
    // Unloads the plugin if one is loaded; the drawing pass stays, drawing no page
    // until the next page verb. Returns false and sets error when its settings
    // could not be saved (it is unloaded all the same).
    bool unloadPlugin(std::string& error);
    // The end of a session: unloads the plugin, telling a failed save on standard error.
    void unloadAtEnd();
    // Reports a failed expectation: where it is and what was found instead.
    void expectFailed(const std::string& what);
};

using Args = std::vector<std::string>;

struct Verb {
    const char* name;  // one or two words, e.g. "load" or "expect cvar"
    const char* usage; // shown with errors
    int minArgs;
    int maxArgs; // -1: any number
    // Returns false with `error` set when the line cannot be carried out.
    bool (*run)(SimContext& sim, const Args& args, std::string& error);
};

std::span<const Verb> coreVerbs();
std::span<const Verb> garageVerbs();
std::span<const Verb> gameVerbs();
std::span<const Verb> pageVerbs();

// Runs one line. Returns false when it was an error (not a failed expect).
bool runLine(SimContext& sim, const std::string& line, std::string& error);

// Runs a whole script; stops at the first error. Returns false on an error.
bool runScript(SimContext& sim, std::istream& in, const std::string& name, bool interactive);
// The same over lines from `next`, which gives none at the end.
bool runLines(SimContext& sim, const std::function<std::optional<std::string>()>& next, const std::string& name,
              bool interactive);

// The host's variables, name and value, in registration order: what a report
// compares before and after a verb.
using VarValues = std::vector<std::pair<std::string, std::string>>;
VarValues varValues();
// The value of a variable in `values`, or nothing when there is no such variable.
std::optional<std::string> valueOf(const VarValues& values, const std::string& name);
// What changed from `before` to `after`, like `PresetStore 11110 -> 111101`,
// joined by ", "; empty when nothing did.
std::string varChanges(const VarValues& before, const VarValues& after);
// The garage's preset names, in order, each as a console word.
std::string garageText();
// Writes a report line of the host's: "  [host] TEXT".
void tell(SimContext& sim, const std::string& text);

// The arguments from `from` on, joined by single spaces: the text of an expect line.
std::string joinArgs(const Args& args, size_t from = 0);

// Parses an integer argument; sets error when it is not one.
bool parseInt(const std::string& text, int& value, std::string& error);

} // namespace corvex::sim
