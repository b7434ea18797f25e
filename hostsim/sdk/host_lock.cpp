// Strict mode: the one lock of a host that guards its state while plugins run.

#include "host.h"

namespace corvex::sdk {

void Host::setStrict(bool strict) { strict_ = strict; }

std::unique_lock<std::recursive_mutex> Host::enterHost()
{
    if (!strict_)
        return {};
    return std::unique_lock(hostLock_);
}

} // namespace corvex::sdk
