/*
 * Turns a material's integer properties, textures and colour into a set of wanted features, trims
 * that set to a budget, and writes the result back as keywords. The manager keeps this state
 * between calls, so reading, trimming and writing have to be finished for one material before the
 * next begins. Each feature carries two flags: isEnabled is what the material asks for, and isUsed
 * is what remains after trimming. Two constant tables supply the costs and the blend states. The
 * static helpers find the materials to work on and recognise them by shader name.
 */
#include "presentation/UniversalShaderUtility.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Brivo {

using Feature = UniversalShaderUtility::FeatureName;
using Manager = UniversalShaderUtility::ShaderFeatureManager;

namespace {

constexpr const char* kFeatureMask = "_FeatureMask";

struct FeatureRow {
    Feature name;
    const char* keyword;
    int lodImpact;
    int qualityImpact;
    Feature fallback;
};

// The columns are name, keyword, budget cost, quality impact and fallback. A negative quality
// impact marks a base feature that trimming keeps, and a positive one gives the order of dropping,
// lowest first.
constexpr FeatureRow kFeatureTable[] = {
    {Feature::LightingUnlit, "LIGHTING_UNLIT", 100, -1, Feature::None},
    {Feature::LightingVertexLit, "LIGHTING_VERTEXLIT", 110, -1, Feature::None},
    {Feature::LightingLambert, "LIGHTING_LAMBERT", 120, -1, Feature::None},
    {Feature::LightingBlinnPhong, "LIGHTING_BLINNPHONG", 130, 70, Feature::LightingLambert},
    {Feature::LightingOrenNayar, "LIGHTING_ORENNAYAR", 140, 70, Feature::LightingLambert},
    {Feature::Color, "USE_COLOR", 10, -2, Feature::None},
    {Feature::VertexColor, "USE_VC", 10, -2, Feature::None},
    {Feature::MainTexture, "USE_TEXTURE", 50, -3, Feature::None},
    {Feature::NormalMap, "USE_BUMPMAP", 100, 50, Feature::None},
    {Feature::CubemapReflection, "USE_REFLECTIONS", 50, 30, Feature::None},
    {Feature::SkyboxReflection, "USE_SKYBOX", 40, 30, Feature::None},
};

struct BlendRow {
    UniversalShaderUtility::BlendMode mode;
    const char* renderType;
    int srcBlend, dstBlend, zWrite;
    bool alphaTest, alphaBlend, alphaPremultiply;
    int renderQueue;
};

// Fade and Transparent share the render type, destination factor, depth write and queue. They
// differ in the source factor and in which of the two alpha keywords is on.
constexpr BlendRow kBlendTable[] = {
    {UniversalShaderUtility::BlendMode::Opaque, "", 1, 0, 1, false, false, false, -1},
    {UniversalShaderUtility::BlendMode::Cutout, "TransparentCutout", 1, 0, 1, true, false, false, 2450},
    {UniversalShaderUtility::BlendMode::Fade, "Transparent", 5, 10, 0, false, true, false, 3000},
    {UniversalShaderUtility::BlendMode::Transparent, "Transparent", 1, 10, 0, false, false, true, 3000},
};

void SetKeywordState(engine::Material& material, const char* keyword, bool on) {
    if (on)
        material.EnableKeyword(keyword);
    else
        material.DisableKeyword(keyword);
}

}  // namespace

// Copies the table into the map. FeatureName::None gets no entry, so looking up the fallback of a
// feature that has none gives null.
UniversalShaderUtility::ShaderFeatureManager::ShaderFeatureManager() {
    for (const FeatureRow& row : kFeatureTable) {
        ShaderFeature feature;
        feature.lodImpact = row.lodImpact;
        feature.qualityImpact = row.qualityImpact;
        feature.fallbackFeature = row.fallback;
        feature.shaderKeyword = row.keyword;
        shaderFeatures.emplace(row.name, std::move(feature));
    }
}

const UniversalShaderUtility::ShaderFeature* Manager::Find(FeatureName featureName) const {
    auto it = shaderFeatures.find(featureName);
    return it == shaderFeatures.end() ? nullptr : &it->second;
}

UniversalShaderUtility::ShaderFeature* Manager::Find(FeatureName featureName) {
    auto it = shaderFeatures.find(featureName);
    return it == shaderFeatures.end() ? nullptr : &it->second;
}

