// The preset list and the stored selection: one digit per preset, in garage order.

#include <algorithm>
#include <numeric>
#include <string_view>
#include <thread>

#include "../Rotavo.h"
#include "../module_state.h"
#include "../names.h"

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
    // Everything the host says is gathered first: no host call is made while the
    // lock is held, as a host may hold its own lock while it draws this page.
    LoadoutSaveWrapper save = gameGateway->GetUserLoadoutSave();
    if (!save)
        return; // the profile is not there yet: keep what we have
    ArrayWrapper<LoadoutSetWrapper> presets = save.GetPresets();
    std::vector<std::string> names;
    const int count = presets.Count();
    names.reserve(size_t(std::max(count, 0)));
    // The positions of names holding a line break: their lines on the page are taller.
    std::vector<uint32_t> withLineBreak;
    for (int i = 0; i < count; ++i) {
        names.push_back(presets.Get(i).GetName());
        if (names.back().find('\n') != std::string::npos)
            withLineBreak.push_back(uint32_t(i));
    }

    // The first list after an empty one (a start before the garage had loaded)
    // takes its ticks from the stored text, which holds the kept selection. Only
    // this thread changes presetNames, so it stays empty until the lock below.
    bool firstList;
    {
        std::lock_guard lock(presetMutex);
        firstList = presetNames.empty();
    }
    std::string stored;
    if (firstList)
        stored = consoleManager->getCvar(rotavo::kPresetStoreVar).getStringValue();
    StoredFlags storedFlags(stored);

    const int worn = save.GetIndex(save.GetEquippedLoadout());

    std::unique_lock lock(presetMutex);
    wornKnown = true;
    wornPreset = worn;
    presetNames.swap(names);
    presetNamesWithLineBreak.swap(withLineBreak);
    ++presetListChanges;

    // Positions in name order (byte-wise, as the map orders its keys), then in garage
    // order, so the map is walked once beside them instead of looked up per name; the
    // result is that of looking each name up in turn. The last call's order is kept
    // and used again when it still sorts the list, as it does while the garage stays.
    auto before = [&](uint32_t a, uint32_t b) {
        int c = presetNames[a].compare(presetNames[b]);
        return c != 0 ? c < 0 : a < b;
    };
    std::vector<uint32_t>& order = presetNameOrder;
    if (order.size() != presetNames.size() || !std::is_sorted(order.begin(), order.end(), before)) {
        order.resize(presetNames.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), before);
    }

    std::string text(presetNames.size(), '1'); // what encodePresetStore gives afterwards
    presetEnabled.edit([&](PresetSelection::Flags& flags) {
        auto entry = flags.begin();
        for (size_t first = 0; first < order.size();) {
            const std::string& name = presetNames[order[first]];
            size_t end = first + 1;
            while (end < order.size() && presetNames[order[end]] == name)
                ++end;
            // Entries whose names sort before this one are gone from the garage.
            while (entry != flags.end() && entry->first < name)
                entry = flags.erase(entry);
            bool exists = entry != flags.end() && entry->first == name;
            if (firstList) {
                // Stored digits apply as loadPresetStore applies them: a later position of a
                // repeated name wins, so the kept text means the same whenever the garage loads.
                bool flag = storedFlags.at(order[end - 1]);
                if (exists)
                    entry->second = flag;
                else
                    entry = flags.emplace_hint(entry, name, flag);
            } else if (!exists) {
                entry = flags.emplace_hint(entry, name, true); // a new name comes in ticked
            }
            for (size_t k = first; k < end; ++k)
                text[order[k]] = entry->second ? '1' : '0';
            ++entry;
            first = end;
        }
        flags.erase(entry, flags.end());
    });

    // An empty list means the garage has not loaded: the kept text stays.
    if (presetNames.empty())
        return;
    // The write below runs our own change callback, which must not apply this
    // text: the page may tick a box between here and there, and the text would
    // take the tick back. Marked under the lock, for this thread only.
    storeTextBeingWritten = &text;
    storeTextWriter = std::this_thread::get_id();
    lock.unlock();

    consoleManager->getCvar(rotavo::kPresetStoreVar).setValue(text);
    lock.lock();
    storeTextBeingWritten = nullptr;
}

std::string Rotavo::encodePresetStore() const
{
    std::string text;
    text.reserve(presetNames.size());
    for (const auto& name : presetNames) {
        auto it = presetEnabled.flags().find(name);
        text += (it == presetEnabled.flags().end() || it->second) ? '1' : '0';
    }
    return text;
}

void Rotavo::loadPresetStore(CVarWrapper cvar)
{
    std::string text = cvar.getStringValue();
    std::lock_guard lock(presetMutex);
    // The text updatePresetList is writing encodes the selection as it stood: applying
    // it would change nothing, or take back a tick the page made since.
    if (storeTextBeingWritten && storeTextWriter == std::this_thread::get_id() && text == *storeTextBeingWritten)
        return;
    size_t k = std::min(text.size(), presetNames.size());
    for (size_t i = 0; i < k; ++i) {
        if (!isDigit(text[i]))
            break;
        presetEnabled.set(presetNames[i], text[i] != '0');
    }
}

void Rotavo::reloadPresetStore()
{
    std::string text = consoleManager->getCvar(rotavo::kPresetStoreVar).getStringValue();
    StoredFlags flags(text);
    std::lock_guard lock(presetMutex);
    presetEnabled.edit([&](PresetSelection::Flags& entries) {
        entries.clear();
        for (size_t i = 0; i < presetNames.size(); ++i)
            entries.insert_or_assign(presetNames[i], flags.at(i));
    });
}
