#include "presets.h"

#include <algorithm>
#include <numeric>

#include "../module_state.h"
#include "../names.h"
#include "shuffle.h"
#include "stored_text.h"

namespace rotavo {

namespace {

// From a player's ready-up to the end of the next map load, and during any map load,
// the game's preset list may be half there: the list is not rebuilt then, as a
// rebuild drops the selection of every name it lacks.
bool listHeldBack() { return serverReady || mapLoading; }

// Name order, byte-wise as the selection orders its keys, then garage order.
struct ByName {
    const std::vector<std::string>& names;
    bool operator()(uint32_t a, uint32_t b) const
    {
        int c = names[a].compare(names[b]);
        return c != 0 ? c < 0 : a < b;
    }
};

void sortByName(const std::vector<std::string>& names, std::vector<uint32_t>& order)
{
    order.resize(names.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), ByName{names});
}

// use(name, first, end) for each run [first, end) of `byName` (positions in name
// order) whose names are one, in name order: the selection's entries can then be
// walked once beside the runs, instead of each name looked up.
template <typename Use>
void forEachName(const std::vector<std::string>& names, const std::vector<uint32_t>& byName, Use&& use)
{
    for (size_t first = 0; first < byName.size();) {
        const std::string& name = names[byName[first]];
        size_t end = first;
        while (end < byName.size() && names[byName[end]] == name)
            ++end;
        use(name, first, end);
        first = end;
    }
}

// The positions of `names` in name order, equal names by position.
std::vector<uint32_t> nameOrder(const std::vector<std::string>& names)
{
    std::vector<uint32_t> order;
    sortByName(names, order);
    return order;
}

// The presets of `names` whose names the selection holds selected; `byName` is
// nameOrder(names). `mark` is scratch space the caller keeps, so that working them
// out again allocates nothing.
void findSelected(const std::vector<std::string>& names, const std::vector<uint32_t>& byName,
                  const PresetSelection& selection, SelectedPresets& out, std::vector<uint8_t>& mark)
{
    out.inGarageOrder.clear();
    out.firstsByName.clear();
    // The selection walked once beside the names in name order; each selected name's
    // numbers are marked, then gathered in garage order.
    const auto& entries = selection.entries();
    auto entry = entries.begin();
    mark.assign(names.size(), 0);
    forEachName(names, byName, [&](const std::string& name, size_t first, size_t end) {
        while (entry != entries.end() && entry->first < name)
            ++entry;
        if (entry != entries.end() && entry->first == name && entry->second) {
            out.firstsByName.push_back(int(byName[first]));
            for (size_t k = first; k < end; ++k)
                mark[byName[k]] = 1;
        }
    });
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i] != 0)
            out.inGarageOrder.push_back(int(i));
}

} // namespace

const SelectedPresets& Presets::View::selected()
{
    Presets& p = presets_;
    if (p.selectedAt_ != p.selection_.version()) {
        findSelected(p.names_, p.byName_, p.selection_, p.selected_, p.mark_);
        p.selectedAt_ = p.selection_.version();
    }
    return p.selected_;
}

const SelectedPresets& Presets::View::selectedIn(const GarageRead& read)
{
    if (read.names == presets_.names_)
        return selected();
    findSelected(read.names, nameOrder(read.names), presets_.selection_, presets_.selectedInRead_, presets_.mark_);
    return presets_.selectedInRead_;
}

SwitchPlan Presets::View::plan(const GarageRead& read, const SelectedPresets& inRead, bool cycle) const
{
    return planSwitch(presets_.selection_.selectedNames(), inRead, int(read.names.size()), read.equipped, cycle);
}

Presets::Pick Presets::View::pick(const GarageRead& read, bool cycle)
{
    const SelectedPresets& inRead = selectedIn(read);
    Pick pick;
    pick.plan = plan(read, inRead, cycle);
    switch (pick.plan.kind) {
    case SwitchPlan::Kind::putOn: pick.preset = pick.plan.preset; break;
    case SwitchPlan::Kind::draw:
        pick.preset = shufflePick(
            uint32_t(inRead.firstsByName.size()), [&](uint32_t j) { return inRead.firstsByName[j]; }, read.equipped,
            osSeed);
        break;
    case SwitchPlan::Kind::nothing: break;
    }
    return pick;
}

void Presets::View::selectAt(size_t position, bool selected)
{
    presets_.selection_.set(presets_.names_[position], selected);
}

