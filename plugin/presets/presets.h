#pragma once

// The plugin's picture of the player's presets: the names in garage order
// (presetNames), the selection by name (presetEnabled), and its stored form, the
// PresetStore variable, one digit per preset in garage order.
//
// The game thread rebuilds the list and the settings page's drawing pass reads and
// ticks it, so both are kept under a lock of their own, reached only through
// withLock. No host call is ever made while it is held: a host may hold its own lock
// while it draws the page, and a host call can run the plugin's own callbacks, which
// take this one. Every write keeps the rule that each name of the list has an entry
// and each entry's name is in the list.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corvex/plugin.h"
#include "garage_read.h"
#include "preset_selection.h"
#include "switch_plan.h"

namespace rotavo {

class Presets {
public:
    // The host's handles are the plugin's, set by the host before onLoad.
    explicit Presets(const Corvex::Plugin::CorvexPlugin& plugin) : plugin_(plugin) {}

    class View {
    public:
        const std::vector<std::string>& names() const { return presets_.names_; }
        // Positions of the names holding a line break, ascending: taller lines on the page.
        const std::vector<uint32_t>& withLineBreak() const { return presets_.withLineBreak_; }
        // Raised at every change of the list.
        uint64_t listVersion() const { return presets_.listVersion_; }
        const PresetSelection& selection() const { return presets_.selection_; }
        // The list's presets whose names are selected; worked out again only when the
        // selection's version has moved, which every new list moves too.
        const SelectedPresets& selected();

        // The flag of the name at `position` of the list, and its tick (a position in
        // the list).
        bool flagAt(size_t position) const { return presets_.selection_.flagOf(presets_.names_[position]); }
        void tickAt(size_t position, bool flag);
        void tickAll(bool flag);

        // The latest read of the garage made for the settings page, its version (moved
        // when it differs from the one before), and whether the page may stand behind
        // it: no game step, announced change or new interface since it was made.
        const GarageRead& pageRead() const { return presets_.pageRead_; }
        uint64_t pageReadVersion() const { return presets_.pageReadVersion_; }
        bool pageReadStands() const { return presets_.pageReadStands_; }

        // What the next switch does on `read`.
        SwitchPlan plan(const GarageRead& read, bool cycle);
        // The number the next switch puts on, if any, the shuffle's draw made.
        std::optional<int> pick(const GarageRead& read, bool cycle, bool& restartsCount);

    private:
        friend class Presets;
        explicit View(Presets& presets) : presets_(presets) {}
        const SelectedPresets& selectedIn(const GarageRead& read);
        Presets& presets_;
    };

    template <typename Use> decltype(auto) withLock(Use&& use)
    {
        std::lock_guard lock(mutex_);
        View view(*this);
        return use(view);
    }

    // Game thread: the list rebuilt from `read` (updatePresetList), and PresetStore
    // written. A name that stays keeps its flag, a new one comes in selected, or with
    // its kept digit when the list was empty (the first list of a start). Nothing
    // changes while a ready-up or a map load holds the list back, nor from a read with
    // no presets, such as a profile reloading: the ticks made since the last write of
    // PresetStore would be lost.
    void rebuild(GarageRead& read);
    // The garage read and the list rebuilt from it: onLoad, and the garage's events.
    void updatePresetList();
    // The same, only when `read` differs from the list.
    void follow(const GarageRead& read);
    // Game thread: a read made for the settings page, kept for it (taken), standing.
    void keepPageRead(GarageRead& read);
    // The page's read may be older than the garage or the page: it stands no more.
    void pageReadGoesStale();
    // PresetStore's change callback (loadPresetStore): the text's digits applied over
    // the list by position; positions it says nothing of keep their flags.
    void loadStoredText(const std::string& text);
    // onLoad's last step (reloadPresetStore): the selection made anew from PresetStore,
    // a position it says nothing of selected.
    void reloadStoredText();
    // What PresetStore keeps of the selection for `read` (onUnload): one digit per
    // preset of the read, the flag of its name. Nothing without presets in the read or
    // in the list: the kept text then stays as it is.
    std::optional<std::string> storedTextFor(const GarageRead& read);

private:
    // The list replaced by `names` (taken); `stored` gives the first list its flags.
    // The entries are edited to fit the new list, so the selection's version moves
    // with every new list. Returns the stored text of the result.
    std::string replace(std::vector<std::string>& names, std::string_view stored);

    const Corvex::Plugin::CorvexPlugin& plugin_;
    std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<uint32_t> byName_;
    std::vector<uint32_t> withLineBreak_;
    uint64_t listVersion_ = 0;
    PresetSelection selection_;
    SelectedPresets selected_;
    uint64_t selectedAt_ = UINT64_MAX; // the selection's version selected_ was worked out at
    SelectedPresets selectedInRead_;   // scratch for a read that differs from the list
    std::vector<uint8_t> mark_;        // scratch of findSelected
    GarageRead pageRead_;
    uint64_t pageReadVersion_ = 0;
    bool pageReadStands_ = false;
    // The PresetStore text this thread is writing, from before the write to after it:
    // the change callback the write runs must not apply it, as the page may have
    // ticked a box since it was encoded.
    const std::string* textBeingStored_ = nullptr;
    std::thread::id storingThread_;
};

} // namespace rotavo
