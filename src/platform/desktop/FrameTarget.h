// The multisampled colour and depth target that the window's frames are drawn into and then resolved into
// the default framebuffer. A window asked for without samples of its own is much quicker to make on a
// software driver (on Mesa's llvmpipe a 4x multisampled window costs about 100 ms more before its first frame
// is on screen), and the renderer can show a first frame straight in the window before it makes this target.
// Needs a current GL context.
#pragma once

#include "platform/desktop/SampledFramebuffer.h"

namespace engine {

class FrameTarget {
  public:
    // Up to `samples` samples a pixel, as many as the context offers.
    explicit FrameTarget(int samples) : wanted_(samples) {}
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // Binds the target for a frame of `width` x `height` pixels, making it anew when the size changed. False
    // when the context cannot make one (said once in the log): the frame then goes straight into the
    // default framebuffer, and later frames do not try again.
    bool Begin(int width, int height);
    // Resolves the frame drawn since Begin into the default framebuffer and binds that.
    void Resolve();
    // Samples a pixel of the target made (0 before the first Begin or when there is none).
    int samples() const { return samples_; }

  private:
    bool Make(int width, int height);
    void Release();

    int wanted_;
    int samples_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;
    SampledFramebuffer target_;
};

}  // namespace engine
