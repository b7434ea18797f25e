#pragma once

// changePreset: another selected preset put on, in garage order (cycle) or at random
// (shuffle), decided on one read of the garage made for it.

#include "corvex/plugin.h"
#include "presets.h"

namespace rotavo {

class PresetSwitch {
public:
    PresetSwitch(const Corvex::Plugin::CorvexPlugin& plugin, Presets& presets) : plugin_(plugin), presets_(presets) {}

    // Game thread. Returns true when the match count is to start again: the switch was
    // among two or more selected names. The read it decided on is published, with the
    // equipped preset as the game reports it after the switch.
    bool changePreset();

private:
    const Corvex::Plugin::CorvexPlugin& plugin_;
    Presets& presets_;
};

} // namespace rotavo
