#pragma once

#include <cstdint>
#include <limits>

namespace rotavo {

// timeTicks after one more qualifying clock update. It is not capped at the
// threshold, as a spent counter goes on counting until the next map load; it stops at
// the largest value instead of overflowing, which a match left running long enough
// would reach.
inline int32_t ticksAfterUpdate(int32_t ticks)
{
    return ticks < std::numeric_limits<int32_t>::max() ? ticks + 1 : ticks;
}

} // namespace rotavo
