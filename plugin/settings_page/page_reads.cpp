#include "page_reads.h"

namespace rotavo {

bool PageReads::drawn()
{
    std::lock_guard lock(mutex_);
    drawnSinceTask_ = true;
    if (queued_)
        return false;
    queued_ = true;
    return true;
}

bool PageReads::taskStarts()
{
    std::lock_guard lock(mutex_);
    stepsWithoutAFrame_ = drawnSinceTask_ ? 0 : stepsWithoutAFrame_ + 1;
    drawnSinceTask_ = false;
    if (stepsWithoutAFrame_ <= kStepsWithoutAFrame)
        return true;
    // No task is queued from here on: the steps to come go unseen.
    queued_ = false;
    standing_ = false;
    return false;
}

void PageReads::taskRead(GarageRead& read)
{
    // Only this thread writes the read, so it is compared without the lock; the page
    // works out its line again only when the read has changed.
    const bool same = read.loaded == read_.loaded && read.equipped == read_.equipped && read.names == read_.names;
    std::lock_guard lock(mutex_);
    if (!same) {
        std::swap(read_, read);
        ++version_;
    }
    standing_ = true;
}

void PageReads::taskLost()
{
    std::lock_guard lock(mutex_);
    queued_ = false;
    standing_ = false;
}

void PageReads::forget()
{
    std::lock_guard lock(mutex_);
    standing_ = false;
}

} // namespace rotavo
