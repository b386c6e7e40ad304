// A sprite in the 3D scene: a `size` rectangle (world units, before the Transform's scale) in the object's
// local XY plane, centred on it and seen from its -Z side (the side a camera looking along +Z sees). With
// billboard set it turns to face the camera instead, keeping the camera's up. A material, when given,
// replaces the plain sprite shading (a "Gradient" dimmer, for example) and is tinted by `color`.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Material;
struct Sprite;

class SpriteRenderer final : public Component {
  public:
    std::shared_ptr<const Sprite> sprite;  // null draws a plain rectangle
    Color color = Color::white();
    Vector2 size{1, 1};
    bool billboard = false;
    std::shared_ptr<Material> material;  // optional

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

  private:
    bool enabled_ = true;
};

}  // namespace engine
