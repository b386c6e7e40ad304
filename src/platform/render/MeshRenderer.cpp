/*
 * Keeps a material that is shared for reading and copied before the first change, with
 * `ownsMaterial_` telling which of the two `material_` holds.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Material.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
}

const std::shared_ptr<Material>& MeshRenderer::material() {
    if (!ownsMaterial_) {
        material_ = material_ ? material_->Clone() : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return material_;
}

// Reads without copying, so asking for the colour leaves the material shared.
Color MeshRenderer::color() const {
    return material_ ? material_->color() : Color::white();
}

void MeshRenderer::SetColor(Color color) {
    material()->SetColor(color);
}

}  // namespace engine
