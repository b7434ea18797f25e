#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvex/loadout_wrappers.h"
#include "corvex/plugin.h"
#include "presets/preset_list.h"
#include "settings_page/preset_view.h"

// One read of the player's garage on the game thread.
struct GarageRead {
    bool loaded = false;            // the game had the player's presets
    std::vector<std::string> names; // in garage order
    int worn = -1;                  // the worn preset's number
};
GarageRead readGarage(LoadoutSaveWrapper& save);

// Switches the equipped car preset after a set number of matches, or on request,
// among the presets the user ticked.
class Rotavo : public Corvex::Plugin::CorvexPlugin,
               public Corvex::Plugin::PluginSettingsWindow,
               public std::enable_shared_from_this<Rotavo> {
public:
    // The player's presets in garage order, the selection beside them, and what the
    // game thread last read of the garage. Never locked across a host call: a host
    // call can run the plugin's own callbacks, which lock it.
    PresetList presets;

    ~Rotavo() override = default;

    void onLoad() override;
    void onUnload() override;

    void RenderSettings() override;
    std::string GetMenuTitle() override;
    void SetUiContext(uintptr_t ctx) override;

private:
    // What the settings page shows of the list: its filter and what it worked out.
    // Used by the drawing pass only.
    PresetView presetView;
    // The frame and time the page was last drawn in: a gap means it has just been opened.
    int lastPageFrame = -2;
    double lastPageTime = 0.0;
    // A read of the garage the page asked for is queued and has not run.
    std::atomic<bool> pageReadQueued{false};

    void forgetUiContext();
    void loadHooks();
    // Game thread: the list rebuilt from the game, unless a ready-up or a map load holds it back.
    void updatePresetList();
    // Game thread: reads the garage and brings the list to it, as updatePresetList
    // would. False when the list differs from the game and the rebuild is held back.
    bool followGarage();
    void takeGarage(GarageRead& read);
    void loadPresetStore(CVarWrapper cvar);
    void reloadPresetStore();
    void changePreset();
    // changePreset's choice when the list proved behind the game: made on the garage
    // read again. False when there is nothing to put on.
    bool chooseOnGarageRead(LoadoutSaveWrapper& save, int& pick, bool& many, bool cycle);
    void askForGarageRead();
    void answerPageRead();
    struct PageRead;
    // The page's part below the slider, drawn with the preset list locked.
    void drawPresetPart(PresetList::View& list, SwitchSetting& setting, bool locked, int range,
                        std::optional<int> count);
    // Game thread: the worn preset as the game has it, for the page.
    void noteWornPreset();
    void registerSettings();
    void countMatchTime();
    void checkGameCount();
};
