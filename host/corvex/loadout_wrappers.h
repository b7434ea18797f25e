/*
 * Declares handles for reading the player's presets and equipping one. A LoadoutSaveWrapper hands
 * out the preset list or a single LoadoutSetWrapper, which can be passed back to GetIndex or
 * EquipPreset. The save and list handles each hold a shared GarageRecord, a preset handle its own
 * PresetRecord.
 */
#pragma once

#include <memory>
#include <string>

#include "corvex/export.h"

namespace corvex::sdk {
struct PresetRecord;
struct GarageRecord;
} // namespace corvex::sdk

// One loadout preset of the player's garage.
class CORVEX_SDK_API LoadoutSetWrapper {
public:
    LoadoutSetWrapper() = default;
    explicit LoadoutSetWrapper(std::shared_ptr<corvex::sdk::PresetRecord> preset);

    bool IsNull() const { return preset_ == nullptr; }
    explicit operator bool() const { return preset_ != nullptr; }
    std::string GetName() const;

    // Returns a reference to the member, so copy the pointer if it must outlive this handle.
    const std::shared_ptr<corvex::sdk::PresetRecord>& record() const { return preset_; }

private:
    std::shared_ptr<corvex::sdk::PresetRecord> preset_;
};

// Has no general definition: creating an ArrayWrapper of a type without a specialization fails to
// compile.
template <typename T> class ArrayWrapper;

// The live list of the player's presets, in garage order.
template <> class CORVEX_SDK_API ArrayWrapper<LoadoutSetWrapper> {
public:
    // Holds no garage, and this class offers no null test to tell.
    ArrayWrapper() = default;
    explicit ArrayWrapper(std::shared_ptr<corvex::sdk::GarageRecord> garage);

    int Count() const;
    LoadoutSetWrapper Get(int index) const;

private:
    std::shared_ptr<corvex::sdk::GarageRecord> garage_;
};

// The player's saved loadouts: the presets and which one is equipped.
class CORVEX_SDK_API LoadoutSaveWrapper {
public:
    LoadoutSaveWrapper() = default;
    explicit LoadoutSaveWrapper(std::shared_ptr<corvex::sdk::GarageRecord> garage);

    bool IsNull() const { return garage_ == nullptr; }
    explicit operator bool() const { return garage_ != nullptr; }

    ArrayWrapper<LoadoutSetWrapper> GetPresets() const;
    LoadoutSetWrapper GetEquippedLoadout() const;
    int GetIndex(LoadoutSetWrapper preset) const;
    LoadoutSetWrapper GetPreset(int index) const;
    void EquipPreset(LoadoutSetWrapper preset);

private:
    std::shared_ptr<corvex::sdk::GarageRecord> garage_;
};
