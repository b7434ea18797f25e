// Verbs for the player's garage.

#include <ostream>

#include <fmt/format.h>

#include "game_events.h"
#include "headless_page.h"
#include "script.h"
#include "sdk/host.h"

namespace corvex::sim {

namespace {

using corvex::sdk::Host;

// Accepts 0 to presetCount() - 1: with three presets "2" passes and "3" sets the error. The index
// may already be written when this returns false, so callers must stop there.
bool presetNumber(const std::string& text, int& index, std::string& error)
{
    if (!parseInt(text, index, error))
        return false;
    // The lower bound matters as much as the upper: callers cast the index to size_t for
    // presetNames(), where -1 would become a huge one.
    if (index < 0 || index >= Host::get().presetCount()) {
        error = fmt::format("the garage has no preset number {}", index);
        return false;
    }
    return true;
}

// Tells what a change of the garage left: the garage, and the variables the
// plugin changed as it followed it.
void reportGarage(SimContext& sim, const std::string& line, const std::string& what)
{
    // The variables are read into `before` as the closure is made, but garageText() and the second
    // varValues() run only when the report is called. So a verb has to call this ahead of its
    // change, or the change would be missing from the difference.
    sim.report = [&sim, line, what, before = varValues()] {
        std::string changes = varChanges(before, varValues());
        tell(sim,
             fmt::format("{}: {}garage now {}; {}", line, what, garageText(),
                         changes.empty() ? "no variable changed" : changes));
    };
}

bool garage(SimContext&, const Args& args, std::string&)
{
    Host::get().setGarage(args);
    return true;
}

// The player equips in the game's garage, away from the plugin's page: an open
// page is closed meanwhile and opened again, as the player would to look at it.
bool equip(SimContext& sim, const Args& args, std::string& error)
{
    int n = 0;
    // The short circuit keeps an out-of-range number from reaching equipPreset.
    if (!presetNumber(args[0], n, error) || !Host::get().equipPreset(n))
        return false;
    // There is no page until a page verb has drawn one, nor after `close ui`.
    if (sim.page)
        sim.page->reopen();
    return true;
}

bool add(SimContext& sim, const Args& args, std::string&)
{
    reportGarage(sim, "add " + corvex::sdk::wordText(args[0]), "");
    // The preset goes in before the event is raised, so a listener that rereads the garage finds
    // it there.
    Host::get().addPreset(args[0]);
    // A new preset sets up its listeners.
    Host::get().raiseEvent(events::kAddListeners);
    return true;
}

bool remove(SimContext& sim, const Args& args, std::string& error)
{
    int n = 0;
    if (!presetNumber(args[0], n, error))
        return false;
    // The name is looked up before the removal; afterwards number n would belong to another preset
    // or to none.
    reportGarage(sim, "remove " + args[0], corvex::sdk::wordText(Host::get().presetNames()[size_t(n)]) + " gone; ");
    return Host::get().removePreset(n);
}

bool move(SimContext& sim, const Args& args, std::string& error)
{
    int from = 0, to = 0;
    // Both ends must be existing places: with three presets, TO can be 2 but not 3.
    if (!presetNumber(args[0], from, error) || !presetNumber(args[1], to, error))
        return false;
    reportGarage(sim, fmt::format("move {} {}", args[0], args[1]), "");
    return Host::get().movePreset(from, to);
}

bool rename(SimContext& sim, const Args& args, std::string& error)
{
    int n = 0;
    if (!presetNumber(args[0], n, error))
        return false;
    // This takes the old name, which is gone once renamePreset has run.
    reportGarage(sim, fmt::format("rename {} {}", args[0], corvex::sdk::wordText(args[1])),
                 corvex::sdk::wordText(Host::get().presetNames()[size_t(n)]) + " renamed; ");
    Host::get().renamePreset(n, args[1]);
    Host::get().raiseEvent(events::kRenamePreset);
    return true;
}

// Uses parseInt rather than presetNumber, so a negative number can be given to expect that nothing
// is equipped. A mismatch goes to expectFailed and the verb still returns true; false means the
// argument could not be read.
bool expectEquipped(SimContext& sim, const Args& args, std::string& error)
{
    int want = 0;
    if (!parseInt(args[0], want, error))
        return false;
    int have = Host::get().equippedIndex();
    if (have != want)
        sim.expectFailed(fmt::format("preset {} is equipped, expected {}", have, want));
    return true;
}

bool expectEquippedName(SimContext& sim, const Args& args, std::string&)
{
    int index = Host::get().equippedIndex();
    auto names = Host::get().presetNames();
    std::string have = index < 0 ? std::string("(none)") : names[index];
    // The index is tested again so that expecting "(none)" does not match the placeholder when
    // nothing is equipped.
    if (index < 0 || have != args[0])
        sim.expectFailed(fmt::format("\"{}\" is equipped, expected \"{}\"", have, args[0]));
    return true;
}

bool printGarage(SimContext& sim, const Args&, std::string&)
{
    auto names = Host::get().presetNames();
    int equipped = Host::get().equippedIndex();
    if (names.empty())
        *sim.out << "(empty garage)\n";
    // The numbers shown are the ones the other verbs take. With the second preset equipped its
    // line reads "*   1 Bravo"; a negative equipped index marks no line.
    for (size_t i = 0; i < names.size(); ++i)
        *sim.out << fmt::format("{} {:>3} {}\n", int(i) == equipped ? '*' : ' ', i, names[i]);
    return true;
}

// The two numbers are the fewest and the most arguments, -1 meaning no upper limit. Handlers read
// args[0] and args[1] without checking, so the minimum must cover what they use.
const Verb kVerbs[] = {
    {"garage", "garage [NAME...]", 0, -1, garage},
    {"equip", "equip N", 1, 1, equip},
    {"add", "add NAME", 1, 1, add},
    {"remove", "remove N", 1, 1, remove},
    {"move", "move FROM TO", 2, 2, move},
    {"rename", "rename N NAME", 2, 2, rename},
    {"expect equipped", "expect equipped N", 1, 1, expectEquipped},
    {"expect equipped-name", "expect equipped-name NAME", 1, 1, expectEquippedName},
    {"print garage", "print garage", 0, 0, printGarage},
};

} // namespace

std::span<const Verb> garageVerbs() { return kVerbs; }

} // namespace corvex::sim
