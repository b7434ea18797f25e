// Settings variables: the host's registry of them, and the handle's values,
// bounds and change callbacks.

#include <algorithm>

#include "host.h"

using corvex::sdk::CVarRecord;
using corvex::sdk::Host;

namespace {

// A bounded variable holds a number inside its bounds: values outside are clamped.
std::string boundedText(const CVarRecord& r, std::string text)
{
    // With neither bound the text is stored exactly as given, whether or not it is a number.
    if (!r.hasMin && !r.hasMax)
        return text;
    auto n = corvex::sdk::parseNumber(text);
    // Text that parseNumber rejects counts as 0 before the bounds apply: with a minimum of 1, a
    // word is stored as the text of 1.
    double v = n ? *n : 0.0;
    double clamped = v;
    if (r.hasMin)
        clamped = std::max(clamped, static_cast<double>(r.min));
    if (r.hasMax)
        clamped = std::min(clamped, static_cast<double>(r.max));
    // A number already in range keeps the spelling it was given; rejected or clamped text is
    // rewritten by numberToText.
    if (n && clamped == v)
        return text;
    return corvex::sdk::numberToText(clamped);
}

// Stores the bounded text under the record's lock, then tells the assign sink, then the change
// callbacks, both after that lock is released. There is no comparison with the old value:
// assigning the same text again runs them too.
void assign(CVarRecord& r, std::string text)
{
    std::string old;
    std::shared_ptr<const std::vector<CVarRecord::Callback>> callbacks;
    std::string assigned;
    // Fetched before the record's lock is taken, because assignSink() takes the host's mutex_;
    // this way the two are not nested here.
    auto sink = Host::get().assignSink();
    {
        std::lock_guard lock(r.mutex);
        // The old value can be moved out first because boundedText reads the bounds of the record
        // and not its value.
        old = std::move(r.value);
        r.value = boundedText(r, std::move(text));
        if (sink)
            assigned = r.value;
        // Shares the list instead of copying it. addOnValueChanged puts a new list in its place,
        // so a callback attached while these run waits for the next assignment.
        callbacks = r.callbacks;
    }
    if (sink)
        sink(r.name, assigned);
    if (!callbacks || callbacks->empty())
        return;
    // Callbacks run without the lock: they read and write variables themselves.
    // Each gets a handle of its own session's. The last one takes the old value
    // itself: it can be a megabyte.
    auto self = r.shared_from_this();
    // With three callbacks the loop calls 0 and 1 and leaves 2 to the call after it. That call
    // needs a non-empty list, which the return above ensures.
    for (size_t i = 0; i + 1 < callbacks->size(); ++i)
        (*callbacks)[i].call(old, CVarWrapper(self, (*callbacks)[i].session));
    callbacks->back().call(std::move(old), CVarWrapper(self, callbacks->back().session));
}

} // namespace

