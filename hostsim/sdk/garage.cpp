// The player's garage: loadout presets and the equipped one.

#include <algorithm>

#include "host.h"

namespace corvex::sdk {

// While this is false, GetUserLoadoutSave hands out an empty handle, whose calls give no presets
// and index -1.
void Host::setLoadoutSaveAvailable(bool available)
{
    std::lock_guard lock(mutex_);
    loadoutAvailable_ = available;
}

bool Host::loadoutSaveAvailable() const
{
    std::lock_guard lock(mutex_);
    return loadoutAvailable_;
}

// Read without mutex_: the constructor sets garage_ and reset() leaves it in place. The handles
// here just test it for null; the presets themselves are kept in the Host.
std::shared_ptr<GarageRecord> Host::garage() const { return garage_; }

// Makes new records even for names that were there before. A handle to an earlier preset still
// gives its name, but indexOf no longer finds it and equip ignores it.
void Host::setGarage(const std::vector<std::string>& names)
{
    std::lock_guard lock(mutex_);
    presets_.clear();
    for (auto& n : names)
        presets_.push_back(std::make_shared<PresetRecord>(PresetRecord{n}));
    equipped_ = presets_.empty() ? nullptr : presets_.front();
}

void Host::addPreset(const std::string& name)
{
    std::lock_guard lock(mutex_);
    presets_.push_back(std::make_shared<PresetRecord>(PresetRecord{name}));
    // With nothing worn, the first preset is equipped, which need not be the new one: after
    // unequip() in a garage of A and B, adding C equips A.
    if (!equipped_)
        equipped_ = presets_.front();
}

bool Host::removePreset(int index)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(presets_.size()))
        return false;
    // Compared before the erase, after which the index would mean the next preset or none at all.
    bool wasEquipped = presets_[index] == equipped_;
    presets_.erase(presets_.begin() + index);
    // The game falls back to the first preset when the worn one is deleted.
    if (wasEquipped)
        equipped_ = presets_.empty() ? nullptr : presets_.front();
    return true;
}

// `to` is the position in the finished list. Moving 0 to 2 in A, B, C, D first leaves B, C, D,
// then gives B, C, A, D. The worn preset stays worn, since equipped_ holds the record and not its
// index.
bool Host::movePreset(int from, int to)
{
    std::lock_guard lock(mutex_);
    int n = static_cast<int>(presets_.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    auto p = presets_[from];
    presets_.erase(presets_.begin() + from);
    presets_.insert(presets_.begin() + to, p);
    return true;
}

bool Host::renamePreset(int index, const std::string& name)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(presets_.size()))
        return false;
    // Changes the record in place, so handles already given out, and the worn preset, show the new
    // name.
    presets_[index]->name = name;
    return true;
}

// Unlike equip, this neither raises equipCount_ nor calls the equip sink, which are for a plugin's
// requests.
bool Host::equipPreset(int index)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(presets_.size()))
        return false;
    equipped_ = presets_[index];
    return true;
}

void Host::unequip()
{
    std::lock_guard lock(mutex_);
    equipped_.reset();
}

std::vector<std::string> Host::presetNames() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& p : presets_)
        out.push_back(p->name);
    return out;
}

int Host::equippedIndex() const
{
    std::lock_guard lock(mutex_);
    // indexOf takes mutex_ a second time, so this relies on the mutex being recursive.
    return indexOf(equipped_);
}

uint64_t Host::equipCount() const
{
    std::lock_guard lock(mutex_);
    return equipCount_;
}

// The counter is atomic, so neither reading nor raising it needs mutex_.
uint64_t Host::presetListReads() const { return presetListReads_; }

void Host::countPresetListRead() { ++presetListReads_; }

int Host::presetCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(presets_.size());
}

// An index out of range gives null, which the handles turn into an empty preset.
std::shared_ptr<PresetRecord> Host::presetAt(int index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(presets_.size()))
        return nullptr;
    return presets_[index];
}

// Compares records, not names: two presets with the same name have their own indexes, and one
// removed from the garage gives -1.
int Host::indexOf(const std::shared_ptr<PresetRecord>& preset) const
{
    std::lock_guard lock(mutex_);
    if (!preset)
        return -1;
    auto it = std::find(presets_.begin(), presets_.end(), preset);
    return it == presets_.end() ? -1 : static_cast<int>(it - presets_.begin());
}

std::shared_ptr<PresetRecord> Host::equippedPreset() const
{
    std::lock_guard lock(mutex_);
    return equipped_;
}