void Manager::UpdateMaterialInstance(engine::Material* material) {
    currentMaterial = material;
    ReadFeatures(material);
    OptimizeToLod(material ? material->GetInt("_LodLimit") : 0);
}

// Sets both flags of every feature afresh, which also wipes the trimming done for the previous
// material. A normal map is wanted only with a texture, its mask bit and a light mode other than 0
// (unlit) or 1 (vertex lit).
void Manager::ReadFeatures(engine::Material* material) {
    if (!material)
        material = currentMaterial;
    if (!material)
        return;
    featureFlags = material->GetInt(kFeatureMask);
    blendMode = static_cast<BlendMode>(material->GetInt("_BlendMode"));
    const int lightMode = material->GetInt("_LightMode");
    const int colorMode = material->GetInt("_ColorMode");
    const int reflectionMode = material->GetInt("_ReflMode");

    // At most one of the five comparisons holds, so the lighting models exclude one another. A
    // mode outside 0 to 4 leaves them all off.
    SetFeatureEnabled(Feature::LightingUnlit, lightMode == 0);
    SetFeatureEnabled(Feature::LightingVertexLit, lightMode == 1);
    SetFeatureEnabled(Feature::LightingLambert, lightMode == 2);
    SetFeatureEnabled(Feature::LightingBlinnPhong, lightMode == 3);
    SetFeatureEnabled(Feature::LightingOrenNayar, lightMode == 4);

    const bool colorBit = (featureFlags & FeatureFlags::Color) != 0;
    if (colorMode == 0) {
        // A white colour counts as no tint, so the feature and its cost of 10 are left out even
        // when the mask asks for it.
        SetFeatureEnabled(Feature::Color, material->color() != engine::Color::white() && colorBit);
        SetFeatureEnabled(Feature::VertexColor, false);
    } else {
        SetFeatureEnabled(Feature::Color, false);
        SetFeatureEnabled(Feature::VertexColor, colorMode == 1 && colorBit);
    }
    SetFeatureEnabled(Feature::MainTexture,
                      material->HasTexture("_MainTex") && (featureFlags & FeatureFlags::MainTexture) != 0);
    // A light mode below zero reads as a large unsigned number, which counts as lit.
    SetFeatureEnabled(Feature::NormalMap, material->HasTexture("_BumpMap") &&
                                              static_cast<unsigned>(lightMode) > 1u &&
                                              (featureFlags & FeatureFlags::NormalMap) != 0);
    const bool reflectionBit = (featureFlags & FeatureFlags::CubeReflection) != 0;
    // The two reflection sources share one mask bit, and the mode picks between them. The cubemap
    // also needs its texture, the skybox does not, and a mode other than 0 or 1 turns both off.
    if (reflectionMode == 0) {
        SetFeatureEnabled(Feature::CubemapReflection, material->HasTexture("_Cube") && reflectionBit);
        SetFeatureEnabled(Feature::SkyboxReflection, false);
    } else {
        SetFeatureEnabled(Feature::CubemapReflection, false);
        SetFeatureEnabled(Feature::SkyboxReflection, reflectionMode == 1 && reflectionBit);
    }
}

// Drops features until the total cost fits. Blinn-Phong 130, colour 10, texture 50, normal map 100
// and cubemap 50 add up to 340. A limit of 300 drops the cubemap and stops at 290; a limit of 200
// drops the normal map as well and stops at 190; a limit of 180 also swaps Blinn-Phong for
// Lambert, which lands on 180.
void Manager::OptimizeToLod(int maximumLod) {
    std::vector<FeatureName> enabled;
    int total = 0;
    for (const auto& [name, feature] : shaderFeatures) {
        if (!feature.isEnabled)
            continue;
        enabled.push_back(name);
        total += feature.lodImpact;
    }
    if (total <= maximumLod) {
        for (FeatureName name : enabled)
            shaderFeatures[name].isUsed = true;
        return;
    }
    // Ascending order puts the negative base features first and the costliest losses last. The
    // names were gathered in map order, so the stable sort keeps equal impacts in FeatureName
    // order.
    std::stable_sort(enabled.begin(), enabled.end(), [this](FeatureName a, FeatureName b) {
        return shaderFeatures[a].qualityImpact < shaderFeatures[b].qualityImpact;
    });
    bool fits = false;
    for (FeatureName name : enabled) {
        ShaderFeature& feature = shaderFeatures[name];
        // Once the total fits, the remaining features, which matter more to quality, are kept.
        if (fits) {
            feature.isUsed = true;
        } else if (feature.qualityImpact < 0) {
            // Base features stay whatever the limit, so the total can end above it: Lambert,
            // colour and texture cost 180 even under a limit of 100.
            feature.isUsed = true;
            fits = false;
        } else {
            feature.isUsed = false;
            int saving = feature.lodImpact;
            if (ShaderFeature* fallback = Find(feature.fallbackFeature)) {
                // The fallback becomes used without being enabled, so the record of what the
                // material asked for stays intact.
                fallback->isUsed = true;
                // Only the difference is saved, as the fallback has its own cost: 130 - 120 = 10
                // for Blinn-Phong and 140 - 120 = 20 for Oren-Nayar.
                saving -= fallback->lodImpact;
            }
            total -= saving;
            fits = total <= maximumLod;
        }
    }
}

