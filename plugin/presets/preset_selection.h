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
    // How many names are selected: the switch's n.
    size_t selectedNames() const { return selectedNames_; }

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
        auto [it, added] = flags_.try_emplace(name, flag);
        if (!added && it->second != flag) {
            selectedNames_ += flag ? 1 : size_t(-1);
            it->second = flag;
        } else if (added && flag) {
            ++selectedNames_;
        }
        ++version_;
    }

    // Any other change, made by `change` on the entries themselves.
    template <typename Change> void edit(Change&& change)
    {
        change(flags_);
        selectedNames_ = 0;
        for (const auto& entry : flags_)
            selectedNames_ += entry.second ? 1 : 0;
        ++version_;
    }

private:
    Flags flags_;
    size_t selectedNames_ = 0;
    uint64_t version_ = 0;
};

} // namespace rotavo
