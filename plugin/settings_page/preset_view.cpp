// The settings page's view of the preset list: filtered names, the count of the
// selected ones and what the switch to come does.

#include "preset_view.h"

namespace rotavo {

// Keeps what the page draws in step with the list, without working it out again on each call.
// refresh() compares the versions and the setting it last used with the present ones, and redoes
// the texts or the filtered lines only where they differ. Editing the filter raises no version, so
// filterEdited() has to be called after each edit.
void PresetView::showPassing(const std::vector<std::string>& list, const std::vector<uint32_t>& withLineBreak)
{
    shown.clear();
    shownWithLineBreak.clear();
    size_t tall = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i];
        if (!filter.passes(name))
            continue;
        // Both sequences ascend, so one pass is enough and tall never moves back.
        while (tall < withLineBreak.size() && withLineBreak[tall] < i)
            ++tall;
        // Stored as a position among the shown lines, not in the list: if names 1 and 4 pass and 4
        // has the line break, 1 is stored.
        if (tall < withLineBreak.size() && withLineBreak[tall] == i)
            shownWithLineBreak.push_back(uint32_t(shown.size()));
        shown.push_back(uint32_t(i));
    }
}

void PresetView::refresh(Presets::View& list, const PageState& state)
{
    // The selection's version moves with every new list as well.
    const uint64_t selection = list.selection().version();
    if (countedAt != selection) {
        lines = int(list.names().size());
        selectedLines = int(list.selected().inGarageOrder.size());
        countedAt = selection;
    }
    if (wordsAtRead != list.publishedVersion() || wordsAtSelection != selection || !(wordsFor == state)) {
        GarageFacts garage;
        garage.read = list.published();
        garage.selectedNames = list.selection().selectedNames();
        garage.listLines = list.names().size();
        if (garage.read && garage.read->loaded) {
            const GarageRead& read = *garage.read;
            garage.inRead = &list.selectedIn(read);
            garage.plan = list.plan(read, *garage.inRead, state.cycle);
        }
        words = pageWords(state, garage);
        wordsAtRead = list.publishedVersion();
        wordsAtSelection = selection;
        wordsFor = state;
    }
    if (filter.active() && shownAtList != list.listVersion())
        filterEdited(list);
}

void PresetView::filterEdited(const Presets::View& list)
{
    shownAtList = UINT64_MAX;
    if (!filter.active())
        return; // the page shows the whole list
    showPassing(list.names(), list.withLineBreak());
    shownAtList = list.listVersion();
}

} // namespace rotavo
