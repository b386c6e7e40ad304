/*
 * Turns a surface description into a ready material: the presets return plain values that a caller
 * may adjust, and MakeMaterial translates the result into shader properties. The feature mask
 * grows as the textures and the reflection are examined, so a feature's bit is set in the same
 * branch as its inputs. The feature manager runs last because it works from the properties already
 * written.
 */
#include "content/Materials.h"

#include "platform/render/Material.h"

namespace content {

using Brivo::UniversalShaderUtility;

namespace {

// What a material asks for before any device is known: everything the shader can do.
constexpr int kRichestBudget = 1000;

}  // namespace

Surface Matte() {
    Surface s;
    s.lighting = Surface::Lighting::Lambert;
    return s;
}

// A reflectivity of 0 keeps the Blinn-Phong highlight but leaves the reflection bit out of the
// mask.
Surface Glossy(float reflectivity) {
    Surface s;
    s.lighting = Surface::Lighting::BlinnPhong;
    s.glossiness = 0.75f;
    s.specular = 0.7f;
    s.reflectivity = reflectivity;
    return s;
}

Surface Unlit() {
    Surface s;
    s.lighting = Surface::Lighting::Unlit;
    return s;
}

std::shared_ptr<engine::Material> MakeMaterial(std::string name, engine::Color colour,
                                               const Surface& surface) {
    auto m = engine::Material::Create(std::move(name), UniversalShaderUtility::kShaderName, colour);
    // Colour is in every mask; a default Glossy() (0.25, no textures, no cube) ends as Color |
    // CubeReflection with the skybox as its source.
    int mask = UniversalShaderUtility::Color;
    m->SetInt("_LightMode", static_cast<int>(surface.lighting));
    m->SetInt("_ColorMode",
              static_cast<int>(surface.vertexColor ? UniversalShaderUtility::ColorMode::Vertex
                                                   : UniversalShaderUtility::ColorMode::Custom));
    if (!surface.texture.empty()) {
        m->SetTexture("_MainTex", surface.texture);
        mask |= UniversalShaderUtility::MainTexture;
    }
    if (!surface.normalMap.empty()) {
        m->SetTexture("_BumpMap", surface.normalMap);
        mask |= UniversalShaderUtility::NormalMap;
    }
    // At 0 or below, a named cube is ignored: neither _Cube nor _ReflMode is written.
    if (surface.reflectivity > 0) {
        mask |= UniversalShaderUtility::CubeReflection;
        if (!surface.cube.empty())
            m->SetTexture("_Cube", surface.cube);
        m->SetInt("_ReflMode",
                  static_cast<int>(surface.cube.empty() ? UniversalShaderUtility::ReflectionSource::Skybox
                                                        : UniversalShaderUtility::ReflectionSource::Cubemap));
    }
    m->SetInt("_FeatureMask", mask);
    m->SetInt("_BlendMode", static_cast<int>(surface.blend));
    m->SetFloat("_Glossiness", surface.glossiness);
    m->SetFloat("_Specular", surface.specular);
    m->SetFloat("_Reflectivity", surface.reflectivity);
    m->SetFloat("_Emission", surface.emission);
    // A decal ignores texScale, so the default 4 is written as 1 and _TexSpace becomes 1.
    m->SetFloat("_TexScale", surface.decal ? 1.0f : surface.texScale);
    m->SetInt("_TexSpace", surface.decal ? 1 : 0);
    m->SetInt("_LodLimit", kRichestBudget);
    auto& features = UniversalShaderUtility::FeatureManager();
    features.UpdateMaterialInstance(m.get());
    features.SetAllKeywords(m.get());
    return m;
}

}  // namespace content
