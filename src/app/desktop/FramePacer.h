// How long the desktop loop waits after each frame. With a working vsync the buffer swap already paces the
// loop and an uncapped target adds nothing; otherwise the loop sleeps out the rest of the frame period of the
// engine's target frame rate (60 when the target is uncapped, -1). A vsync that the driver accepts but does
// not honour (virtual displays) is found over the first frames: they come faster than any display refreshes.
#pragma once

namespace app {

class FramePacer {
  public:
    static constexpr int kDefaultFrameRate = 60;
    static constexpr int kProbeFrames = 30;
    // No display refreshes faster than this; quicker swaps mean the vsync is not there.
    static constexpr double kFastestRefresh = 1.0 / 250.0;

    explicit FramePacer(bool vsync) : vsync_(vsync) {}

    // Seconds to wait after a frame whose work (events, step, render, swap) took `frameSeconds`.
    double WaitAfter(double frameSeconds, int targetFrameRate);
    bool vsync() const { return vsync_; }

  private:
    bool vsync_;
    int probed_ = 0;
    double probedSeconds_ = 0;
};

}  // namespace app