namespace corvex::sdk {

// The first registration of a name wins: a second gets a handle to the existing record, and its
// own default, bounds and owner are dropped. Registering runs neither the assign sink nor any
// callback.
CVarWrapper Host::registerCvar(uint64_t owner, std::string name, std::string defaultValue, std::string description,
                               bool searchable, bool hasMin, float min, bool hasMax, float max, bool saveToCfg)
{
    // Held from the lookup to the insertion, so two threads cannot both add the same name.
    // findRecord locks mutex_ again, which works because it is recursive.
    std::lock_guard lock(mutex_);
    if (auto existing = findRecord(name))
        return CVarWrapper(existing);
    auto r = std::make_shared<CVarRecord>();
    r->owner = owner;
    r->name = std::move(name);
    // Copied here because the next line moves the text away.
    r->value = defaultValue;
    r->defaultValue = std::move(defaultValue);
    r->description = std::move(description);
    r->searchable = searchable;
    r->hasMin = hasMin;
    r->min = min;
    r->hasMax = hasMax;
    r->max = max;
    r->saveToCfg = saveToCfg;
    cvars_.push_back(r);
    return CVarWrapper(r);
}

std::shared_ptr<CVarRecord> Host::findRecord(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    for (auto& r : cvars_)
        if (r->name == name)
            return r;
    return nullptr;
}

// An unknown name gives a handle without a record: reading its text gives an empty string, and
// setting it does nothing.
CVarWrapper Host::findCvar(const std::string& name) const { return CVarWrapper(findRecord(name)); }

void Host::removeCvar(const std::string& name)
{
    std::shared_ptr<CVarRecord> removed = findRecord(name);
    if (!removed)
        return;
    {
        std::lock_guard lock(mutex_);
        // Erases by pointer, not by name, so a record registered anew under this name since the
        // lookup would stay.
        std::erase(cvars_, removed);
    }
    // Its callbacks are plugin code: they go now, not with the last handle.
    std::lock_guard lock(removed->mutex);
    removed->callbacks.reset();
}

std::vector<CVarWrapper> Host::cvars() const
{
    std::lock_guard lock(mutex_);
    // The handles share the records: later assignments show through them, but later registrations
    // are not in this list.
    std::vector<CVarWrapper> out;
    out.reserve(cvars_.size());
    for (auto& r : cvars_)
        out.emplace_back(r);
    return out;
}

void Host::setAssignSink(std::function<void(const std::string&, const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    assignSink_ = std::move(sink);
}

// Returns a copy, so that assign can call the sink without holding mutex_.
std::function<void(const std::string&, const std::string&)> Host::assignSink() const
{
    std::lock_guard lock(mutex_);
    return assignSink_;
}

} // namespace corvex::sdk

// The session number tags callbacks attached through this handle, so that closing that session can
// drop them.
CVarWrapper::CVarWrapper(std::shared_ptr<CVarRecord> record, uint64_t session)
    : record_(std::move(record)), session_(session)
{
}

// Takes no record lock: registerCvar fills in the name and description before the record can be
// found, and assign changes neither.
std::string CVarWrapper::getCVarName() const
{
    auto hostLock = Host::get().enterHost();
    return record_ ? record_->name : std::string();
}

std::string CVarWrapper::getDescription() const
{
    auto hostLock = Host::get().enterHost();
    return record_ ? record_->description : std::string();
}

std::string CVarWrapper::getStringValue() const
{
    auto hostLock = Host::get().enterHost();
    if (!record_)
        return {};
    std::lock_guard lock(record_->mutex);
    return record_->value;
}

bool CVarWrapper::getBoolValue() const { return corvex::sdk::textToBool(getStringValue()); }
int CVarWrapper::getIntValue() const { return corvex::sdk::textToInt(getStringValue()); }
float CVarWrapper::getFloatValue() const { return corvex::sdk::textToFloat(getStringValue()); }

// In strict mode the host's lock stays held until the callbacks have returned. It is recursive, so
// a callback may set variables in turn.
void CVarWrapper::setValue(int value)
{
    auto hostLock = Host::get().enterHost();
    if (record_)
        assign(*record_, std::to_string(value));
}

void CVarWrapper::setValue(float value)
{
    auto hostLock = Host::get().enterHost();
    if (record_)
        assign(*record_, corvex::sdk::numberToText(value));
}

void CVarWrapper::setValue(std::string value)
{
    auto hostLock = Host::get().enterHost();
    if (record_)
        assign(*record_, std::move(value));
}

void CVarWrapper::addOnValueChanged(ChangeCallback callback)
{
    auto hostLock = Host::get().enterHost();
    if (!record_ || !callback)
        return;
    std::string value;
    {
        std::lock_guard lock(record_->mutex);
        // Copies the list and appends to the copy, since assign may be walking the current one on
        // another thread.
        auto callbacks = record_->callbacks ? std::make_shared<std::vector<CVarRecord::Callback>>(*record_->callbacks)
                                            : std::make_shared<std::vector<CVarRecord::Callback>>();
        callbacks->push_back(CVarRecord::Callback{session_, callback});
        record_->callbacks = std::move(callbacks);
        value = record_->value;
    }
    // Called after the record's lock is released, because the callback may read or set this same
    // variable. The value it gets is the one held at the moment of attaching.
    if (Host::get().runCallbackWhenAttached())
        callback(value, *this);
}
