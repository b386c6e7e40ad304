// The framebuffer that offscreen drawing goes into: a colour (RGBA8) and a depth (24-bit) renderbuffer of the
// same number of samples.
#pragma once

namespace engine {

struct SampledFramebuffer {
    unsigned int framebuffer = 0;
    unsigned int colour = 0;
    unsigned int depth = 0;
};

// Makes the three objects (samples 0: not multisampled) and leaves the framebuffer bound; false when the
// context cannot draw into it (the objects are made all the same: the caller lets them go).
bool MakeSampledFramebuffer(int samples, int width, int height, SampledFramebuffer& out);

}  // namespace engine
