// Where the renderer draws pictures of 3D models (Sprite::Picture, Renderer::RenderPicture): an offscreen
// multisampled colour and depth target that a picture is drawn into and then resolved, either into a cell
// of the picture atlas (one texture that every picture of the interface is sampled from, so that images
// with pictures stay in the interface's one batch) or into a plain image that is read back.
//
// The atlas holds kCells pictures of kCellSize pixels square; a cell is taken by the first draw of a picture
// and kept while its model lives; a model that has gone gives its cell to the next. Needs a current GL
// context.
#pragma once

#include "platform/desktop/SampledFramebuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/MeshSet.h"

namespace engine {

class PictureTarget {
  public:
    static constexpr int kCellSize = 256;
    static constexpr int kAtlasCells = 8;  // per side
    static constexpr int kCells = kAtlasCells * kAtlasCells;

    struct Cell {
        int index = -1;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas texture
    };

    PictureTarget() = default;
    ~PictureTarget();
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    // The cell holding the picture of `model` seen as `view`, if it was drawn.
    bool Find(const MeshSet* model, const PictureView& view, Cell& cell) const;
    // A cell for a new picture (a free one, or one whose model has gone); false when the atlas is full.
    bool Reserve(const std::shared_ptr<const MeshSet>& model, const PictureView& view, Cell& cell);

    // Binds the multisampled target, `width` x `height`, cleared to transparent; false when the context
    // cannot make one.
    bool Begin(int width, int height);
    // Resolves what was drawn since Begin into the atlas cell.
    void ResolveToCell(const Cell& cell);
    // Resolves what was drawn since Begin and reads it back as RGBA, rows bottom up.
    bool ResolveAndRead(std::vector<std::uint8_t>& rgba);
    // The default framebuffer again.
    static void End();

    // The atlas texture (0 until the first picture).
    unsigned int atlasTexture() const { return atlasTexture_; }

  private:
    bool MakeAtlas();
    void Release();
    bool Resize(int width, int height);

    struct Slot {
        const MeshSet* model = nullptr;
        std::weak_ptr<const MeshSet> alive;
        PictureView view;
    };
    std::vector<Slot> slots_;
    unsigned int atlasTexture_ = 0, atlasFramebuffer_ = 0;
    SampledFramebuffer target_;
    unsigned int resolveFramebuffer_ = 0, resolveColour_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0;
    bool failed_ = false;
};

}  // namespace engine
