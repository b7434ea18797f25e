/*
 * Ends the queued read task once too many steps pass without a drawn frame.
 */
#include "page_reads.h"

namespace rotavo {

bool PageReads::taskStarts()
{
    stepsWithoutAFrame_ = drawnSinceTask_.exchange(false) ? 0 : stepsWithoutAFrame_ + 1;
    if (stepsWithoutAFrame_ <= kStepsWithoutAFrame)
        return true;
    queued_ = false;
    return false;
}

} // namespace rotavo
