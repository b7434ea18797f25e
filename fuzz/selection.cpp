/*
 * Takes the plugin's list and flags as plain values and predicts, apart from the plugin's own
 * decoding, what a stored text makes of them. Flags are keyed by name while text is by position,
 * so repeated names share one flag.
 */
#include "selection.h"

#include <algorithm>
#include <mutex>

namespace rotavo_fuzz {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

Selection selectionOf(Rotavo& plugin)
{
    // Both are copied under one lock, so names and flags belong to the same moment.
    return rotavo_test::presetsOf(plugin).withLock([](rotavo::Presets::View& list) {
        return Selection{list.names(), list.selection().entries()};
    });
}

bool selectionIs(Rotavo& plugin, const Selection& s)
{
    return rotavo_test::presetsOf(plugin).withLock(
        [&](rotavo::Presets::View& list) { return list.names() == s.names && list.selection().entries() == s.flags; });
}

namespace {
// Without copying either side: this runs after every step.
bool entriesMatchNames(const std::vector<std::string>& names, const std::map<std::string, bool>& flags)
{
    // Checked both ways, since sizes may differ: two presets named Alpha share one entry.
    for (auto& name : names)
        if (!flags.count(name))
            return false;
    for (auto& [name, flag] : flags)
        if (std::find(names.begin(), names.end(), name) == names.end())
            return false;
    return true;
}
} // namespace

bool entriesMatchNames(const Selection& s) { return entriesMatchNames(s.names, s.flags); }

bool entriesMatchNames(Rotavo& plugin)
{
    return rotavo_test::presetsOf(plugin).withLock(
        [](rotavo::Presets::View& list) { return entriesMatchNames(list.names(), list.selection().entries()); });
}

std::string encode(const Selection& s)
{
    std::string text;
    for (auto& name : s.names)
        text += s.flags.at(name) ? '1' : '0';
    return text;
}

std::map<std::string, bool> applied(const Selection& s, const std::string& text)
{
    auto flags = s.flags;
    // With names Alpha, Bravo, Alpha, the text "100" leaves Alpha unticked, as its last position
    // wins.
    for (size_t i = 0; i < std::min(text.size(), s.names.size()) && isDigit(text[i]); ++i)
        flags[s.names[i]] = text[i] != '0';
    return flags;
}

bool storedFlag(const std::string& text, size_t i)
{
    // For "1x0", position 2 is ticked: the run of digits ends at x.
    for (size_t k = 0; k <= i; ++k)
        if (k >= text.size() || !isDigit(text[k]))
            return true;
    return text[i] != '0';
}

} // namespace rotavo_fuzz
