#pragma once

// The names of the plugin's settings variables and of its command, each written
// once: a misspelt name fails to build instead of finding no variable.

namespace rotavo {

inline constexpr char kEnabledVar[] = "rv_enabled";
inline constexpr char kGameRangeVar[] = "game_range";
inline constexpr char kGameCountVar[] = "game_count";
inline constexpr char kLockPresetVar[] = "LockPreset";
inline constexpr char kChangeModeVar[] = "ChangeMode";
inline constexpr char kPresetStoreVar[] = "PresetStore";

inline constexpr char kChangePresetCommand[] = "ChangePreset";

} // namespace rotavo
