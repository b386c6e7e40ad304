#include "platform/desktop/FrameTarget.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

FrameTarget::~FrameTarget() {
    Release();
}

void FrameTarget::Release() {
    if (framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    for (unsigned int* rb : {&colour_, &depth_})
        if (*rb)
            glDeleteRenderbuffers(1, rb);
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool FrameTarget::Make(int width, int height) {
    Release();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(wanted_, static_cast<int>(maxSamples));
    if (samples <= 0)
        return false;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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
    if ((width != width_ || height != height_) && !Make(width, height)) {
        Log::Info("renderer: no multisampled target on this context; frames are drawn without multisampling");
        failed_ = true;
        samples_ = 0;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void FrameTarget::Resolve() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
