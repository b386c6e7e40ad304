/*
 * Keeps one multisampled framebuffer at the size of the window's frames. Begin makes it anew when
 * the size differs and binds it, the caller draws, and Resolve copies the result into the default
 * framebuffer. Resolve belongs only after a Begin that returned true. The first failure is
 * remembered in failed_, and Begin returns false from then on.
 */
#include "platform/desktop/FrameTarget.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

FrameTarget::~FrameTarget() {
    Release();
}

void FrameTarget::Release() {
    // Zero means not made, so this may run twice or on a half-made target.
    if (target_.framebuffer)
        glDeleteFramebuffers(1, &target_.framebuffer);
    for (unsigned int* rb : {&target_.colour, &target_.depth})
        if (*rb)
            glDeleteRenderbuffers(1, rb);
    target_ = {};
    width_ = height_ = 0;
}

bool FrameTarget::Make(int width, int height) {
    Release();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(wanted_, static_cast<int>(maxSamples));
    if (samples <= 0)
        return false;
    const bool complete = MakeSampledFramebuffer(samples, width, height, target_);
    // Done on failure too, since the caller then draws into the default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Release();
        return false;
    }
    samples_ = samples;
    width_ = width;
    height_ = height;
    return true;
}

bool FrameTarget::Begin(int width, int height) {
    if (failed_ || wanted_ <= 0 || width <= 0 || height <= 0)
        return false;
    // The stored size is 0 until a target exists and Begin refuses sizes of 0, so the first call
    // always makes one.
    if ((width != width_ || height != height_) && !Make(width, height)) {
        Log::Info("renderer: no multisampled target on this context; frames are drawn without multisampling");
        failed_ = true;
        samples_ = 0;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    return true;
}

void FrameTarget::Resolve() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Both rectangles match because GL does not scale a multisampled source. Depth is not copied.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
