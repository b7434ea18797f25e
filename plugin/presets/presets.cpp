#include "presets.h"

#include <algorithm>
#include <numeric>

#include "../module_state.h"
#include "../names.h"
#include "shuffle.h"
#include "stored_text.h"

namespace rotavo {

namespace {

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
    const auto& flags = selection.flags();
    auto entry = flags.begin();
    mark.assign(names.size(), 0);
    forEachName(names, byName, [&](const std::string& name, size_t first, size_t end) {
        while (entry != flags.end() && entry->first < name)
            ++entry;
        if (entry != flags.end() && entry->first == name && entry->second) {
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

SwitchPlan Presets::View::plan(const GarageRead& read, bool cycle)
{
    return planSwitch(presets_.selection_.selectedNames(), selectedIn(read), int(read.names.size()), read.equipped,
                      cycle);
}

std::optional<int> Presets::View::pick(const GarageRead& read, bool cycle, bool& restartsCount)
{
    const SelectedPresets& inRead = selectedIn(read);
    const SwitchPlan plan =
        planSwitch(presets_.selection_.selectedNames(), inRead, int(read.names.size()), read.equipped, cycle);
    restartsCount = plan.restartsCount;
    switch (plan.kind) {
    case SwitchPlan::Kind::putOn: return plan.preset;
    case SwitchPlan::Kind::draw:
        return shufflePick(
            uint32_t(inRead.firstsByName.size()), [&](uint32_t j) { return inRead.firstsByName[j]; }, read.equipped,
            osSeed);
    case SwitchPlan::Kind::nothing: break;
    }
    return std::nullopt;
}

void Presets::View::tickAt(size_t position, bool flag) { presets_.selection_.set(presets_.names_[position], flag); }

void Presets::View::tickAll(bool flag)
{
    presets_.selection_.edit([&](PresetSelection::Flags& flags) {
        for (const auto& name : presets_.names_)
            flags.insert_or_assign(name, flag);
    });
}

std::string Presets::replace(std::vector<std::string>& names, std::string_view stored)
{
    const bool firstList = names_.empty();
    const StoredText kept(firstList ? stored : std::string_view());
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

    std::string text(list.size(), '1');
    selection_.edit([&](PresetSelection::Flags& flags) {
        auto entry = flags.begin();
        forEachName(list, order, [&](const std::string& name, size_t first, size_t end) {
            // Entries whose names sort before this one are gone from the garage.
            while (entry != flags.end() && entry->first < name)
                entry = flags.erase(entry);
            if (entry == flags.end() || entry->first != name) {
                // A new name comes in selected; in the first list, with its kept digit,
                // the last position of a repeated name winning as when the text is
                // applied position by position.
                entry = flags.emplace_hint(entry, name, kept.flagAt(order[end - 1]).value_or(true));
            }
            for (size_t k = first; k < end; ++k)
                text[order[k]] = entry->second ? '1' : '0';
            ++entry;
        });
        flags.erase(entry, flags.end());
    });
    return text;
}

void Presets::rebuild(GarageRead& read)
{
    if (!read.loaded || read.names.empty() || presetListHeldBack())
        return;
    // Only this thread changes the list, so it stays as it is between the locks.
    const bool firstList = withLock([](View& list) { return list.names().empty(); });
    // The first list of a start takes its flags from the kept text.
    std::string stored;
    if (firstList)
        stored = plugin_.consoleManager->getCvar(kPresetStoreVar).getStringValue();

    std::string text;
    withLock([&](View&) {
        text = replace(read.names, stored);
        textBeingStored_ = &text;
        storingThread_ = std::this_thread::get_id();
    });
    plugin_.consoleManager->getCvar(kPresetStoreVar).setValue(text);
    withLock([&](View&) { textBeingStored_ = nullptr; });
}

void Presets::updatePresetList()
{
    if (presetListHeldBack())
        return;
    LoadoutSaveWrapper save = plugin_.gameGateway->GetUserLoadoutSave();
    GarageRead read = readGarage(save);
    rebuild(read);
}

void Presets::follow(const GarageRead& read)
{
    if (withLock([&](View& list) { return list.names() == read.names; }))
        return;
    GarageRead taken = read;
    rebuild(taken);
}

void Presets::keepPageRead(GarageRead& read)
{
    // Only this thread writes the page's read, so it is compared without the lock;
    // the page works out its lines again only when the read has changed.
    const bool same =
        read.loaded == pageRead_.loaded && read.equipped == pageRead_.equipped && read.names == pageRead_.names;
    withLock([&](View&) {
        if (!same) {
            std::swap(pageRead_, read);
            ++pageReadVersion_;
        }
        pageReadStands_ = true;
    });
}

void Presets::pageReadGoesStale()
{
    withLock([&](View&) { pageReadStands_ = false; });
}

void Presets::loadStoredText(const std::string& text)
{
    withLock([&](View&) {
        // The text rebuild() is writing encodes the selection as it stood: applying it
        // would change nothing, or take back a tick the page made since.
        if (textBeingStored_ && storingThread_ == std::this_thread::get_id() && text == *textBeingStored_)
            return;
        const StoredText stored(text);
        for (size_t i = 0; i < names_.size(); ++i) {
            const std::optional<bool> flag = stored.flagAt(i);
            if (!flag)
                break;
            selection_.set(names_[i], *flag);
        }
    });
}

void Presets::reloadStoredText()
{
    const std::string text = plugin_.consoleManager->getCvar(kPresetStoreVar).getStringValue();
    withLock([&](View&) {
        const StoredText stored(text);
        selection_.edit([&](PresetSelection::Flags& flags) {
            flags.clear();
            for (size_t i = 0; i < names_.size(); ++i)
                flags.insert_or_assign(names_[i], stored.flagAt(i).value_or(true));
        });
    });
}

std::optional<std::string> Presets::storedTextFor(const GarageRead& read)
{
    if (!read.loaded || read.names.empty())
        return std::nullopt;
    return withLock([&](View& list) -> std::optional<std::string> {
        // No list yet: the kept ticks have not been taken in, and they stay kept.
        if (list.names().empty())
            return std::nullopt;
        std::string text;
        text.reserve(read.names.size());
        for (const auto& name : read.names)
            text += list.selection().flagOf(name) ? '1' : '0';
        return text;
    });
}

} // namespace rotavo
