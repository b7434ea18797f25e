#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "corvex/export.h"

namespace corvex::sdk {
struct CVarRecord;
}

// A handle to one settings variable. A default-constructed handle is null.
class CORVEX_SDK_API CVarWrapper {
public:
    using ChangeCallback = std::function<void(std::string oldValue, CVarWrapper cvar)>;

    CVarWrapper() = default;
    // `session`: the plugin session the handle was given to (0: the host's own).
    explicit CVarWrapper(std::shared_ptr<corvex::sdk::CVarRecord> record, uint64_t session = 0);

    explicit operator bool() const { return record_ != nullptr; }
    bool IsNull() const { return record_ == nullptr; }

    std::string getCVarName() const;
    std::string getDescription() const;
    bool getBoolValue() const;
    int getIntValue() const;
    float getFloatValue() const;
    std::string getStringValue() const;

    void setValue(int value);
    void setValue(float value);
    void setValue(std::string value);

    // The callback belongs to the handle's session: it goes when that session closes,
    // whoever registered the variable.
    void addOnValueChanged(ChangeCallback callback);

    const std::shared_ptr<corvex::sdk::CVarRecord>& record() const { return record_; }

private:
    std::shared_ptr<corvex::sdk::CVarRecord> record_;
    uint64_t session_ = 0;
};
