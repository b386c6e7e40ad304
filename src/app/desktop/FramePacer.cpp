/*
 * Probes a claimed vsync by summing work time over the first frames, then returns either zero or
 * what is left of the frame period.
 */
#include "app/desktop/FramePacer.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace app {

double FramePacer::WaitAfter(double frameSeconds, int targetFrameRate) {
    if (vsync_ && probed_ < kProbeFrames) {
        probedSeconds_ += std::max(frameSeconds, 0.0);
        // Thirty frames must total at least 0.12 s to keep vsync; at 2 ms each they total 0.06 s
        // and sleeping takes over.
        if (++probed_ == kProbeFrames && probedSeconds_ / kProbeFrames < kFastestRefresh) {
            vsync_ = false;
            engine::Log::Info(
                "[Desktop] vsync is not honoured here; the loop sleeps to the target frame rate");
        }
        // Waiting while probing would hide how fast the swaps are.
        if (vsync_)
            return 0;
    }
    if (vsync_ && targetFrameRate <= 0)
        return 0;
    const double period = 1.0 / (targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate);
    return std::max(period - frameSeconds, 0.0);
}

}  // namespace app
