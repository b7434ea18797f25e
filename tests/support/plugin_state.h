#pragma once

// What the plugin object holds, copied under its lock, for checks from outside.

#include <string>
#include <vector>

#include "../plugin/Rotavo.h"

namespace rotavo {

// The plugin's members, for its tests and fuzz targets.
struct PluginInternals {
    static Presets& presets(Rotavo& plugin) { return plugin.presets; }
};

} // namespace rotavo

namespace rotavo_test {

using rotavo::Rotavo;

inline rotavo::Presets& presetsOf(Rotavo& plugin) { return rotavo::PluginInternals::presets(plugin); }

inline std::vector<std::string> listedNames(Rotavo& plugin)
{
    return presetsOf(plugin).withLock([](rotavo::Presets::View& list) { return list.names(); });
}

inline rotavo::PresetSelection::Entries selectionEntries(Rotavo& plugin)
{
    return presetsOf(plugin).withLock([](rotavo::Presets::View& list) { return list.selection().entries(); });
}

} // namespace rotavo_test

using rotavo_test::listedNames;
using rotavo_test::presetsOf;
using rotavo_test::selectionEntries;
