#pragma once

// Following the game through map loads and matches: the played matches counted, the
// automatic switch once Number of Games is reached, and every write of game_count
// and of the counter's arming.

#include "corvex/plugin.h"

namespace rotavo {

class Presets;
class PresetSwitch;

// Whether the next map-load start switches: the lock sets the count back to 0
// first, then a count that has reached Number of Games makes the switch due.
inline bool switchDueAtMapLoad(int count, int range, bool locked) { return (locked ? 0 : count) >= range; }

class MatchCounter {
public:
    MatchCounter(const Corvex::Plugin::CorvexPlugin& plugin, Presets& presets, PresetSwitch& presetSwitch)
        : plugin_(plugin), presets_(presets), switch_(presetSwitch)
    {
    }

    // The game's event hooks, registered once at load while the plugin is enabled.
    void loadHooks();
    // The ChangePreset command, and a due switch: after a switch among two or more
    // selected names the count starts again from 0 and the counter is spent.
    void changePreset();
    // onUnload: the count back to 0.
    void unload();

private:
    void countMatchTime();
    void checkGameCount();

    const Corvex::Plugin::CorvexPlugin& plugin_;
    Presets& presets_;
    PresetSwitch& switch_;
};

} // namespace rotavo
