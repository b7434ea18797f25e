#pragma once

// The plugin's preset list and selection as plain values, and what the stored
// text does to them, for the fuzz targets' checks.

#include <map>
#include <string>
#include <vector>

#include "fuzz_plugin.h"

namespace rotavo_fuzz {

struct Selection {
    std::vector<std::string> names;    // the preset list, in garage order
    std::map<std::string, bool> flags; // the selection

    bool operator==(const Selection&) const = default;
};

Selection selectionOf(Rotavo& plugin);
// Whether the plugin's list and selection are `s`, compared in place.
bool selectionIs(Rotavo& plugin, const Selection& s);

// Every name has an entry and every entry's name is in the list.
bool entriesMatchNames(const Selection& s);
// The same of the plugin's own list and entries, read in place.
bool entriesMatchNames(Rotavo& plugin);

// One '0' or '1' per name, in list order.
std::string encode(const Selection& s);

// What applying a PresetStore text does to the flags: positions in order up to the
// first character that is not a digit; a later position of a repeated name wins.
std::map<std::string, bool> applied(const Selection& s, const std::string& text);

// The flag a stored text gives position i when a list first comes in: its digit,
// or ticked past the text's leading run of digits.
bool storedFlag(const std::string& text, size_t i);

} // namespace rotavo_fuzz
