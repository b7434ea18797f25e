#pragma once

#include <memory>
#include <string>

#include "corvex/plugin.h"
#include "match/match_counter.h"
#include "presets/preset_switch.h"
#include "presets/presets.h"
#include "settings_page/settings_page.h"

namespace rotavo {

// Switches the equipped car preset after a set number of matches, or on request,
// among the presets the user selected. The one class the host sees: it implements
// the host's two interfaces and hands each concern to the member that owns it.
class Rotavo : public Corvex::Plugin::CorvexPlugin,
               public Corvex::Plugin::PluginSettingsWindow,
               public std::enable_shared_from_this<Rotavo> {
public:
    ~Rotavo() override = default;

    void onLoad() override;
    void onUnload() override;

    void RenderSettings() override { page.render(); }
    std::string GetMenuTitle() override;
    void SetUiContext(uintptr_t ctx) override { page.setUiContext(ctx); }

private:
    // Checks from outside the module's code (its tests) reach the members through it.
    friend struct PluginInternals;

    void registerSettings();

    // The list, the selection and PresetStore.
    Presets presets{*this};
    PresetSwitch presetSwitch{*this, presets};
    SettingsPage page{*this, presets};
    MatchCounter matches{*this, presets, presetSwitch};
};

} // namespace rotavo
