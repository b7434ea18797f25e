#pragma once

// What the plugin object holds, copied under its lock, for checks from outside.

#include <string>
#include <vector>

#include "../plugin/Rotavo.h"

namespace rotavo_test {

using rotavo::Rotavo;

inline std::vector<std::string> listedNames(Rotavo& plugin)
{
    return plugin.presets.withLock([](rotavo::Presets::View& list) { return list.names(); });
}

inline rotavo::PresetSelection::Flags selectionFlags(Rotavo& plugin)
{
    return plugin.presets.withLock([](rotavo::Presets::View& list) { return list.selection().flags(); });
}

} // namespace rotavo_test

using rotavo_test::listedNames;
using rotavo_test::selectionFlags;
