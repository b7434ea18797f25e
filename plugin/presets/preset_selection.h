#pragma once

// The user's selection: whether each preset, by name, takes part in switching.

#include <cstdint>
#include <map>
#include <string>

namespace rotavo {

// What is worked out from the selection (the page's count, its next preset) keeps
// the version it was worked out at. Every write goes through set() or edit(), which
// raise the version, so no writer can leave it behind.
class PresetSelection {
public:
    // By name; std::string orders the keys byte-wise, unsigned.
    using Entries = std::map<std::string, bool>;

    // A name the plugin meets for the first time comes in selected: a name without an
    // entry, a new name of a rebuilt list, a position the stored text says nothing of.
    static constexpr bool kNewName = true;

    const Entries& entries() const { return entries_; }
    uint64_t version() const { return version_; }
    // How many names are selected: the switch's n. Counted again after a change.
    size_t selectedNames() const
    {
        if (countedAt_ != version_) {
            selectedNames_ = 0;
            for (const auto& entry : entries_)
                selectedNames_ += entry.second ? 1 : 0;
            countedAt_ = version_;
        }
        return selectedNames_;
    }

    bool isSelected(const std::string& name) const
    {
        auto it = entries_.find(name);
        return it == entries_.end() ? kNewName : it->second;
    }

    // The entry of `name`, added when there is none.
    void set(const std::string& name, bool selected)
    {
        entries_.insert_or_assign(name, selected);
        ++version_;
    }

    // Any other change, made by `change` on the entries themselves.
    template <typename Change> void edit(Change&& change)
    {
        change(entries_);
        ++version_;
    }

private:
    Entries entries_;
    uint64_t version_ = 0;
    mutable size_t selectedNames_ = 0;
    mutable uint64_t countedAt_ = UINT64_MAX;
};

} // namespace rotavo
