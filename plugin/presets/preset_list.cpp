// The preset list and the selection beside it, kept in step under one lock.

#include "preset_list.h"

#include <algorithm>
#include <numeric>

#include "../checks.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The flag a stored text gives position i. Past its end, or past a character that
// is not a digit, the text says nothing and a preset counts as ticked.
struct StoredFlags {
    std::string_view text;
    size_t digits = 0; // length of the leading run of digits

    explicit StoredFlags(std::string_view t) : text(t)
    {
        while (digits < text.size() && isDigit(text[digits]))
            ++digits;
    }
    bool at(size_t i) const { return i < digits ? text[i] != '0' : true; }
};

} // namespace

void findTicked(const std::vector<std::string>& names, const std::vector<uint32_t>& byName,
                const PresetSelection& selection, TickedPresets& out, std::vector<uint8_t>& mark)
{
    out.inGarageOrder.clear();
    out.firstsByName.clear();
    out.known = ROTAVO_INVARIANT(byName.size() == names.size());
    if (!out.known)
        return;
    // The selection walked once beside the names in name order; each ticked name's
    // numbers are marked, then gathered in garage order.
    const auto& flags = selection.flags();
    auto entry = flags.begin();
    mark.assign(names.size(), 0);
    for (size_t first = 0; first < byName.size();) {
        const std::string& name = names[byName[first]];
        size_t end = first + 1;
        while (end < byName.size() && names[byName[end]] == name)
            ++end;
        while (entry != flags.end() && entry->first < name)
            ++entry;
        if (entry != flags.end() && entry->first == name && entry->second) {
            out.firstsByName.push_back(int(byName[first]));
            mark[byName[first]] = 2;
            for (size_t k = first + 1; k < end; ++k)
                mark[byName[k]] = 1;
        }
        first = end;
    }
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i] != 0)
            out.inGarageOrder.push_back(rotavo::TickedPreset{int(i), mark[i] == 2});
}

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

} // namespace

std::vector<uint32_t> nameOrder(const std::vector<std::string>& names)
{
    std::vector<uint32_t> order;
    sortByName(names, order);
    return order;
}

const TickedPresets& PresetList::View::ticked()
{
    PresetList& l = list_;
    if (l.tickedAtList_ != l.listVersion_ || l.tickedAtSelection_ != l.selection_.version()) {
        findTicked(l.names_, l.byName_, l.selection_, l.ticked_, l.tickedMark_);
        l.tickedAtList_ = l.listVersion_;
        l.tickedAtSelection_ = l.selection_.version();
    }
    return l.ticked_;
}

bool PresetList::View::hasAt(int position, std::string_view name) const
{
    return position >= 0 && size_t(position) < list_.names_.size() && list_.names_[size_t(position)] == name;
}

void PresetList::View::tickAt(size_t position, bool flag)
{
    if (ROTAVO_INVARIANT(position < list_.names_.size()))
        list_.selection_.set(list_.names_[position], flag);
}

void PresetList::View::tickAll(bool flag)
{
    list_.selection_.edit([&](PresetSelection::Flags& flags) {
        for (const auto& name : list_.names_)
            flags.insert_or_assign(name, flag);
    });
}

void PresetList::View::applyStoredText(std::string_view text)
{
    const size_t k = std::min(text.size(), list_.names_.size());
    for (size_t i = 0; i < k; ++i) {
        if (!isDigit(text[i]))
            break;
        list_.selection_.set(list_.names_[i], text[i] != '0');
    }
}

void PresetList::View::selectFromStoredText(std::string_view text)
{
    StoredFlags flags(text);
    list_.selection_.edit([&](PresetSelection::Flags& entries) {
        entries.clear();
        for (size_t i = 0; i < list_.names_.size(); ++i)
            entries.insert_or_assign(list_.names_[i], flags.at(i));
    });
}

std::string PresetList::View::storedText() const
{
    std::string text;
    text.reserve(list_.names_.size());
    for (const auto& name : list_.names_) {
        auto it = list_.selection_.flags().find(name);
        text += it == list_.selection_.flags().end() || it->second ? '1' : '0';
    }
    return text;
}

std::string PresetList::View::replace(std::vector<std::string>& names, std::string_view stored)
{
    PresetList& l = list_;
    const bool firstList = l.names_.empty();
    const StoredFlags storedFlags(firstList ? stored : std::string_view());
    l.names_.swap(names);
    ++l.listVersion_;
    l.withLineBreak_.clear();
    for (size_t i = 0; i < l.names_.size(); ++i)
        if (l.names_[i].find('\n') != std::string::npos)
            l.withLineBreak_.push_back(uint32_t(i));

    // Positions in name order (byte-wise, as the map orders its keys), then in garage
    // order, so the map is walked once beside them instead of looked up per name; the
    // result is that of looking each name up in turn. The last order is kept and used
    // again when it still sorts the list, as it does while the garage stays.
    // Positions in name order, so the selection is walked once beside them instead of
    // looked up per name. The last order is used again while it still sorts the list,
    // as it does while the garage stays.
    const std::vector<std::string>& list = l.names_;
    std::vector<uint32_t>& order = l.byName_;
    if (order.size() != list.size() || !std::is_sorted(order.begin(), order.end(), ByName{list}))
        sortByName(list, order);

    std::string text(list.size(), '1');
    l.selection_.edit([&](PresetSelection::Flags& flags) {
        if (firstList && !ROTAVO_INVARIANT(flags.empty()))
            flags.clear(); // an entry without a name in the list: the kept ticks decide
        auto entry = flags.begin();
        for (size_t first = 0; first < order.size();) {
            const std::string& name = list[order[first]];
            size_t end = first + 1;
            while (end < order.size() && list[order[end]] == name)
                ++end;
            // Entries whose names sort before this one are gone from the garage.
            while (entry != flags.end() && entry->first < name)
                entry = flags.erase(entry);
            if (firstList) {
                // Stored digits apply as applyStoredText applies them: a later position of
                // a repeated name wins, so the kept text means the same whenever the garage
                // loads. An empty list has no entries, so each name is new here.
                entry = flags.emplace_hint(entry, name, storedFlags.at(order[end - 1]));
            } else if (entry == flags.end() || entry->first != name) {
                entry = flags.emplace_hint(entry, name, true); // a new name comes in ticked
            }
            for (size_t k = first; k < end; ++k)
                text[order[k]] = entry->second ? '1' : '0';
            ++entry;
            first = end;
        }
        flags.erase(entry, flags.end());
    });
    return text;
}

void PresetList::View::beginStoreWrite(const std::string& text)
{
    list_.storeTextBeingWritten_ = &text;
    list_.storeTextWriter_ = std::this_thread::get_id();
}

void PresetList::View::endStoreWrite() { list_.storeTextBeingWritten_ = nullptr; }

bool PresetList::View::thisThreadWrites(std::string_view text) const
{
    return list_.storeTextBeingWritten_ && list_.storeTextWriter_ == std::this_thread::get_id() &&
        text == *list_.storeTextBeingWritten_;
}
