#pragma once

// The plugin's picture of the player's presets: the names in garage order, their
// order by name, the selection, and what the game thread last read of the garage.
// The game thread and the settings page's drawing pass both use it, so its lock is
// its own: everything is reached through withLock, whose view's writes keep the rule
// that every name in the list has an entry and every entry's name is in the list.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "preset_selection.h"
#include "switch_plan.h"

// The ticked presets of one version of the list and the selection.
struct TickedPresets {
    // Every preset whose name is ticked, in garage order: what planSwitch takes.
    std::vector<rotavo::TickedPreset> inGarageOrder;
    // The first number of each ticked name, in name order: what the shuffle draws among.
    std::vector<int> firstsByName;
    // False when the list's name order did not cover it (a bug): then nothing above is known.
    bool known = true;
};

// The ticked presets of `names` by the selection: `byName` holds the positions of
// `names` in name order, equal names by position. `mark` is scratch space, kept by the
// caller so that working them out again allocates nothing.
void findTicked(const std::vector<std::string>& names, const std::vector<uint32_t>& byName,
                const PresetSelection& selection, TickedPresets& out, std::vector<uint8_t>& mark);
// The positions of `names` in name order, equal names by position.
std::vector<uint32_t> nameOrder(const std::vector<std::string>& names);

// What the game thread last learnt of the garage, for the page's next-preset line.
struct GarageNews {
    bool loaded = false; // the game had the player's presets
    int worn = -1;       // the worn preset's number
    // The list was the game's when last read; false from a read that found it moved
    // while the rebuild had to wait.
    bool listIsTheGames = true;
    // The page was opened and the read it asked for has not come back.
    bool awaitingRead = true;
    // Times the page was opened: a read answers the openings made before it began.
    uint64_t openings = 0;
};

class PresetList {
public:
    class View {
    public:
        const std::vector<std::string>& names() const { return list_.names_; }
        // Positions in name order, equal names by position.
        const std::vector<uint32_t>& byName() const { return list_.byName_; }
        // Positions of the names holding a line break, ascending: taller lines on the page.
        const std::vector<uint32_t>& withLineBreak() const { return list_.withLineBreak_; }
        // Raised at every change of the list.
        uint64_t listVersion() const { return list_.listVersion_; }
        const PresetSelection& selection() const { return list_.selection_; }
        // Worked out again only when the list or the selection has changed.
        const TickedPresets& ticked();
        GarageNews& garage() { return list_.garage_; }

        // Whether the list is `names`, in that order.
        bool is(const std::vector<std::string>& names) const { return list_.names_ == names; }
        // Whether the list has `name` at `position`.
        bool hasAt(int position, std::string_view name) const;

        // The entry of the name at `position` (past the list: nothing).
        void tickAt(size_t position, bool flag);
        void tickAll(bool flag);
        // A stored text applied over the list: a digit per position, until the first
        // character that is not one; positions past it keep their flags.
        void applyStoredText(std::string_view text);
        // The selection made anew from a stored text: every name gets an entry, a
        // position without a digit ticked.
        void selectFromStoredText(std::string_view text);
        // One digit per position, 1 for ticked.
        std::string storedText() const;
        // The list replaced by `names` (taken): a name that stays keeps its flag, a new
        // one comes in ticked, or with its digit of `stored` when the list was empty
        // (the first list, whose ticks are the kept ones). Returns the stored text of
        // the result.
        std::string replace(std::vector<std::string>& names, std::string_view stored);

        // The PresetStore text this thread is writing, from before the write to after
        // it: the change callback the write runs must not apply it, as the page may
        // have ticked a box since it was encoded.
        void beginStoreWrite(const std::string& text);
        void endStoreWrite();
        bool thisThreadWrites(std::string_view text) const;

    private:
        friend class PresetList;
        explicit View(PresetList& list) : list_(list) {}
        PresetList& list_;
    };

    template <typename Use> decltype(auto) withLock(Use&& use)
    {
        std::lock_guard lock(mutex_);
        View view(*this);
        return use(view);
    }

    // Copies taken under the lock, for checks from outside.
    std::vector<std::string> names() const
    {
        std::lock_guard lock(mutex_);
        return names_;
    }
    PresetSelection::Flags flags() const
    {
        std::lock_guard lock(mutex_);
        return selection_.flags();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<uint32_t> byName_;
    std::vector<uint32_t> withLineBreak_;
    uint64_t listVersion_ = 0;
    PresetSelection selection_;
    TickedPresets ticked_;
    std::vector<uint8_t> tickedMark_; // per position, while ticked() works: 2 first of a ticked name, 1 a later one
    uint64_t tickedAtList_ = UINT64_MAX;
    uint64_t tickedAtSelection_ = UINT64_MAX;
    GarageNews garage_;
    const std::string* storeTextBeingWritten_ = nullptr;
    std::thread::id storeTextWriter_;
};
