/*
 * Counts copies and folds the commits made during one into a single further copy.
 */
#include "platform/web/FlushQueue.h"

namespace engine {

bool FlushQueue::Request() {
    if (running_) {
        again_ = true;
        return false;
    }
    running_ = true;
    behind_ = true;
    ++started_;
    return true;
}

bool FlushQueue::Finished(bool ok) {
    if (!running_)
        return false;
    running_ = false;
    // After a failure behind_ stays set, which is what lets FlushIfBehind() try again.
    if (!ok)
        ++failed_;
    else if (!again_)
        behind_ = false;
    if (!again_)
        return false;
    again_ = false;
    running_ = true;
    ++started_;
    return true;
}

}  // namespace engine
