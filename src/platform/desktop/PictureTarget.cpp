/*
 * Manages the framebuffers behind model pictures. A picture starts with Begin, is drawn by the
 * caller, goes through ResolveToCell or ResolveAndRead, and finishes with End. Find and Reserve
 * keep the list of slots, in which a slot's position is its cell's place in the atlas. The
 * multisampled target is rebuilt when the requested size changes, while the atlas is made once and
 * lives until destruction. After a failure to make either one, failed_ makes Begin refuse all
 * further pictures.
 */
#include "platform/desktop/PictureTarget.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

namespace {

// 256 pixels times 8 cells gives an atlas 2048 pixels square.
constexpr int kAtlasSize = PictureTarget::kCellSize * PictureTarget::kAtlasCells;
constexpr int kWantedSamples = 4;

// Judges whichever framebuffer is bound at the moment, so call it after attaching and before
// rebinding.
bool Complete() {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

PictureTarget::~PictureTarget() {
    Release();
    if (atlasFramebuffer_)
        glDeleteFramebuffers(1, &atlasFramebuffer_);
    if (atlasTexture_)
        glDeleteTextures(1, &atlasTexture_);
}

// Frees the sized targets but not the atlas, whose pictures must survive a resize. Names are
// zeroed, so a second call does nothing, and the zero size makes the next Begin rebuild.
void PictureTarget::Release() {
    for (unsigned int* fb : {&target_.framebuffer, &resolveFramebuffer_}) {
        if (*fb)
            glDeleteFramebuffers(1, fb);
        *fb = 0;
    }
    for (unsigned int* rb : {&target_.colour, &target_.depth, &resolveColour_}) {
        if (*rb)
            glDeleteRenderbuffers(1, rb);
        *rb = 0;
    }
    width_ = height_ = 0;
}

bool PictureTarget::Find(const MeshSet* model, const PictureView& view, Cell& cell) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        // The address alone is not enough: a new model may be given the address of one that has
        // died, and would then match its old picture.
        if (s.model == model && s.view == view && !s.alive.expired()) {
            const int index = static_cast<int>(i);
            // Cells run row by row: index 10 is column 2, row 1, so x = 512 and y = 256, and u0 is
            // 512.5 / 2048.
            const float x = static_cast<float>(index % kAtlasCells * kCellSize);
            const float y = static_cast<float>(index / kAtlasCells * kCellSize);
            const float size = static_cast<float>(kAtlasSize);
            // Half a texel in from the cell's edges, so that filtering never reads a neighbour.
            cell = {index, (x + 0.5f) / size, (y + 0.5f) / size, (x + kCellSize - 0.5f) / size,
                    (y + kCellSize - 0.5f) / size};
            return true;
        }
    }
    return false;
}

// Meant to follow a Find that failed, since reserving the same model and view twice would use up a
// second slot.
bool PictureTarget::Reserve(const std::shared_ptr<const MeshSet>& model, const PictureView& view,
                            Cell& cell) {
    if (!atlasTexture_ && !MakeAtlas())
        return false;
    // Slots of dead models are reused before the list grows, and the list stops growing at 64.
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.alive.expired(); });
    if (free == slots_.end()) {
        if (slots_.size() >= static_cast<std::size_t>(kCells))
            return false;
        free = slots_.insert(slots_.end(), Slot{});
    }
    *free = {model.get(), model, view};
    // The slot was just filled with this key, so Find serves to work out the cell's coordinates.
    return Find(model.get(), view, cell);
}

bool PictureTarget::MakeAtlas() {
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and a texture with only this one level could
    // not be sampled with it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &atlasFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, atlasFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlasTexture_, 0);
    const bool ok = Complete();
    if (ok) {
        // Storage allocated without data has undefined contents, so the atlas is cleared to
        // transparent once.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::Error("renderer: no picture atlas on this context; pictures of models are not drawn");
        glDeleteFramebuffers(1, &atlasFramebuffer_);
        glDeleteTextures(1, &atlasTexture_);
        atlasFramebuffer_ = atlasTexture_ = 0;
        failed_ = true;
    }
    return ok;
}

bool PictureTarget::Resize(int width, int height) {
    Release();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Tries up to 4 samples, then 0: a limit of 2 gives the attempts 2 and 0.
    for (int samples : {std::min(kWantedSamples, static_cast<int>(maxSamples)), 0}) {
        if (MakeSampledFramebuffer(samples, width, height, target_)) {
            samples_ = samples;
            break;
        }
        // Clears away what a failed attempt left, so the next starts from zeroed names and the
        // check below sees 0 if both fail.
        Release();
    }
    if (!target_.framebuffer)
        return false;
    // glReadPixels cannot read a multisampled framebuffer, so ResolveAndRead needs this
    // single-sampled one in between.
    glGenFramebuffers(1, &resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    glGenRenderbuffers(1, &resolveColour_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
    if (!Complete()) {
        Release();
        return false;
    }
    // Recorded only on success, so a failed resize never passes for a usable size.
    width_ = width;
    height_ = height;
    return true;
}

bool PictureTarget::Begin(int width, int height) {
    if (failed_ || width <= 0 || height <= 0)
        return false;
    if ((width != width_ || height != height_) && !Resize(width, height)) {
        Log::Error("renderer: no offscreen target on this context; pictures of models are not drawn");
        failed_ = true;
        End();
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glViewport(0, 0, width, height);
    // glClear respects the depth mask; if an earlier draw had left it off, the depth buffer would
    // keep old values.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

// Copies the whole target, so the size given to Begin must not exceed kCellSize or the picture
// would spill into neighbouring cells. Reserve must have made the atlas first.
void PictureTarget::ResolveToCell(const Cell& cell) {
    const int x = cell.index % kAtlasCells * kCellSize, y = cell.index / kAtlasCells * kCellSize;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, atlasFramebuffer_);
    // Resolving a multisampled source requires rectangles of equal size, so the picture is never
    // scaled here.
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + width_, y + height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

bool PictureTarget::ResolveAndRead(std::vector<std::uint8_t>& rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    // Four bytes per pixel: 100 x 50 needs 20000.
    rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    // Errors left by earlier calls (bounded: a lost context reports errors forever).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Rows are packed tightly to match that size; with an alignment of 8, a row 3 pixels wide
    // would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

// Changes only the binding; the viewport and clear colour set by Begin stay in force.
void PictureTarget::End() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