void Presets::View::selectAll(bool selected)
{
    presets_.selection_.edit([&](PresetSelection::Entries& entries) {
        for (const auto& name : presets_.names_)
            entries.insert_or_assign(name, selected);
    });
}

std::string Presets::replace(std::vector<std::string>& names, std::string_view stored)
{
    const bool firstList = names_.empty();
    const StoredText storedSelection(firstList ? stored : std::string_view());
    names_.swap(names);
    ++listVersion_;
    withLineBreak_.clear();
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i].find('\n') != std::string::npos)
            withLineBreak_.push_back(uint32_t(i));

    // The last name order is used again while it still sorts the list, as it does
    // while the garage stays.
    const std::vector<std::string>& list = names_;
    std::vector<uint32_t>& order = byName_;
    if (order.size() != list.size() || !std::is_sorted(order.begin(), order.end(), ByName{list}))
        sortByName(list, order);

    selection_.edit([&](PresetSelection::Entries& entries) {
        auto entry = entries.begin();
        forEachName(list, order, [&](const std::string& name, size_t, size_t end) {
            // Entries whose names sort before this one are gone from the garage.
            while (entry != entries.end() && entry->first < name)
                entry = entries.erase(entry);
            if (entry == entries.end() || entry->first != name) {
                // A new name; in the first list, as the stored text has it, the last
                // position of a repeated name winning as when the text is applied
                // position by position.
                const bool selected = storedSelection.selectedAt(order[end - 1]).value_or(PresetSelection::kNewName);
                entry = entries.emplace_hint(entry, name, selected);
            }
            ++entry;
        });
        entries.erase(entry, entries.end());
    });
    return storedText(list, [&](const std::string& name) { return selection_.isSelected(name); });
}

void Presets::updatePresetList()
{
    const bool heldBack = listHeldBack();
    if (heldBack && !pageWatching_)
        return;
    GarageRead read = readGarage(*plugin_.gameGateway);
    if (heldBack || !read.loaded || read.names.empty()) {
        publish(read);
        return;
    }
    // Only this thread changes the list, so it is read here without the lock. The
    // first list of a start takes its selection from the stored text.
    std::string stored;
    if (names_.empty())
        stored = plugin_.consoleManager->getCvar(kPresetStoreVar).getStringValue();
    const bool differs = isNewRead(read);
    GarageRead snapshot;
    if (differs)
        snapshot = read; // the list takes the read's names
    std::string text;
    withLock([&](View&) {
        if (differs)
            takePublished(snapshot);
        text = replace(read.names, stored);
        beingStored_ = text;
        storing_ = true;
    });
    plugin_.consoleManager->getCvar(kPresetStoreVar).setValue(text);
    withLock([&](View&) { storing_ = false; });
}

void Presets::publish(GarageRead& read)
{
    // Only this thread writes the published read, so it is compared without the lock;
    // the page works its lines out again only when the read has changed.
    if (!isNewRead(read))
        return;
    withLock([&](View&) { takePublished(read); });
}

void Presets::takePublished(GarageRead& read)
{
    std::swap(published_, read);
    ++publishedVersion_;
}

void Presets::loadStoredText(const std::string& text)
{
    withLock([&](View&) {
        // The text a rebuild is writing encodes the selection as it stood: applying it
        // would change nothing, or take back a change the page made since.
        if (storing_ && text == beingStored_) {
            storing_ = false;
            return;
        }
        const StoredText stored(text);
        for (size_t i = 0; i < names_.size(); ++i) {
            const std::optional<bool> selected = stored.selectedAt(i);
            if (!selected)
                break;
            selection_.set(names_[i], *selected);
        }
    });
}

void Presets::reloadStoredText()
{
    const std::string text = plugin_.consoleManager->getCvar(kPresetStoreVar).getStringValue();
    withLock([&](View&) {
        const StoredText stored(text);
        selection_.edit([&](PresetSelection::Entries& entries) {
            entries.clear();
            for (size_t i = 0; i < names_.size(); ++i)
                entries.insert_or_assign(names_[i], stored.selectedAt(i).value_or(PresetSelection::kNewName));
        });
    });
}

std::optional<std::string> Presets::storedTextAtUnload(const GarageRead& read)
{
    return withLock([&](View&) -> std::optional<std::string> {
        if (names_.empty())
            return std::nullopt;
        const bool readHasPresets = read.loaded && !read.names.empty();
        return storedText(readHasPresets ? read.names : names_,
                          [&](const std::string& name) { return selection_.isSelected(name); });
    });
}

} // namespace rotavo
