// Draws a mesh at its object's transform with a material. The material is shared until material() (or
// SetColor) is first called: then the renderer takes its own copy, so per-renderer changes stay on this
// renderer, and sharedMaterial() returns that copy from then on.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Material;
class Mesh;

class MeshRenderer final : public Component {
  public:
    std::shared_ptr<const Mesh> mesh;
    // Kept for the scene description; the renderer draws no shadows.
    bool castShadows = true;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // May be null.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    // Shares `material` again, dropping this renderer's own copy.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: a copy of the shared one made on first call (a default "Universal"
    // material when there is none).
    const std::shared_ptr<Material>& material();
    bool hasOwnMaterial() const { return ownsMaterial_; }

    // "_Color" of the material in use; white without one.
    Color color() const;
    // Sets "_Color" on this renderer's own material.
    void SetColor(Color color);

  private:
    bool enabled_ = true;
    bool ownsMaterial_ = false;
    std::shared_ptr<Material> material_;
};

}  // namespace engine
