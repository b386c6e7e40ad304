/*
 * Sums frame times until a window fills, then publishes its averages and starts the next window
 * from zero.
 */
#include "app/web/FrameMeter.h"

#include <algorithm>

namespace app {

bool FrameMeter::Add(double frameSeconds, double workSeconds) {
    ++frames_;
    windowSeconds_ += std::max(frameSeconds, 0.0);
    windowWork_ += std::max(workSeconds, 0.0);
    windowSlowest_ = std::max(windowSlowest_, frameSeconds);
    ++windowFrames_;
    if (windowSeconds_ < kWindowSeconds)
        return false;
    // Divides by the measured length: 50 frames in 1.25 s give 40 fps and 25 ms.
    fps_ = windowFrames_ / windowSeconds_;
    frameMs_ = windowSeconds_ * 1000.0 / windowFrames_;
    workMs_ = windowWork_ * 1000.0 / windowFrames_;
    slowestMs_ = windowSlowest_ * 1000.0;
    windowSeconds_ = windowWork_ = windowSlowest_ = 0;
    windowFrames_ = 0;
    return true;
}

}  // namespace app
