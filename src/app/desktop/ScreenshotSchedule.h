// The screenshots asked for on the command line (--screenshot SECONDS:FILE.png), in time order: each is taken
// once, after the first rendered frame whose real time has reached its time.
#pragma once

#include <cstddef>
#include <vector>

#include "app/CommandLine.h"

namespace app {

class ScreenshotSchedule {
  public:
    explicit ScreenshotSchedule(std::vector<Screenshot> shots);

    // The next screenshot due at real time `now`, marked as taken; null when none is due. Shots asked for the
    // same time keep their command-line order.
    const Screenshot* TakeDue(double now);
    bool empty() const { return next_ >= shots_.size(); }

  private:
    std::vector<Screenshot> shots_;
    std::size_t next_ = 0;
};

}  // namespace app
