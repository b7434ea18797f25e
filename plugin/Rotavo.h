#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "corvex/plugin.h"
#include "presets/preset_selection.h"
#include "settings_page/preset_view.h"

// Switches the equipped car preset after a set number of matches, or on request,
// among the presets the user ticked.
class Rotavo : public Corvex::Plugin::CorvexPlugin,
               public Corvex::Plugin::PluginSettingsWindow,
               public std::enable_shared_from_this<Rotavo> {
public:
    // The user's selection by preset name; each write raises its version.
    PresetSelection presetEnabled;
    // The player's presets in garage order: position i is the game's preset number i.
    std::vector<std::string> presetNames;
    // Serialises every use of presetNames and presetEnabled between the game
    // thread and the drawing pass. Never held across a host call, and never taken
    // twice: a host call can run the plugin's own callbacks, which take it.
    std::mutex presetMutex;
    // Goes up at every change of presetNames, under presetMutex, as the selection's
    // version does: the settings page keeps what it works out from them until they
    // move. updatePresetList, the list's one writer, raises it.
    uint64_t presetListChanges = 0;

    ~Rotavo() override = default;

    void onLoad() override;
    void onUnload() override;

    void RenderSettings() override;
    std::string GetMenuTitle() override;
    void SetUiContext(uintptr_t ctx) override;

private:
    // The positions in presetNames of the names holding a line break, in order: their
    // lines on the settings page are taller than the others.
    std::vector<uint32_t> presetNamesWithLineBreak;
    // The PresetStore text updatePresetList is writing, while it writes it, and the
    // thread writing it; both guarded by presetMutex.
    const std::string* storeTextBeingWritten = nullptr;
    std::thread::id storeTextWriter;
    // The positions of presetNames in name order, equal names by position, as
    // updatePresetList last sorted them: the rebuild, the switch and the page walk the
    // list in this one order beside the selection.
    std::vector<uint32_t> presetNameOrder;
    // What the settings page shows of the list: its filter and what it worked out.
    // Guarded by presetMutex; used by the drawing pass only.
    PresetView presetView;
    // The worn preset as the game thread last read it, for the page's next-preset
    // line: the drawing pass makes no game call. Guarded by presetMutex.
    bool wornKnown = false; // the game had the player's presets
    int wornPreset = -1;
    // The frame the page was last drawn in: a gap means it has just been opened.
    int lastPageFrame = -2;

    void forgetUiContext();
    void loadHooks();
    void updatePresetList();
    // The stored text of the selection; the caller holds presetMutex.
    std::string encodePresetStore() const;
    void loadPresetStore(CVarWrapper cvar);
    void reloadPresetStore();
    void changePreset();
    // Game thread only: reads the worn preset, then stores it under presetMutex.
    void storeWornPreset();
    void storeWornPreset(LoadoutSaveWrapper& save);
    void registerSettings();
    void countMatchTime();
    void checkGameCount();
};
