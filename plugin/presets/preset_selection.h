#pragma once

// The user's selection (presetEnabled): whether each preset, by name, takes part
// in switching.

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
    using Flags = std::map<std::string, bool>;

    const Flags& flags() const { return flags_; }
    uint64_t version() const { return version_; }
    // How many names are selected: the switch's n. Counted again after a change.
    size_t selectedNames() const
    {
        if (countedAt_ != version_) {
            selectedNames_ = 0;
            for (const auto& entry : flags_)
                selectedNames_ += entry.second ? 1 : 0;
            countedAt_ = version_;
        }
        return selectedNames_;
    }

    // The flag of `name`. A name without an entry is one the plugin has not met
    // yet, and a new name comes in selected.
    bool flagOf(const std::string& name) const
    {
        auto it = flags_.find(name);
        return it == flags_.end() || it->second;
    }

    // The entry of `name`, added when there is none.
    void set(const std::string& name, bool flag)
    {
        flags_.insert_or_assign(name, flag);
        ++version_;
    }

    // Any other change, made by `change` on the entries themselves.
    template <typename Change> void edit(Change&& change)
    {
        change(flags_);
        ++version_;
    }

private:
    Flags flags_;
    uint64_t version_ = 0;
    mutable size_t selectedNames_ = 0;
    mutable uint64_t countedAt_ = UINT64_MAX;
};

} // namespace rotavo
