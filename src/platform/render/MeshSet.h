// A still picture's worth of 3D model: meshes with their placements, materials and colours, taken once from
// an object and its children. It holds no scene objects, so it outlives what it was taken from; the desktop
// renderer draws it into a picture (a shop thumbnail, a gallery image; see Sprite::Picture and
// Renderer::RenderPicture), the headless build never draws it.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class GameObject;
class Material;
class Mesh;

struct MeshSet {
    struct Part {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<const Material> material;  // decides lit or unlit, opaque or not; may be null
        Matrix4x4 model;                           // in the set's own space
        Color color;
    };

    std::vector<Part> parts;
    // The box around every part, in the set's own space; both zero for an empty set.
    Vector3 boundsMin, boundsMax;

    // The enabled mesh renderers of `root` and of its children whose own active flags are set (the root's own
    // flag and its parents' are not asked: a hidden template can be pictured), placed in the root's local
    // space.
    static std::shared_ptr<const MeshSet> FromObject(const GameObject& root);
};

// How a picture of a MeshSet is taken: seen from `yaw` degrees about the up axis and `pitch` degrees down
// from level, in parallel projection, framed so that the model fills the picture but for `margin` (a share
// of each side).
struct PictureView {
    float yaw = 0;
    float pitch = 20;
    float margin = 0.06f;

    constexpr bool operator==(const PictureView&) const = default;
};

}  // namespace engine
