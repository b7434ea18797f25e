// The preset list and the stored selection: one digit per preset, in garage order.

#include <algorithm>
#include <string_view>

#include "../Rotavo.h"
#include "../module_state.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The flag a stored text gives position i. Past its end, or past a character that
// is not a digit, the text says nothing and a preset counts as ticked.
struct StoredFlags {
    std::string_view text;
    size_t digits; // length of the leading run of digits

    explicit StoredFlags(std::string_view t) : text(t), digits(0)
    {
        while (digits < text.size() && isDigit(text[digits]))
            ++digits;
    }
    bool at(size_t i) const { return i < digits ? text[i] != '0' : true; }
};

} // namespace

void Rotavo::updatePresetList()
{
    if (serverReady || mapLoading)
        return;
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    if (!save)
        return; // the profile is not there yet: keep what we have
    ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();

    std::lock_guard lock(presetMutex);

    // The first list after an empty one (a start before the garage had loaded)
    // takes its ticks from the stored text, which holds the kept selection.
    std::string stored;
    bool firstList = presetNames.empty();
    if (firstList)
        stored = consoleManager->getCvar("PresetStore").getStringValue();
    StoredFlags storedFlags(stored);

    presetNames.clear();
    for (int i = 0; i < presets.Count(); ++i) {
        presetNames.push_back(presets.Get(i).GetName());
        // Stored digits apply as loadPresetStore applies them: a later position of a
        // repeated name wins, so the kept text means the same whenever the garage loads.
        if (firstList)
            presetEnabled.insert_or_assign(presetNames.back(), storedFlags.at(presetNames.size() - 1));
        else
            presetEnabled.try_emplace(presetNames.back(), true);
    }

    // Drop the entries of names that are gone.
    std::vector<std::string_view> sorted(presetNames.begin(), presetNames.end());
    std::sort(sorted.begin(), sorted.end());
    for (auto it = presetEnabled.begin(); it != presetEnabled.end();) {
        if (std::binary_search(sorted.begin(), sorted.end(), std::string_view(it->first)))
            ++it;
        else
            it = presetEnabled.erase(it);
    }

    // An empty list means the garage has not loaded: the kept text stays.
    if (!presetNames.empty())
        consoleManager->getCvar("PresetStore").setValue(encodePresetStore());
}

std::string Rotavo::encodePresetStore()
{
    std::lock_guard lock(presetMutex);
    std::string text;
    text.reserve(presetNames.size());
    for (const auto& name : presetNames) {
        auto it = presetEnabled.find(name);
        text += (it == presetEnabled.end() || it->second) ? '1' : '0';
    }
    return text;
}

void Rotavo::loadPresetStore(CVarWrapper cvar)
{
    std::string text = cvar.getStringValue();
    std::lock_guard lock(presetMutex);
    size_t k = std::min(text.size(), presetNames.size());
    for (size_t i = 0; i < k; ++i) {
        if (!isDigit(text[i]))
            break;
        presetEnabled.insert_or_assign(presetNames[i], text[i] != '0');
    }
}

void Rotavo::reloadPresetStore()
{
    std::string text = consoleManager->getCvar("PresetStore").getStringValue();
    StoredFlags flags(text);
    std::lock_guard lock(presetMutex);
    presetEnabled.clear();
    for (size_t i = 0; i < presetNames.size(); ++i)
        presetEnabled.insert_or_assign(presetNames[i], flags.at(i));
}
