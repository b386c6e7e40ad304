// The page's own measure of its frames: frames a second, the time from one frame to the next and the time the
// game's step and drawing took, averaged over windows of about a second, and the slowest frame of the window.
#pragma once

namespace app {

class FrameMeter {
  public:
    static constexpr double kWindowSeconds = 1.0;

    // One frame: seconds since the previous one, seconds of work in it. True when a window closed.
    bool Add(double frameSeconds, double workSeconds);

    // Of the last closed window; 0 before the first.
    double fps() const { return fps_; }
    double frameMs() const { return frameMs_; }
    double workMs() const { return workMs_; }
    double slowestMs() const { return slowestMs_; }
    long frames() const { return frames_; }

  private:
    double windowSeconds_ = 0, windowWork_ = 0, windowSlowest_ = 0;
    int windowFrames_ = 0;
    double fps_ = 0, frameMs_ = 0, workMs_ = 0, slowestMs_ = 0;
    long frames_ = 0;
};

}  // namespace app
