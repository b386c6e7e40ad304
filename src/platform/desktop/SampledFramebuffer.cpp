/*
 * Builds an offscreen draw target by generating and binding each GL object in turn, since the
 * storage and attachment calls act on whatever is bound at that moment.
 */
#include "platform/desktop/SampledFramebuffer.h"

#include "platform/desktop/GlApi.h"

namespace engine {

bool MakeSampledFramebuffer(int samples, int width, int height, SampledFramebuffer& out) {
    glGenFramebuffers(1, &out.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
    glGenRenderbuffers(1, &out.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, out.colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, out.colour);
    glGenRenderbuffers(1, &out.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, out.depth);
    // Depth takes the same sample count and size as colour, because attachments with differing
    // sample counts would leave the framebuffer incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, out.depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace engine
