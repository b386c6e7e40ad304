// The content's materials of the universal shader: a surface (lighting model, gloss, reflection, textures,
// blend mode) becomes the material properties the feature manager reads, and the manager writes the keywords
// at once (for the richest budget), so that a material draws right from its first frame; the shader budget
// of the device then trims it (ShaderLodController).
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "presentation/UniversalShaderUtility.h"

namespace engine {
class Material;
}

namespace content {

struct Surface {
    using Lighting = Brivo::UniversalShaderUtility::LightingMode;
    using Blend = Brivo::UniversalShaderUtility::BlendMode;

    Lighting lighting = Lighting::Lambert;
    // 0 (a broad, faint highlight) .. 1 (a tight, bright one); also the roughness of Oren-Nayar (1 - this).
    float glossiness = 0.3f;
    // Strength of the Blinn-Phong highlight.
    float specular = 0.3f;
    // How much of the sky (or of `cube`) the surface mirrors; past 0.5 it is a metal and tints it.
    float reflectivity = 0;
    // Light of its own, as a share of its colour.
    float emission = 0;
    // The sky gradient is reflected when `cube` is empty and reflectivity is above 0.
    std::string cube;
    std::string texture, normalMap;
    float texScale = 4;
    // The texture spans the mesh once (a decal) instead of repeating every texScale world units.
    bool decal = false;
    bool vertexColor = false;
    Blend blend = Blend::Opaque;
};

// Common surfaces.
Surface Matte();
Surface Glossy(float reflectivity = 0.25f);
Surface Unlit();

std::shared_ptr<engine::Material> MakeMaterial(std::string name, engine::Color colour,
                                               const Surface& surface);

}  // namespace content
