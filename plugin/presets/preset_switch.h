#pragma once

// changePreset: another selected preset put on, in garage order (cycle) or at random
// (shuffle), decided on one read of the garage made for it.

#include <functional>

#include "corvex/plugin.h"
#include "presets.h"

namespace rotavo {

class PresetSwitch {
public:
    // `equipped` runs after the switch has put a preset on.
    PresetSwitch(const Corvex::Plugin::CorvexPlugin& plugin, Presets& presets, std::function<void()> equipped)
        : plugin_(plugin), presets_(presets), equipped_(std::move(equipped))
    {
    }

    // Game thread: the ChangePreset command and a due switch at a map load.
    void changePreset();

private:
    const Corvex::Plugin::CorvexPlugin& plugin_;
    Presets& presets_;
    std::function<void()> equipped_;
};

} // namespace rotavo
