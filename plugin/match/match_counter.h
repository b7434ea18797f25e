#pragma once

// Following the game through map loads and matches: the played matches counted,
// and the automatic switch once Number of Games is reached.

#include <functional>

#include "corvex/plugin.h"

namespace rotavo {

class Presets;
class PresetSwitch;

class MatchCounter {
public:
    // `garageChanged` runs when the game says its presets changed.
    MatchCounter(const Corvex::Plugin::CorvexPlugin& plugin, Presets& presets, PresetSwitch& presetSwitch,
                 std::function<void()> garageChanged)
        : plugin_(plugin), presets_(presets), switch_(presetSwitch), garageChanged_(std::move(garageChanged))
    {
    }

    // The game's event hooks, registered once at load while the plugin is enabled.
    void loadHooks();

private:
    void countMatchTime();
    void checkGameCount();
    void presetsChanged();

    const Corvex::Plugin::CorvexPlugin& plugin_;
    Presets& presets_;
    PresetSwitch& switch_;
    std::function<void()> garageChanged_;
};

} // namespace rotavo
