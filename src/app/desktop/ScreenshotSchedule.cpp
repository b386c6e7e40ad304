/*
 * Sorts the shots once, then hands out one per call through a cursor; returned pointers stay valid
 * while the schedule lives, as the vector never changes afterwards.
 */
#include "app/desktop/ScreenshotSchedule.h"

#include <algorithm>
#include <utility>

namespace app {

ScreenshotSchedule::ScreenshotSchedule(std::vector<Screenshot> shots) : shots_(std::move(shots)) {
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
}

const Screenshot* ScreenshotSchedule::TakeDue(double now) {
    if (next_ >= shots_.size() || shots_[next_].seconds > now)
        return nullptr;
    return &shots_[next_++];
}

}  // namespace app
