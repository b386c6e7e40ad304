// Materials of the game's universal mobile shader "CustomMobile/Universal": which of its optional features
// (lighting model, colour, texture, normal map, reflections) a material asks for, which of them are compiled
// in under a level-of-detail budget, and the keywords, feature mask and blend state written back to the
// material. The renderer builds one program per keyword set; this class never sees it.
//
//   auto& features = UniversalShaderUtility::FeatureManager();
//   material->SetFloat("_LodLimit", 200);
//   features.UpdateMaterialInstance(material.get());  // reads the material, trims to the budget
//   features.SetAllKeywords(material.get());          // writes keywords, mask and blend state
//
// Under budget, features are dropped cheapest-to-lose first (reflections, then the normal map, then
// Blinn-Phong or Oren-Nayar lighting, which falls back to Lambert); the base features (a lighting model,
// colour, texture) always stay.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
}

namespace Brivo {

class UniversalShaderUtility {
  public:
    static constexpr const char* kShaderName = "CustomMobile/Universal";

    enum class FeatureName {
        None = 0,
        LightingUnlit = 1,
        LightingVertexLit = 2,
        LightingLambert = 3,
        LightingBlinnPhong = 4,
        LightingOrenNayar = 5,
        Color = 6,
        VertexColor = 7,
        MainTexture = 8,
        NormalMap = 9,
        CubemapReflection = 10,
        SkyboxReflection = 11,
    };
    static constexpr int kFeatureCount = 11;

    // Bits of "_FeatureMask".
    enum FeatureFlags : int {
        None = 0,
        Color = 1,
        MainTexture = 2,
        NormalMap = 4,
        CubeReflection = 8,
    };

    enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };
    enum class LightingMode { Unlit = 0, VertexLit = 1, Lambert = 2, BlinnPhong = 3, OrenNayar = 4 };
    enum class ColorMode { Custom = 0, Vertex = 1 };
    enum class ReflectionSource { Cubemap = 0, Skybox = 1 };

    struct ShaderFeature {
        int lodImpact = 0;
        // Negative: a base feature, never dropped.
        int qualityImpact = 0;
        FeatureName fallbackFeature = FeatureName::None;
        std::string shaderKeyword;
        // The material asks for it.
        bool isEnabled = false;
        // It is compiled in.
        bool isUsed = false;
    };

    class ShaderFeatureManager {
      public:
        ShaderFeatureManager();

        std::map<FeatureName, ShaderFeature> shaderFeatures;
        int featureFlags = FeatureFlags::None;
        BlendMode blendMode = BlendMode::Opaque;
        // The material last given to UpdateMaterialInstance; not owned.
        engine::Material* currentMaterial = nullptr;

        // Reads the material and trims its features to its "_LodLimit".
        void UpdateMaterialInstance(engine::Material* material);
        // Null reads currentMaterial.
        void ReadFeatures(engine::Material* material);
        void OptimizeToLod(int maximumLod);
        // Blend state, then the eleven feature keywords in FeatureName order, then "_FeatureMask". Null
        // writes currentMaterial.
        void SetAllKeywords(engine::Material* material);
        void SetupMaterialWithBlendMode(engine::Material* material, BlendMode newBlendMode);
        void SetKeyword(engine::Material* material, FeatureName featureName);
        // Sets both isEnabled and isUsed.
        void SetFeatureEnabled(FeatureName featureName, bool state);
        bool IsFeatureEnabled(FeatureName featureName) const;
        bool IsFeatureUsed(FeatureName featureName) const;
        // False for the features without a bit (the lighting models).
        bool GetFeatureToggleValue(FeatureName featureName) const;
        // Also writes the mask to "_FeatureMask" of currentMaterial.
        void SetFeatureToggleValue(FeatureName featureName, bool state);
        // Sum of lodImpact over the enabled features.
        int MaxCurrentLod() const;
        // Sum of lodImpact over the features compiled in.
        int UsedLod() const;
        int GetFeatureLodImpact(FeatureName featureName) const;
        int GetFeatureQualityImpact(FeatureName featureName) const;
        // qualityImpact when above 0, else qualityImpact x -100 (-1 -> 100, -2 -> 200, -3 -> 300, 0 -> 0).
        int GetFeatureQualitySortingValue(FeatureName featureName) const;
        // 0 without a fallback, else lodImpact minus the fallback's.
        int GetFallbackLodDifference(FeatureName featureName) const;

      private:
        const ShaderFeature* Find(FeatureName featureName) const;
        ShaderFeature* Find(FeatureName featureName);
    };

    // The shared manager, made on first use.
    static ShaderFeatureManager& FeatureManager();
    static FeatureFlags NameToFlag(FeatureName featureName);
    static bool IsUsingMobileUniversalShader(const engine::Material* material);
    // Whether any bit of `feature` is set in the material's "_FeatureMask"; for a material of another shader
    // it logs "This material doesn't use mobile universal shader!" and answers false.
    static bool IsFeatureEnabled(const engine::Material* material, FeatureFlags feature);
    // The shared materials of every mesh renderer in the loaded scenes (active or not) that use the shader,
    // each once.
    static std::vector<std::shared_ptr<engine::Material>> FindAllValidMaterials();
};

}  // namespace Brivo
