/*
 * Builds the settings page's lines from a garage read, the selection, the switch's plan and the
 * page's settings. pageWords first reduces the garage's state to one Outcome, then hands that same
 * value to the functions for the next, automatic and warning lines, so the three cannot disagree
 * about which case holds. No state is kept here between calls. A caller must fill in the plan and
 * the selection's presets whenever the read is loaded, since they are used without a further
 * check.
 */
#include "page_words.h"

#include <algorithm>
#include <cstdint>

#include "../match/match_counter.h"

namespace rotavo {

namespace {

// What a switch asked for now does on the read, before any refusal.
enum class Outcome { notRead, notLoaded, emptyGarage, notListed, noneSelected, noneInGarage, other, worn, draw };

// The order of the tests matters: the plan is looked at only once the read exists, is loaded, has
// presets and something is selected. So `other` and `worn` imply a non-null read, which the line
// builders dereference without testing again.
Outcome outcomeOf(const GarageFacts& garage)
{
    const GarageRead* read = garage.read;
    if (!read)
        return Outcome::notRead;
    if (!read->loaded)
        return Outcome::notLoaded;
    if (read->names.empty())
        return Outcome::emptyGarage;
    // With nothing selected, the page's list tells two cases apart: no lines yet, or lines of
    // which none is ticked.
    if (garage.selectedNames == 0)
        return garage.listLines == 0 ? Outcome::notListed : Outcome::noneSelected;
    switch (garage.plan.kind) {
    case SwitchPlan::Kind::putOn: return garage.plan.preset == read->equipped ? Outcome::worn : Outcome::other;
    case SwitchPlan::Kind::draw: return Outcome::draw;
    case SwitchPlan::Kind::nothing: break;
    }
    return Outcome::noneInGarage;
}

Sentence plain(std::string text, bool dim = false)
{
    Sentence s;
    s.text = std::move(text);
    s.dim = dim;
    return s;
}

// `lead` and preset `number` of the read, as the page names it.
Sentence naming(const std::string& lead, const GarageRead& read, int number)
{
    // `number` counts from 0 and is not checked here, so it must be a valid index into the read's
    // names.
    const std::string& name = read.names[size_t(number)];
    Sentence s = plain(lead);
    if (name.empty())
        s.noName = true;
    else {
        s.text += ' ';
        // Marks where the name starts, so that line breaks are replaced in it alone: after
        // "Wearing:" and the space, `from` is 9.
        const size_t from = s.text.size();
        s.text += name;
        std::replace(s.text.begin() + std::ptrdiff_t(from), s.text.end(), '\n', ' ');
    }
    // The place is the position in the whole garage, not among the equal names: with A, B, A and
    // `number` 2 it is the 3rd. Names are compared as stored, before line breaks became spaces.
    if (std::count(read.names.begin(), read.names.end(), name) > 1)
        s.place = "(" + ordinal(number + 1) + " in your garage)";
    return s;
}

// "1 match", "3 matches"; `more` between the number and the word.
std::string matches(int64_t n, const char* more = "")
{
    return std::to_string(n) + more + (n == 1 ? " match" : " matches");
}

Sentence nextLine(const PageState& state, const GarageFacts& garage, Outcome outcome)
{
    // Being off or loading a map overrides whatever the garage would allow, so both are tested
    // before the outcome.
    if (!state.enabled)
        return plain("Plugin off: Change Preset does nothing");
    if (state.mapLoading)
        return plain("A map is loading: Change Preset does nothing until it has loaded");
    switch (outcome) {
    case Outcome::notRead: return plain("Next preset: (your garage is not read yet)", true);
    case Outcome::notLoaded: return plain("Next preset: none until the game has loaded your presets");
    case Outcome::emptyGarage: return plain("Next preset: none, your garage has no presets");
    case Outcome::notListed:
    case Outcome::noneSelected: return plain("Next preset: none, nothing is ticked");
    case Outcome::noneInGarage: return plain("Next preset: none, no ticked preset is in your garage");
    case Outcome::other: return naming("Next preset:", *garage.read, garage.plan.preset);
    case Outcome::worn:
        return naming("Next preset (the one you wear, put on again):", *garage.read, garage.plan.preset);
    case Outcome::draw: return plain("Next preset: one of " + std::to_string(garage.plan.among) + " at random");
    }
    return {};
}

Sentence automaticLine(const PageState& state, const GarageFacts& garage, Outcome outcome)
{
    // The count must be present; pageWords calls this only when it is.
    const int count = *state.count;
    const bool due = switchDueAtMapLoad(count, state.range, state.locked);
    if (!state.enabled)
        return plain(due ? "Plugin off: matches still count; once it is on, the next map load switches "
                           "the preset"
                         : "Plugin off: matches still count, but nothing is switched");
    if (state.locked && state.range > 0)
        return plain("Preset locked: matches do not count, and the count goes back to 0 at the next map load");
    // Widened before subtracting, as an int could overflow with a far negative count. Range 5 and
    // count 3 give "2 more matches until a switch is due".
    if (!due)
        return plain(matches(int64_t(state.range) - count, " more") + " until a switch is due");
    const std::string lead = state.range <= 0 ? "Every map load switches; the next one" : "The next map load";
    switch (outcome) {
    case Outcome::notRead: return plain(lead + " switches the preset");
    case Outcome::notLoaded: return plain(lead + " puts on nothing until the game has loaded your presets");
    case Outcome::emptyGarage: return plain(lead + " puts on nothing: your garage has no presets");
    case Outcome::notListed:
    case Outcome::noneSelected: return plain(lead + " puts on nothing: nothing is ticked");
    case Outcome::noneInGarage: return plain(lead + " puts on nothing: no ticked preset is in your garage");
    case Outcome::other: return naming(lead + " puts on", *garage.read, garage.plan.preset);
    case Outcome::worn: return naming(lead + " puts the one you wear on again:", *garage.read, garage.plan.preset);
    case Outcome::draw: return plain(lead + " puts on one of " + std::to_string(garage.plan.among) + " at random");
    }
    return {};
}

Sentence warningLine(const PageState& state, const GarageFacts& garage, Outcome outcome)
{
    switch (outcome) {
    case Outcome::emptyGarage: return plain("Your garage has no presets: nothing will be switched");
    case Outcome::notListed: return plain("Your presets are not on the list yet: nothing will be switched");
    case Outcome::noneSelected: return plain("No preset is ticked: nothing will be switched");
    default: break;
    }
    // One name selected and in the garage: every switch puts on what the plan says,
    // the first preset bearing it.
    if (!state.enabled || garage.selectedNames != 1 || (outcome != Outcome::other && outcome != Outcome::worn))
        return {};
    // One selected name can stand for several presets. If two presets are both called Blue,
    // `selectedNames` is 1 but `inGarageOrder` holds 2, and the line below is used instead.
    if (garage.inRead->inGarageOrder.size() == 1)
        return naming("Only one preset is ticked: each switch puts on", *garage.read, garage.plan.preset);
    return naming("Only presets of one name are ticked: each switch puts on the first,", *garage.read,
                  garage.plan.preset);
}

} // namespace

std::string ordinal(int n)
{
    // 11 to 13 are tested before the last digit, which would give them "st", "nd" and "rd": 112
    // has 12 as its last two digits and takes "th", while 22 falls through to "nd".
    const int lastTwo = n % 100;
    const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
        : n % 10 == 1                                   ? "st"
        : n % 10 == 2                                   ? "nd"
        : n % 10 == 3                                   ? "rd"
                                                        : "th";
    return std::to_string(n) + suffix;
}

PageWords pageWords(const PageState& state, const GarageFacts& garage)
{
    PageWords words;
    const Outcome outcome = outcomeOf(garage);
    const GarageRead* read = garage.read;
    if (!read)
        words.wearing = plain("Wearing: (your garage is not read yet)", true);
    else if (!read->loaded)
        words.wearing = plain("Wearing: (your presets are not loaded yet)", true);
    else if (!read->holds(read->equipped))
        words.wearing = plain("Wearing: (no preset the game names)", true);
    else {
        // holds() has just vouched for the index that naming needs. naming returns an undimmed
        // sentence, so the dimming is set afterwards to match the other branches.
        words.wearing = naming("Wearing:", *read, read->equipped);
        words.wearing.dim = true;
    }
    words.next = nextLine(state, garage, outcome);
    words.warning = warningLine(state, garage, outcome);
    if (state.count) {
        const int count = *state.count;
        words.countText = std::to_string(count) + " of " + matches(state.range);
        // A range of 0 or less shows a full bar and avoids dividing by zero. Count 3 of 5 fills
        // 0.6; count 7 of 5 is held at 1, though the text still says 7.
        words.filled = state.range > 0 ? std::clamp(float(count) / float(state.range), 0.0f, 1.0f) : 1.0f;
        words.automatic = automaticLine(state, garage, outcome);
    }
    return words;
}

} // namespace rotavo
