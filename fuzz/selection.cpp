#include "selection.h"

#include <mutex>
#include <set>

namespace rotavo_fuzz {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

Selection selectionOf(Rotavo& plugin)
{
    std::lock_guard lock(plugin.presetMutex);
    return Selection{plugin.presetNames, plugin.presetEnabled};
}

bool entriesMatchNames(const Selection& s)
{
    std::set<std::string> names(s.names.begin(), s.names.end());
    if (names.size() != s.flags.size())
        return false;
    for (auto& [name, flag] : s.flags)
        if (!names.count(name))
            return false;
    return true;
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
    for (size_t i = 0; i < std::min(text.size(), s.names.size()) && isDigit(text[i]); ++i)
        flags[s.names[i]] = text[i] != '0';
    return flags;
}

bool storedFlag(const std::string& text, size_t i)
{
    for (size_t k = 0; k <= i; ++k)
        if (k >= text.size() || !isDigit(text[k]))
            return true;
    return text[i] != '0';
}

} // namespace rotavo_fuzz