// The blend mode, flags and mask come from the manager, not from the material passed in. Call it
// after UpdateMaterialInstance for the same material, or it receives another one's settings.
void Manager::SetAllKeywords(engine::Material* material) {
    if (!material)
        material = currentMaterial;
    if (!material)
        return;
    SetupMaterialWithBlendMode(material, blendMode);
    // Starts at 1 to skip None and relies on the FeatureName values running without a gap up to
    // kFeatureCount, so a new feature has to raise that constant too.
    for (int i = 1; i <= kFeatureCount; ++i)
        SetKeyword(material, static_cast<FeatureName>(i));
    // Trimming leaves featureFlags alone, so the mask still holds the full request and a later
    // pass with a larger budget can bring dropped features back.
    material->SetInt(kFeatureMask, featureFlags);
}

// A mode that matches no row leaves the material as it was.
void Manager::SetupMaterialWithBlendMode(engine::Material* material, BlendMode newBlendMode) {
    if (!material)
        return;
    for (const BlendRow& row : kBlendTable) {
        if (row.mode != newBlendMode)
            continue;
        material->SetOverrideTag("RenderType", row.renderType);
        material->SetInt("_SrcBlend", row.srcBlend);
        material->SetInt("_DstBlend", row.dstBlend);
        material->SetInt("_ZWrite", row.zWrite);
        // Each of the three keywords is switched on or off explicitly, so one left from an earlier
        // blend mode does not linger.
        SetKeywordState(*material, "_ALPHATEST_ON", row.alphaTest);
        SetKeywordState(*material, "_ALPHABLEND_ON", row.alphaBlend);
        SetKeywordState(*material, "_ALPHAPREMULTIPLY_ON", row.alphaPremultiply);
        material->SetRenderQueue(row.renderQueue);
        return;
    }
}

void Manager::SetKeyword(engine::Material* material, FeatureName featureName) {
    const ShaderFeature* feature = Find(featureName);
    if (!material || !feature)
        return;
    // Follows isUsed, so a dropped feature has its keyword disabled and its fallback has one
    // enabled.
    SetKeywordState(*material, feature->shaderKeyword.c_str(), feature->isUsed);
}

void Manager::SetFeatureEnabled(FeatureName featureName, bool state) {
    if (ShaderFeature* feature = Find(featureName)) {
        feature->isEnabled = state;
        feature->isUsed = state;
    }
}

bool Manager::IsFeatureEnabled(FeatureName featureName) const {
    const ShaderFeature* feature = Find(featureName);
    return feature && feature->isEnabled;
}

// Can be true while IsFeatureEnabled is false, as for Lambert standing in for Blinn-Phong.
bool Manager::IsFeatureUsed(FeatureName featureName) const {
    const ShaderFeature* feature = Find(featureName);
    return feature && feature->isUsed;
}

bool Manager::GetFeatureToggleValue(FeatureName featureName) const {
    return (featureFlags & NameToFlag(featureName)) != 0;
}

// Changes the mask alone; isEnabled and isUsed follow at the next ReadFeatures. Features that
// share a bit switch together, so turning off VertexColor turns off Color too. A lighting model
// maps to 0 and leaves the mask unchanged.
void Manager::SetFeatureToggleValue(FeatureName featureName, bool state) {
    const int bit = NameToFlag(featureName);
    featureFlags = state ? (featureFlags | bit) : (featureFlags & ~bit);
    if (currentMaterial)
        currentMaterial->SetInt(kFeatureMask, featureFlags);
}

