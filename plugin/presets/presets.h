#pragma once

// The plugin's picture of the player's presets: the names in garage order, the
// selection by name, and its stored form, the PresetStore variable, one digit per
// preset in garage order. Beside them, the latest read of the garage the game thread
// made, published for the settings page.
//
// The game thread rebuilds the list and publishes its reads, and the settings page's
// drawing pass reads them and changes the selection, so all of it is kept under one
// lock, reached only through withLock. No host call is ever made while it is held: a
// host may hold its own lock while it draws the page, and a host call can run the
// plugin's own callbacks, which take this one. Every write keeps the rule that each
// name of the list has an entry and each entry's name is in the list.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

    // What the next switch does on a read: the plan, and the number it puts on once
    // the shuffle has drawn.
    struct Pick {
        SwitchPlan plan;
        std::optional<int> preset;
    };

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

        // Whether the name at `position` of the list is selected, and a change of it.
        bool selectedAt(size_t position) const { return presets_.selection_.isSelected(presets_.names_[position]); }
        void selectAt(size_t position, bool selected);
        void selectAll(bool selected);

        // The latest read of the garage the game thread made (at a rebuild, a switch or
        // for the settings page), null before the first; its version moves with each
        // read that differs from the one before.
        const GarageRead* published() const { return presets_.publishedVersion_ ? &presets_.published_ : nullptr; }
        uint64_t publishedVersion() const { return presets_.publishedVersion_; }

        // The presets of `read` whose names are selected.
        const SelectedPresets& selectedIn(const GarageRead& read);
        // What the next switch does on `read`, whose selected presets are `inRead`.
        SwitchPlan plan(const GarageRead& read, const SelectedPresets& inRead, bool cycle) const;
        // The same, with the shuffle's draw made.
        Pick pick(const GarageRead& read, bool cycle);

    private:
        friend class Presets;
        explicit View(Presets& presets) : presets_(presets) {}
        Presets& presets_;
    };

    template <typename Use> decltype(auto) withLock(Use&& use)
    {
        std::lock_guard lock(mutex_);
        View view(*this);
        return use(view);
    }

    // Game thread, onLoad and the garage's events: the garage read
    // and published, then the list rebuilt from the read and PresetStore written. A
    // name that stays keeps its selection, a new one comes in selected, or as the
    // stored text has it when the list was empty (the first list of a start).
    //
    // Nothing is rebuilt while a ready-up or a map load holds the list back, when the
    // garage may be half there, nor from a read with no presets, such as a profile
    // reloading: the selection made since the last write of PresetStore would be lost.
    // While held back the garage is read only for a page that is watching.
    void updatePresetList();
    // Game thread: `read` becomes the latest read (taken).
    void publish(GarageRead& read);
    // Game thread: whether a settings page is drawn and wants every read it can get.
    void setPageWatching(bool watching) { pageWatching_ = watching; }

    // PresetStore's change callback: the text's digits applied over
    // the list by position; positions it says nothing of stay as they are.
    void loadStoredText(const std::string& text);
    // onLoad's last step: the selection made anew from PresetStore.
    void reloadStoredText();
    // What PresetStore stores at unload, for `read`: one digit per preset of the read,
    // by its name; with no presets in the read, one per name of the list. Nothing
    // while the list is empty: the stored selection was never taken in, and stays.
    std::optional<std::string> storedTextAtUnload(const GarageRead& read);

private:
    // The list replaced by `names` (taken); `stored` gives the first list its
    // selection. Returns the stored text of the result.
    std::string replace(std::vector<std::string>& names, std::string_view stored);
    // Game thread: whether `read` differs from the published one, or is the first.
    bool isNewRead(const GarageRead& read) const { return publishedVersion_ == 0 || !(read == published_); }
    // publish()'s part under the lock.
    void takePublished(GarageRead& read);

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
    GarageRead published_;
    uint64_t publishedVersion_ = 0;
    // The PresetStore text a rebuild is writing, from before its write to after it: the
    // change callback that write runs must not apply it, as the page may have changed
    // the selection since it was encoded. A text typed at the console applies.
    std::string beingStored_;
    bool storing_ = false;
    bool pageWatching_ = false; // game thread only
};

} // namespace rotavo
