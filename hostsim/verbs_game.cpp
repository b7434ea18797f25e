// Verbs for the simulated game: events, the game state and whole matches.

#include <ostream>

#include <fmt/format.h>

#include "game_events.h"
#include "script.h"
#include "sdk/host.h"
#include "sdk/text.h"

namespace corvex::sim {

namespace {

using corvex::sdk::Host;
using corvex::sdk::MatchRecord;

bool event(SimContext&, const Args& args, std::string& error)
{
    // Without a COUNT the event is raised once; a COUNT of 0 raises nothing and still succeeds.
    int count = 1;
    if (args.size() > 1 && !parseInt(args[1], count, error))
        return false;
    if (count < 0) {
        error = "the count cannot be negative";
        return false;
    }
    std::string name = events::fullName(args[0]);
    for (int i = 0; i < count; ++i)
        Host::get().raiseEvent(name);
    return true;
}

// Reads "online|offline|replay [playlist N] [nocar] [ticks N]"; ticks only when asked for.
bool parseMatch(const Args& args, MatchRecord& match, int* ticks, std::string& error)
{
    // The empty check comes first because a bare "state match" passes no words here, and args[0]
    // would then read past the end.
    if (args.empty() || (args[0] != "online" && args[0] != "offline" && args[0] != "replay")) {
        error = "a match is online, offline or replay";
        return false;
    }
    // A replay is neither online nor in game, while an offline match is in game but not online.
    match.online = args[0] == "online";
    match.inGame = args[0] != "replay";
    // Options come in any order, and a repeated one overwrites the earlier value. An option that
    // lacks its number, such as a final "playlist", falls through to the unexpected-word error.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "nocar") {
            match.hasCar = false;
        } else if (args[i] == "playlist" && i + 1 < args.size()) {
            if (!parseInt(args[++i], match.playlistId, error))
                return false;
        } else if (ticks && args[i] == "ticks" && i + 1 < args.size()) {
            if (!parseInt(args[++i], *ticks, error))
                return false;
        } else {
            error = fmt::format("unexpected '{}'", args[i]);
            return false;
        }
    }
    return true;
}

bool state(SimContext&, const Args& args, std::string& error)
{
    // "state menu" with further words fails this test and the next one, so it ends in the usage
    // error.
    if (args[0] == "menu" && args.size() == 1) {
        Host::get().setMenu();
        return true;
    }
    if (args[0] != "match") {
        error = "usage: state menu | state match online|offline|replay [playlist N] [nocar]";
        return false;
    }
    MatchRecord match;
    // The leading "match" is dropped, and the null pointer makes "ticks" an unexpected word here.
    // The host's state is set only once the whole line has parsed.
    if (!parseMatch(Args(args.begin() + 1, args.end()), match, nullptr, error))
        return false;
    Host::get().setMatch(match);
    return true;
}

// Whether the match was counted, from the host's side: game_count before the
// match, after its map-load start (where a due switch or the lock sets it
// back) and after the match; counted when the match itself raised it.
void reportMatch(SimContext& sim, int number, const VarValues& before, const VarValues& atLoad, const VarValues& after)
{
    auto count = [](const VarValues& values) { return valueOf(values, "game_count"); };
    if (!count(before) || !count(atLoad) || !count(after)) {
        tell(sim, fmt::format("match {}: no variable game_count counts it", number));
        return;
    }
    // textToInt gives 0 for text that is no number, so such a value is compared as 0.
    int was = corvex::sdk::textToInt(*count(before));
    int loaded = corvex::sdk::textToInt(*count(atLoad));
    int now = corvex::sdk::textToInt(*count(after));
    // The comparison is with the value at the map load, not the one before it. With 5 before, 0 at
    // the load and 1 after, the text reads "counted; game_count 5 -> 1" and ends with "set to 0 at
    // the map load".
    std::string text = fmt::format("match {}: {}; game_count ", number, now > loaded ? "counted" : "not counted");
    text += was == now ? std::to_string(now) : fmt::format("{} -> {}", was, now);
    if (auto range = valueOf(after, "game_range"))
        text += " of " + *range;
    if (loaded != was)
        text += fmt::format(", set to {} at the map load", loaded);
    tell(sim, text);
}

bool match(SimContext& sim, const Args& args, std::string& error)
{
    MatchRecord match;
    int ticks = 300;
    // A line that does not parse returns before anything is printed or raised, so it uses up no
    // match number.
    if (!parseMatch(args, match, &ticks, error))
        return false;
    *sim.out << fmt::format("  [game] {} match, playlist {}{}, {} clock updates\n", args[0], match.playlistId,
                            match.hasCar ? "" : ", no car", ticks);
    auto& host = Host::get();
    const int number = ++sim.matches;
    const VarValues before = varValues();
    host.raiseEvent(events::kPreLoadMap);
    // Read between the pre-load event and setMatch: a reset made during that event shows up here,
    // and whatever changes later is put down to the match itself.
    const VarValues atLoad = varValues();
    host.setMatch(match);
    host.raiseEvent(events::kPostLoadMap);
    host.raiseEvent(events::kReadyUp);
    for (int i = 0; i < ticks; ++i)
        host.raiseEvent(events::kClockUpdate);
    host.setMenu();
    // The number and both snapshots are copied, since they are locals and sim.matches moves on
    // with the next match. The final values are read when the report runs, after the return to the
    // menu.
    sim.report = [&sim, number, before, atLoad] { reportMatch(sim, number, before, atLoad, varValues()); };
    return true;
}

// The maximums count every option once: "match online playlist 3 nocar ticks 50" has 6 words after
// the verb, and "state match online playlist 3 nocar" has 5.
const Verb kVerbs[] = {
    {"event", "event NAME [COUNT]", 1, 2, event},
    {"state", "state menu | state match online|offline|replay [playlist N] [nocar]", 1, 5, state},
    {"match", "match online|offline|replay [playlist N] [nocar] [ticks N]", 1, 6, match},
};

} // namespace

// The span points at a table with static lifetime, so callers may keep it.
std::span<const Verb> gameVerbs() { return kVerbs; }

} // namespace corvex::sim