// The cost before trimming, to be compared with UsedLod: 340 against 290 in the example at
// OptimizeToLod.
int Manager::MaxCurrentLod() const {
    int total = 0;
    for (const auto& [name, feature] : shaderFeatures)
        if (feature.isEnabled)
            total += feature.lodImpact;
    return total;
}

int Manager::UsedLod() const {
    int total = 0;
    for (const auto& [name, feature] : shaderFeatures)
        if (feature.isUsed)
            total += feature.lodImpact;
    return total;
}

int Manager::GetFeatureLodImpact(FeatureName featureName) const {
    const ShaderFeature* feature = Find(featureName);
    return feature ? feature->lodImpact : 0;
}

int Manager::GetFeatureQualityImpact(FeatureName featureName) const {
    const ShaderFeature* feature = Find(featureName);
    return feature ? feature->qualityImpact : 0;
}

// OptimizeToLod does not use this value; it sorts by the raw quality impact, where base features
// come first.
int Manager::GetFeatureQualitySortingValue(FeatureName featureName) const {
    const int quality = GetFeatureQualityImpact(featureName);
    return quality > 0 ? quality : quality * -100;
}

int Manager::GetFallbackLodDifference(FeatureName featureName) const {
    const ShaderFeature* feature = Find(featureName);
    if (!feature)
        return 0;
    const ShaderFeature* fallback = Find(feature->fallbackFeature);
    return fallback ? feature->lodImpact - fallback->lodImpact : 0;
}

// One instance serves every caller, so its state belongs to whichever material was read last.
UniversalShaderUtility::ShaderFeatureManager& UniversalShaderUtility::FeatureManager() {
    static ShaderFeatureManager manager;
    return manager;
}

// Colour and vertex colour share a bit, and so do the two reflection sources; the mode properties
// tell them apart in ReadFeatures.
UniversalShaderUtility::FeatureFlags UniversalShaderUtility::NameToFlag(FeatureName featureName) {
    switch (featureName) {
        case FeatureName::Color:
        case FeatureName::VertexColor:
            return FeatureFlags::Color;
        case FeatureName::MainTexture:
            return FeatureFlags::MainTexture;
        case FeatureName::NormalMap:
            return FeatureFlags::NormalMap;
        case FeatureName::CubemapReflection:
        case FeatureName::SkyboxReflection:
            return FeatureFlags::CubeReflection;
        default:
            return FeatureFlags::None;
    }
}

bool UniversalShaderUtility::IsUsingMobileUniversalShader(const engine::Material* material) {
    return material && material->shader() == kShaderName;
}

bool UniversalShaderUtility::IsFeatureEnabled(const engine::Material* material, FeatureFlags feature) {
    if (!IsUsingMobileUniversalShader(material)) {
        engine::Log::Error("This material doesn't use mobile universal shader!");
        return false;
    }
    return (material->GetInt(kFeatureMask) & feature) != 0;
}

// Gives an empty list when no engine is current. The returned shared pointers keep the materials
// alive while the caller works through them.
std::vector<std::shared_ptr<engine::Material>> UniversalShaderUtility::FindAllValidMaterials() {
    std::vector<std::shared_ptr<engine::Material>> found;
    const engine::Engine* engine = engine::Engine::Current();
    if (!engine)
        return found;
    std::vector<engine::MeshRenderer*> renderers;
    engine->FindObjectsOfType(renderers, true);
    // A level's renderers take turns between a handful of materials: a material is looked up among those
    // seen only when it is none of the last few met.
    std::unordered_set<const engine::Material*> seen;
    // The slots start null, so a null material has to be ruled out before the search.
    std::array<const engine::Material*, 8> recent{};
    std::size_t next = 0;
    for (const engine::MeshRenderer* renderer : renderers) {
        const std::shared_ptr<engine::Material>& material = renderer->sharedMaterial();
        const engine::Material* m = material.get();
        if (!m || std::find(recent.begin(), recent.end(), m) != recent.end())
            continue;
        // Materials of other shaders are remembered as well, which spares them repeated shader
        // name checks. The ninth distinct material overwrites the first slot.
        recent[next] = m;
        next = (next + 1) % recent.size();
        // The set catches a material that has left the eight recent slots and turns up again, so
        // it is not listed twice.
        if (IsUsingMobileUniversalShader(m) && seen.insert(m).second)
            found.push_back(material);
    }
    return found;
}

}  // namespace Brivo