void Host::setEquipSink(std::function<void(int, const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    equipSink_ = std::move(sink);
}

// Changes the garage under mutex_ and calls the sink after releasing it, so that a slow sink does
// not keep other threads from the host's state.
void Host::equip(const std::shared_ptr<PresetRecord>& preset)
{
    std::function<void(int, const std::string&)> sink;
    int index = -1;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        // Only a preset that is in the garage can be worn.
        auto it = preset ? std::find(presets_.begin(), presets_.end(), preset) : presets_.end();
        // A null or removed preset ends here: the worn one stays, nothing is counted and the sink
        // is not called.
        if (it == presets_.end())
            return;
        equipped_ = preset;
        // Counts requests, not changes: equipping the preset already worn adds one too.
        ++equipCount_;
        // Index and name are taken under the same lock as the change, so the sink gets a matching
        // pair even if the garage is reordered or renamed right after.
        index = int(it - presets_.begin());
        name = preset->name;
        sink = equipSink_;
    }
    if (sink)
        sink(index, name);
}

// Affects what GetIndex tells a plugin; equippedIndex() goes on giving the true position.
void Host::setReportedEquippedIndex(std::optional<int> index)
{
    std::lock_guard lock(mutex_);
    reportedEquippedIndex_ = index;
}

std::optional<int> Host::reportedEquippedIndex() const
{
    std::lock_guard lock(mutex_);
    return reportedEquippedIndex_;
}

// Callers come here instead of reading the record's name directly, because renamePreset writes it
// under mutex_.
std::string Host::presetName(const PresetRecord& preset) const
{
    std::lock_guard lock(mutex_);
    return preset.name;
}

} // namespace corvex::sdk

using corvex::sdk::Host;

// Shares ownership of the record, so the handle stays usable after its preset leaves the garage.
LoadoutSetWrapper::LoadoutSetWrapper(std::shared_ptr<corvex::sdk::PresetRecord> preset) : preset_(std::move(preset)) {}

std::string LoadoutSetWrapper::GetName() const
{
    auto hostLock = Host::get().enterGame();
    return preset_ ? Host::get().presetName(*preset_) : std::string();
}

ArrayWrapper<LoadoutSetWrapper>::ArrayWrapper(std::shared_ptr<corvex::sdk::GarageRecord> garage)
    : garage_(std::move(garage))
{
}

// Asks the garage at the time of the call. The wrapper is no snapshot: the count can differ
// between two calls, and an index that has gone out of range gives an empty preset from Get.
int ArrayWrapper<LoadoutSetWrapper>::Count() const
{
    auto hostLock = Host::get().enterGame();
    return garage_ ? Host::get().presetCount() : 0;
}

LoadoutSetWrapper ArrayWrapper<LoadoutSetWrapper>::Get(int index) const
{
    auto hostLock = Host::get().enterGame();
    return garage_ ? LoadoutSetWrapper(Host::get().presetAt(index)) : LoadoutSetWrapper();
}

// The game's gateway to the garage sits with the garage it reads.
LoadoutSaveWrapper GameWrapper::GetUserLoadoutSave() const
{
    auto hostLock = Host::get().enterGame();
    Host& host = Host::get();
    // Availability is tested here alone: a handle obtained earlier goes on working after the save
    // is made unavailable.
    return host.loadoutSaveAvailable() ? LoadoutSaveWrapper(host.garage()) : LoadoutSaveWrapper();
}

LoadoutSaveWrapper::LoadoutSaveWrapper(std::shared_ptr<corvex::sdk::GarageRecord> garage) : garage_(std::move(garage))
{
}

ArrayWrapper<LoadoutSetWrapper> LoadoutSaveWrapper::GetPresets() const
{
    auto hostLock = Host::get().enterGame();
    // Counted before garage_ is looked at, so a call on an empty handle counts as well.
    Host::get().countPresetListRead();
    return ArrayWrapper<LoadoutSetWrapper>(garage_);
}

LoadoutSetWrapper LoadoutSaveWrapper::GetEquippedLoadout() const
{
    auto hostLock = Host::get().enterGame();
    return garage_ ? LoadoutSetWrapper(Host::get().equippedPreset()) : LoadoutSetWrapper();
}

int LoadoutSaveWrapper::GetIndex(LoadoutSetWrapper preset) const
{
    auto hostLock = Host::get().enterGame();
    Host& host = Host::get();
    if (!garage_)
        return -1;
    // The override applies to the worn preset alone. With 7 reported and B worn in a garage of A
    // and B, B gives 7 and A still gives 0.
    if (auto reported = host.reportedEquippedIndex(); reported && preset.record() == host.equippedPreset())
        return *reported;
    return host.indexOf(preset.record());
}

LoadoutSetWrapper LoadoutSaveWrapper::GetPreset(int index) const
{
    auto hostLock = Host::get().enterGame();
    return garage_ ? LoadoutSetWrapper(Host::get().presetAt(index)) : LoadoutSetWrapper();
}

void LoadoutSaveWrapper::EquipPreset(LoadoutSetWrapper preset)
{
    auto hostLock = Host::get().enterGame();
    if (garage_)
        Host::get().equip(preset.record());
}
