// Strict mode: the one lock of a host that guards its state while plugins run.

#include <utility>

#include "host.h"

namespace corvex::sdk {

void Host::setStrict(bool strict) { strict_ = strict; }

std::unique_lock<std::recursive_mutex> Host::enterHost()
{
    if (!strict_)
        return {};
    return std::unique_lock(hostLock_);
}

namespace {
thread_local bool drawing = false;
} // namespace

Host::DrawingPass::DrawingPass() : outer(!std::exchange(drawing, true)) {}

Host::DrawingPass::~DrawingPass()
{
    if (outer)
        drawing = false;
}

std::unique_lock<std::recursive_mutex> Host::enterGame()
{
    if (drawing)
        ++gameCallsWhileDrawing_;
    return enterHost();
}

} // namespace corvex::sdk
