#pragma once

// The plugin's page in the host's settings menu, drawn with Dear ImGui, and the
// reads of the garage it asks the game thread for.

#include <cstdint>
#include <memory>
#include <string>

#include "corvex/plugin.h"
#include "page_reads.h"
#include "preset_view.h"

namespace rotavo {

class SettingsPage {
public:
    SettingsPage(const Corvex::Plugin::CorvexPlugin& plugin, Presets& presets) : plugin_(plugin), presets_(presets) {}

    // The page as its owner's shared owner holds it: the tasks it queues on the game
    // thread hold it weakly, and do nothing once it is gone.
    void setSelf(std::weak_ptr<SettingsPage> self) { self_ = std::move(self); }

    // Drawing pass.
    void render();
    void setUiContext(uintptr_t ctx);
    // The module keeps no pointer to the host's context once the plugin is unloaded.
    void forgetUiContext();

private:
    void drawPresetPart(Presets::View& list, const PageState& state);
    void queueRead();
    void runRead();

    const Corvex::Plugin::CorvexPlugin& plugin_;
    Presets& presets_;
    std::weak_ptr<SettingsPage> self_;
    PageReads reads_;
    // What the page shows of the list; used by the drawing pass only.
    PresetView view_;
};

} // namespace rotavo
