// The selection store under any PresetStore text, applied to any garage, mixed
// with garage edits, rebuilds, refused rebuilds, ticks and restarts. After each
// step the preset list, the selection and the stored text are checked against
// what the step may do to them.

#include <algorithm>
#include <optional>
#include <set>

#include "game_events.h"
#include "selection.h"

namespace {

using namespace rotavo_fuzz;
namespace events = corvex::sim::events;

struct Before {
    Selection selection;
    std::string store;
};

void checkUnchanged(FuzzPlugin& p, const Before& before, const char* step)
{
    FUZZ_CHECK(selectionIs(p.rotavo(), before.selection), step);
    FUZZ_CHECK(p.cvarIs("PresetStore", before.store), step);
}

// A text assigned to PresetStore: decoded into the flags, never written back.
void checkApplied(FuzzPlugin& p, const Before& before, const std::string& text)
{
    Selection after = selectionOf(p.rotavo());
    FUZZ_CHECK(after.names == before.selection.names, "a stored text changed the list");
    FUZZ_CHECK(after.flags == applied(before.selection, text), "a stored text decoded wrongly");
    FUZZ_CHECK(p.cvarIs("PresetStore", text), "the plugin rewrote an assigned text");
}

// A rebuild that ran to its end. A garage with no presets, as while a profile
// reloads, leaves everything as it was.
void checkRebuilt(FuzzPlugin& p, const Before& before)
{
    if (p.host().presetNames().empty()) {
        checkUnchanged(p, before, "a garage with no presets changed the list, the ticks or the stored text");
        return;
    }
    Selection after = selectionOf(p.rotavo());
    FUZZ_CHECK(after.names == p.host().presetNames(), "the list is not the garage");
    FUZZ_CHECK(entriesMatchNames(after), "entries and names differ after a rebuild");
    const auto& old = before.selection;
    std::set<std::string> oldNames(old.names.begin(), old.names.end());
    for (size_t i = 0; i < after.names.size(); ++i) {
        const std::string& name = after.names[i];
        size_t last = i;
        for (size_t k = i; k < after.names.size(); ++k)
            if (after.names[k] == name)
                last = k;
        bool expected = old.names.empty() ? storedFlag(before.store, last)
            : oldNames.count(name)        ? old.flags.at(name)
                                          : true;
        FUZZ_CHECK(after.flags.at(name) == expected, "a flag after a rebuild: " + name);
    }
    FUZZ_CHECK(p.cvarIs("PresetStore", encode(after)), "the stored text is not one digit per preset");
}

// After a load: every preset ticked, then the kept text applied over them. With
// nothing kept, the text is the one the load wrote, or the empty default.
void checkLoaded(FuzzPlugin& p, std::optional<std::string> kept)
{
    Selection after = selectionOf(p.rotavo());
    std::vector<std::string> expectedNames;
    if (p.host().loadoutSaveAvailable())
        expectedNames = p.host().presetNames();
    FUZZ_CHECK(after.names == expectedNames, "the list after a load");
    Selection allTicked{after.names, {}};
    for (auto& name : after.names)
        allTicked.flags[name] = true;
    if (!kept)
        kept = encode(allTicked);
    FUZZ_CHECK(after.flags == applied(allTicked, *kept), "the kept ticks after a load");
    FUZZ_CHECK(p.cvarIs("PresetStore", *kept), "the kept text after a load");
}

std::string garageText(corvex::sdk::Host& host)
{
    std::string text;
    for (auto& name : host.presetNames())
        text += corvex::sdk::quoteWord(name) + " ";
    return text;
}

std::string quoteWord(const std::string& s) { return corvex::sdk::quoteWord(s); }

std::string longText(FuzzedDataProvider& in)
{
    // Lengths spread over every power of two up to 64 KB. A longer text takes no
    // other path in the plugin or the host (the 1 MB ones are unit tests'), and
    // AddressSanitizer maps and faults in every block over 128 KB anew: they made
    // this step six times dearer.
    size_t length = size_t(1) << in.ConsumeIntegralInRange(0, 16);
    length = std::min<size_t>(length + in.ConsumeIntegralInRange<size_t>(0, length), 1 << 16);
    std::string unit = in.ConsumeRandomLengthString(4);
    if (unit.empty())
        unit = "1";
    // Doubled rather than appended a unit at a time: a unit is 1 to 4 bytes, and
    // a million appends were an eighth of this target's time.
    std::string text;
    text.reserve(std::max(length, unit.size()));
    text = unit;
    while (text.size() < length)
        text.append(text.data(), std::min(text.size(), length - text.size()));
    text.resize(length);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzPlugin p;
    p.host().setGarage(garage(in, 16));
    FUZZ_TRACE("garage: " + garageText(p.host()));
    p.load();
    checkLoaded(p, std::nullopt);
    bool ready = false, loading = false; // as the plugin's hooks have seen the game
    int longTexts = 0;
    std::string store; // PresetStore as it was last read: copied again only when it changed

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        if (!p.cvarIs("PresetStore", store))
            store = p.cvar("PresetStore");
        Before before{selectionOf(p.rotavo()), std::move(store)};
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            std::string text = in.ConsumeRandomLengthString(1 << 20);
            FUZZ_TRACE("store " + quoteWord(text.substr(0, 64)) + " length " + std::to_string(text.size()));
            p.setCvar("PresetStore", text);
            checkApplied(p, before, text);
            break;
        }
        case 1: {
            if (++longTexts > 1)
                break;
            std::string text = longText(in);
            FUZZ_TRACE("long store " + quoteWord(text.substr(0, 64)) + " length " + std::to_string(text.size()));
            p.setCvar("PresetStore", text);
            checkApplied(p, before, text);
            break;
        }
        case 2:
            editGarage(p.host(), in);
            FUZZ_TRACE("garage edit: " + garageText(p.host()));
            checkUnchanged(p, before, "a garage edit reached the plugin unannounced");
            break;
        case 3:
            p.host().setGarage(garage(in, 24));
            FUZZ_TRACE("new garage: " + garageText(p.host()));
            checkUnchanged(p, before, "a new garage reached the plugin unannounced");
            break;
        case 4:
        case 5: {
            bool refused = ready || loading || !p.host().loadoutSaveAvailable();
            FUZZ_TRACE(refused ? "refused rebuild" : "rebuild");
            p.host().raiseEvent(in.ConsumeBool() ? events::kAddListeners : events::kRenamePreset);
            if (refused)
                checkUnchanged(p, before, "a refused rebuild changed something");
            else
                checkRebuilt(p, before);
            break;
        }
        case 6: {
            int event = in.ConsumeIntegralInRange(0, 2);
            FUZZ_TRACE(event == 0 ? "ready-up" : event == 1 ? "map-load start" : "map-load end");
            switch (event) {
            case 0:
                p.host().raiseEvent(events::kReadyUp);
                ready = true;
                break;
            case 1:
                p.host().raiseEvent(events::kPreLoadMap);
                ready = false;
                loading = true;
                break;
            default:
                p.host().raiseEvent(events::kPostLoadMap);
                loading = false;
                break;
            }
            checkUnchanged(p, before, "a match event changed the selection");
            break;
        }
        case 7:
            p.host().setLoadoutSaveAvailable(in.ConsumeBool());
            FUZZ_TRACE(p.host().loadoutSaveAvailable() ? "loadout save there" : "loadout save gone");
            break;
        case 8: {
            // What onUnload keeps: the flag of each preset's name in the garage as it is
            // (a name new to the plugin ticked); with no presets in the garage, of each
            // name of the list; with none in the list, the stored text.
            std::vector<std::string> garage;
            if (p.host().loadoutSaveAvailable())
                garage = p.host().presetNames();
            std::string kept = before.store;
            if (!before.selection.names.empty()) {
                kept.clear();
                for (const auto& name : garage.empty() ? before.selection.names : garage) {
                    auto it = before.selection.flags.find(name);
                    kept += it == before.selection.flags.end() || it->second ? '1' : '0';
                }
            }
            FUZZ_TRACE("restart, keeping " + quoteWord(kept.substr(0, 64)));
            p.unload();
            ready = loading = false;
            p.load();
            checkLoaded(p, kept);
            break;
        }
        default: {
            // A tick on the settings page.
            if (before.selection.names.empty())
                break;
            Rotavo& r = p.rotavo();
            rotavo_test::presetsOf(r).withLock([&](rotavo::Presets::View& list) {
                auto i = in.ConsumeIntegralInRange<size_t>(0, list.names().size() - 1);
                bool flag = in.ConsumeBool();
                FUZZ_TRACE("tick " + quoteWord(list.names()[i]) + (flag ? " on" : " off"));
                list.selectAt(i, flag);
            });
            break;
        }
        }
        FUZZ_CHECK(entriesMatchNames(p.rotavo()), "entries and names differ");
        store = std::move(before.store);
    }
    return 0;
}
