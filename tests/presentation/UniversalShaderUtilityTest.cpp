/*
 * Checks how the universal shader's features are chosen for a material and written back to it. The
 * material's mask, modes, colour and textures are read into a set of enabled features, the budget
 * in _LodLimit cuts that down to the used set, and the used set becomes keywords next to the blend
 * state. Most tests take these stages one at a time on a manager of their own, without a scene.
 * The fixture near the end builds scene objects, to check the search for materials and the
 * controller that turns the graphics tier into a budget.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/ShaderLodController.h"
#include "presentation/UniversalShaderUtility.h"

namespace {

using Brivo::UniversalShaderUtility;
using engine::Color;
using engine::Material;
using Feature = UniversalShaderUtility::FeatureName;
using Blend = UniversalShaderUtility::BlendMode;
using Flags = UniversalShaderUtility::FeatureFlags;

// A material of the universal shader asking for `mask` with the given modes and textures.
std::shared_ptr<Material> Universal(int mask, int lightMode, Color color = Color::Hex(0x336699),
                                    bool mainTex = false, bool bumpMap = false, bool cube = false,
                                    int reflectionMode = 0, int colorMode = 0) {
    // Light modes 0 to 4 are unlit, vertex lit, Lambert, Blinn-Phong and Oren-Nayar. Colour mode 0
    // uses the material's colour and 1 the vertex colours; reflection mode 0 uses the cube texture
    // and 1 the skybox. A texture is set just when asked for, so a test can raise a bit in the
    // mask without giving the feature anything to show.
    auto m = Material::Create("M", UniversalShaderUtility::kShaderName, color);
    m->SetInt("_FeatureMask", mask);
    m->SetInt("_LightMode", lightMode);
    m->SetInt("_ColorMode", colorMode);
    m->SetInt("_ReflMode", reflectionMode);
    if (mainTex)
        m->SetTexture("_MainTex", "Tex");
    if (bumpMap)
        m->SetTexture("_BumpMap", "Bump");
    if (cube)
        m->SetTexture("_Cube", "Cube");
    return m;
}

// Collects the features that survived the budget. Counting starts at 1 and includes kFeatureCount,
// because value 0 is None.
std::set<Feature> Used(const UniversalShaderUtility::ShaderFeatureManager& manager) {
    std::set<Feature> used;
    for (int i = 1; i <= UniversalShaderUtility::kFeatureCount; ++i)
        if (manager.IsFeatureUsed(static_cast<Feature>(i)))
            used.insert(static_cast<Feature>(i));
    return used;
}

std::vector<std::string> Keywords(const Material& m) {
    return m.shaderKeywords();
}

// A Blinn-Phong material with a main texture, a normal map and a cube reflection costs 130 + 50 + 100 + 50.
struct BudgetCase {
    // Written to the material's _LodLimit. A cost equal to the budget still fits, as the 330 case
    // shows.
    int budget;
    std::set<Feature> used;
    // The cost of what is left, which can be above the budget once nothing more can be dropped.
    int usedLod;
};

class LodBudget : public testing::TestWithParam<BudgetCase> {};

// Features go one at a time until the cost fits. From 330, dropping the reflection leaves 280,
// enough for 300; dropping the normal map as well leaves 180, enough for 200. For 150 the lighting
// then falls back from 130 to 120, giving 170, and the main texture stays even at budget 0.
TEST_P(LodBudget, DropsTheCheapestToLoseFirstAndNeverTheBaseFeatures) {
    const BudgetCase& c = GetParam();
    UniversalShaderUtility::ShaderFeatureManager manager;
    auto material = Universal(Flags::MainTexture | Flags::NormalMap | Flags::CubeReflection, 3,
                              Color::white(), true, true, true);
    material->SetInt("_LodLimit", c.budget);
    manager.UpdateMaterialInstance(material.get());
    // The maximum is the cost of everything the material enables, so it stays 330 whatever the
    // budget cuts.
    EXPECT_EQ(manager.MaxCurrentLod(), 330);
    EXPECT_EQ(Used(manager), c.used);
    EXPECT_EQ(manager.UsedLod(), c.usedLod);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LodBudget,
    testing::Values(BudgetCase{400,
                               {Feature::LightingBlinnPhong, Feature::MainTexture, Feature::NormalMap,
                                Feature::CubemapReflection},
                               330},
                    BudgetCase{330,
                               {Feature::LightingBlinnPhong, Feature::MainTexture, Feature::NormalMap,
                                Feature::CubemapReflection},
                               330},
                    BudgetCase{
                        300, {Feature::LightingBlinnPhong, Feature::MainTexture, Feature::NormalMap}, 280},
                    BudgetCase{200, {Feature::LightingBlinnPhong, Feature::MainTexture}, 180},
                    // Blinn-Phong falls back to Lambert; 170 is still over, but nothing is left to drop.
                    BudgetCase{150, {Feature::LightingLambert, Feature::MainTexture}, 170},
                    BudgetCase{0, {Feature::LightingLambert, Feature::MainTexture}, 170}),
    [](const testing::TestParamInfo<BudgetCase>& info) {
        // googletest needs a unique name for each case, so two cases with the same budget would
        // clash.
        return "Budget" + std::to_string(info.param.budget);
    });

TEST(ShaderFeatureManager, WhatFitsAfterADropStaysIn) {
    // Oren-Nayar, colour, texture, normal map and a skybox reflection: 140 + 10 + 50 + 100 + 40 = 340. At 250
    // the reflection (30) and the normal map (50) go, which fits, so the lighting (70) is kept.
    UniversalShaderUtility::ShaderFeatureManager manager;
    auto material = Universal(Flags::Color | Flags::MainTexture | Flags::NormalMap | Flags::CubeReflection, 4,
                              Color::Hex(0x88AA44), true, true, false, 1);
    material->SetInt("_LodLimit", 250);
    // 340 - 40 leaves 300, still over 250; without the normal map it is 200, and the cutting ends
    // before it reaches Oren-Nayar's fallback.
    manager.UpdateMaterialInstance(material.get());
    EXPECT_EQ(Used(manager),
              (std::set<Feature>{Feature::LightingOrenNayar, Feature::Color, Feature::MainTexture}));
}

struct ReadCase {
    const char* what;
    std::shared_ptr<Material> material;
    std::set<Feature> enabled;
};

TEST(ShaderFeatureManager, ReadsWhatTheMaterialAsksForAndHas) {
    // Colour, texture and reflection features need their bit in the mask and something to show:
    // white counts as no colour, and a map or cube needs its texture. The lighting model has no
    // bit and comes from the light mode alone, so a mask of 15 on a bare white material gives just
    // Lambert.
    const std::vector<ReadCase> cases = {
        {"every bit, but nothing to show", Universal(15, 2, Color::white()), {Feature::LightingLambert}},
        {"colour bit and a colour", Universal(Flags::Color, 0), {Feature::LightingUnlit, Feature::Color}},
        {"a colour without its bit", Universal(0, 0), {Feature::LightingUnlit}},
        {"vertex colours",
         Universal(Flags::Color, 1, Color::white(), false, false, false, 0, 1),
         {Feature::LightingVertexLit, Feature::VertexColor}},
        {"an unknown colour mode",
         Universal(Flags::Color, 1, Color::Hex(0x123456), false, false, false, 0, 2),
         {Feature::LightingVertexLit}},
        {"texture bit without a texture",
         Universal(Flags::MainTexture, 3, Color::white()),
         {Feature::LightingBlinnPhong}},
        {"a normal map needs Lambert or better",
         Universal(Flags::NormalMap, 1, Color::white(), false, true),
         {Feature::LightingVertexLit}},
        {"a normal map with Lambert",
         Universal(Flags::NormalMap, 2, Color::white(), false, true),
         {Feature::LightingLambert, Feature::NormalMap}},
        {"a light mode below zero reads as lit, with no model",
         Universal(Flags::NormalMap, -1, Color::white(), false, true),
         {Feature::NormalMap}},
        {"cube reflection",
         Universal(Flags::CubeReflection, 4, Color::white(), false, false, true),
         {Feature::LightingOrenNayar, Feature::CubemapReflection}},
        {"skybox reflection needs no texture",
         Universal(Flags::CubeReflection, 3, Color::white(), false, false, false, 1),
         {Feature::LightingBlinnPhong, Feature::SkyboxReflection}},
        {"an unknown reflection mode",
         Universal(Flags::CubeReflection, 3, Color::white(), false, false, true, 2),
         {Feature::LightingBlinnPhong}},
    };
    // One manager reads every case in turn, so a feature left over from the previous material
    // would show up as a failure.
    UniversalShaderUtility::ShaderFeatureManager manager;
    for (const ReadCase& c : cases) {
        manager.ReadFeatures(c.material.get());
        std::set<Feature> enabled;
        for (int i = 1; i <= UniversalShaderUtility::kFeatureCount; ++i)
            if (manager.IsFeatureEnabled(static_cast<Feature>(i)))
                enabled.insert(static_cast<Feature>(i));
        EXPECT_EQ(enabled, c.enabled) << c.what;
        // ReadFeatures applies no budget, so until one is applied the used set equals the enabled
        // set.
        EXPECT_EQ(Used(manager), c.enabled) << c.what << ": reading uses what it enables";
    }
}

struct BlendCase {
    Blend mode;
    std::string renderType;
    // The two blended modes, Fade and Transparent, turn depth writing off; Cutout and Opaque keep
    // it on.
    int src, dst, zWrite;
    std::vector<std::string> keywords;
    int queue;
};

TEST(ShaderFeatureManager, BlendModesSetTheirBlendStateTagsKeywordsAndQueue) {
    const std::vector<BlendCase> cases = {
        {Blend::Cutout, "TransparentCutout", 1, 0, 1, {"_ALPHATEST_ON"}, 2450},
        {Blend::Fade, "Transparent", 5, 10, 0, {"_ALPHABLEND_ON"}, 3000},
        {Blend::Transparent, "Transparent", 1, 10, 0, {"_ALPHAPREMULTIPLY_ON"}, 3000},
        {Blend::Opaque, "", 1, 0, 1, {}, Material::kGeometryQueue},
    };
    UniversalShaderUtility::ShaderFeatureManager manager;
    // One material through every mode: each clears what the one before set.
    auto material = Universal(0, 2);
    // Opaque comes last on purpose for the check: it follows Transparent, so it has to undo that
    // mode's blend factors, depth setting, keyword and queue and end with no keywords at all.
    for (const BlendCase& c : cases) {
        manager.SetupMaterialWithBlendMode(material.get(), c.mode);
        EXPECT_EQ(material->GetTag("RenderType"), c.renderType);
        EXPECT_EQ(material->GetInt("_SrcBlend"), c.src);
        EXPECT_EQ(material->GetInt("_DstBlend"), c.dst);
        EXPECT_EQ(material->GetInt("_ZWrite"), c.zWrite);
        EXPECT_EQ(Keywords(*material), c.keywords);
        EXPECT_EQ(material->renderQueue(), c.queue);
    }
    // The version is compared in place of each property, which relies on it moving with any change
    // to the material.
    const std::uint64_t before = material->version();
    manager.SetupMaterialWithBlendMode(material.get(), static_cast<Blend>(7));
    EXPECT_EQ(material->version(), before) << "an unknown mode changes nothing";
}

TEST(ShaderFeatureManager, SetAllKeywordsWritesTheUsedFeaturesTheBlendStateAndTheMask) {
    UniversalShaderUtility::ShaderFeatureManager manager;
    auto material = Universal(Flags::Color | Flags::NormalMap | Flags::CubeReflection, 3,
                              Color::Hex(0xFF0000), false, true, true);
    // The blend mode is stored on the material and applied by SetAllKeywords, which is where the
    // _ALPHABLEND_ON keyword and the queue of 3000 below come from.
    material->SetInt("_BlendMode", static_cast<int>(Blend::Fade));
    // The material costs 130 + 10 + 100 + 50 = 290. Dropping the reflection leaves 240 and
    // dropping the normal map 140, which fits 200, so the lighting keeps Blinn-Phong.
    material->SetInt("_LodLimit", 200);
    material->EnableKeyword("USE_BUMPMAP");  // left from an earlier, richer budget
    manager.UpdateMaterialInstance(material.get());
    // With null the manager works on the material it was last updated with, so
    // UpdateMaterialInstance has to come first. USE_BUMPMAP must be gone afterwards: keywords of
    // unused features are switched off, not just left alone.
    manager.SetAllKeywords(nullptr);
    EXPECT_EQ(Keywords(*material),
              (std::vector<std::string>{"LIGHTING_BLINNPHONG", "USE_COLOR", "_ALPHABLEND_ON"}));
    EXPECT_EQ(material->GetInt("_FeatureMask"), Flags::Color | Flags::NormalMap | Flags::CubeReflection)
        << "the mask keeps what the material asks for, not what fits";
    EXPECT_EQ(material->renderQueue(), 3000);
}

TEST(ShaderFeatureManager, ToggleValuesFollowTheFeatureMask) {
    UniversalShaderUtility::ShaderFeatureManager manager;
    auto material = Universal(Flags::MainTexture, 2);
    manager.UpdateMaterialInstance(material.get());
    EXPECT_TRUE(manager.GetFeatureToggleValue(Feature::MainTexture));
    EXPECT_FALSE(manager.GetFeatureToggleValue(Feature::LightingUnlit)) << "lighting models have no bit";
    // The toggles write straight to the mask of the material being edited, so the result can be
    // read from it without calling SetAllKeywords.
    manager.SetFeatureToggleValue(Feature::SkyboxReflection, true);
    manager.SetFeatureToggleValue(Feature::MainTexture, false);
    EXPECT_EQ(material->GetInt("_FeatureMask"), Flags::CubeReflection);
    EXPECT_TRUE(manager.GetFeatureToggleValue(Feature::CubemapReflection)) << "both reflections share a bit";
}

TEST(ShaderFeatureManager, TableValuesSortingValuesAndFallbacks) {
    // A negative quality impact marks a base feature and is sorted at -100 times its value, so -1,
    // -2 and -3 become 100, 200 and 300 and land behind the features that can be cut. Other values
    // sort as they are, lowest first to go.
    struct Row {
        Feature feature;
        // The fallback difference is what a lighting model saves by becoming Lambert, which costs
        // 120: 130 - 120 = 10 for Blinn-Phong and 140 - 120 = 20 for Oren-Nayar. It is 0 for a
        // feature without a fallback.
        int lod, quality, sorting, fallbackDifference;
        UniversalShaderUtility::FeatureFlags flag;
    };
    const std::vector<Row> rows = {
        {Feature::LightingUnlit, 100, -1, 100, 0, Flags::None},
        {Feature::LightingBlinnPhong, 130, 70, 70, 10, Flags::None},
        {Feature::LightingOrenNayar, 140, 70, 70, 20, Flags::None},
        {Feature::VertexColor, 10, -2, 200, 0, Flags::Color},
        {Feature::MainTexture, 50, -3, 300, 0, Flags::MainTexture},
        {Feature::NormalMap, 100, 50, 50, 0, Flags::NormalMap},
        {Feature::SkyboxReflection, 40, 30, 30, 0, Flags::CubeReflection},
        {Feature::None, 0, 0, 0, 0, Flags::None},
    };
    const auto& manager = UniversalShaderUtility::FeatureManager();
    // The addresses are compared, so a function that returned a fresh manager on each call would
    // fail here.
    EXPECT_EQ(&manager, &UniversalShaderUtility::FeatureManager()) << "one shared manager";
    for (const Row& r : rows) {
        EXPECT_EQ(manager.GetFeatureLodImpact(r.feature), r.lod);
        EXPECT_EQ(manager.GetFeatureQualityImpact(r.feature), r.quality);
        EXPECT_EQ(manager.GetFeatureQualitySortingValue(r.feature), r.sorting);
        EXPECT_EQ(manager.GetFallbackLodDifference(r.feature), r.fallbackDifference);
        EXPECT_EQ(UniversalShaderUtility::NameToFlag(r.feature), r.flag);
    }
}

TEST(UniversalShaderUtility, FeatureQueriesRefuseOtherShadersWithAnError) {
    engine::test::ErrorCapture errors;
    auto other = Material::Create("Other", "Unlit");
    // All four bits are set, so a false answer can come from the shader check alone and not from
    // the mask.
    other->SetInt("_FeatureMask", 15);
    EXPECT_FALSE(UniversalShaderUtility::IsFeatureEnabled(other.get(), Flags::Color));
    EXPECT_TRUE(errors.Saw("This material doesn't use mobile universal shader!"));
    auto universal = Universal(Flags::Color | Flags::NormalMap, 2);
    // The material has the normal map bit but not the main texture bit, and the answer is still
    // true: one shared bit is enough.
    EXPECT_TRUE(UniversalShaderUtility::IsFeatureEnabled(
        universal.get(), static_cast<Flags>(Flags::MainTexture | Flags::NormalMap)));
    EXPECT_FALSE(UniversalShaderUtility::IsFeatureEnabled(universal.get(), Flags::CubeReflection));
    // Still the single error from the other shader; the queries on the universal material,
    // including the one that answered false, added none.
    EXPECT_EQ(errors.lines.size(), 1u);
}

class ShaderMaterialsFixture : public engine::test::EngineFixture {
  protected:
    engine::MeshRenderer* Renderer(const std::string& name, std::shared_ptr<Material> material,
                                   bool active = true) {
        engine::GameObject* go = engine::GameObject::Create(name);
        auto* renderer = go->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(std::move(material));
        go->SetActive(active);
        return renderer;
    }
    // The graphics tier is global state, so it is reset for the tests that follow.
    ~ShaderMaterialsFixture() override { engine::GraphicsDevice::Reset(); }
};

// The result is compared as an ordered list: materials appear in the order their renderers were
// created, each at its first meeting. Inactive objects count, while other shaders and renderers
// without a material are passed over.
TEST_F(ShaderMaterialsFixture, FindsEachUniversalMaterialOnceActiveOrNot) {
    auto shared = Universal(Flags::Color, 2);
    auto hidden = Universal(Flags::Color, 3);
    Renderer("A", shared);
    Renderer("B", shared);
    Renderer("Other", Material::Create("Other", "Unlit"));
    Renderer("None", nullptr);
    Renderer("Hidden", hidden, false);
    // Seen again after others, and on a renderer that also carries another component first.
    Renderer("C", shared);
    engine::GameObject* both = engine::GameObject::Create("Both");
    both->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Universal(Flags::None, 1));
    // A second renderer on the same object, holding a material already found. The search must look
    // at both renderers yet add just the first one's material.
    both->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(hidden);
    // Many materials met in between, then the first again.
    std::vector<std::shared_ptr<Material>> many;
    // Twelve different materials separate the first use of the shared one from its return, so
    // remembering just the last few would list it twice.
    for (int i = 0; i < 12; ++i) {
        many.push_back(Universal(Flags::Color, i % 5));
        Renderer("Many", many.back());
    }
    Renderer("D", shared);
    Renderer("E", many.front());
    // A renderer's own copy is a material of its own.
    const std::shared_ptr<Material> own = Renderer("Own", shared)->material();
    // A renderer on its way out no longer counts.
    engine::Destroy(Renderer("Doomed", Universal(Flags::Color, 4))->gameObject());
    // No frame runs between the Destroy above and this search, so leaving out the doomed renderer
    // cannot depend on a later clean-up.
    const auto found = UniversalShaderUtility::FindAllValidMaterials();
    // GetComponent returns the first renderer, whose material was created in place above and has
    // no other handle here.
    const std::shared_ptr<Material> first = both->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    std::vector<std::shared_ptr<Material>> expected{shared, hidden, first};
    expected.insert(expected.end(), many.begin(), many.end());
    expected.push_back(own);
    EXPECT_EQ(found, expected);
}

TEST_F(ShaderMaterialsFixture, TheDeviceTierPicksTheBudgetOfEveryMaterial) {
    // Blinn-Phong, colour, normal map, cube reflection: 130 + 10 + 100 + 50 = 290.
    auto car = Universal(Flags::Color | Flags::NormalMap | Flags::CubeReflection, 3, Color::Hex(0xD32F2F),
                         false, true, true);
    Renderer("Car", car);
    auto* controller = engine::GameObject::Create("Lod")->AddComponent<Brivo::ShaderLodController>();
    struct TierCase {
        engine::GraphicsDevice::Tier tier;
        int budget;
        std::vector<std::string> keywords;
    };
    // The order matters: Software cuts the car from 290 to 140, and the next tier must bring the
    // lost keywords back. That works because the mask keeps what was asked for. The mobile budget
    // of 300 still fits all 290.
    const std::vector<TierCase> cases = {
        {engine::GraphicsDevice::Tier::DesktopGpu,
         400,
         {"LIGHTING_BLINNPHONG", "USE_BUMPMAP", "USE_COLOR", "USE_REFLECTIONS"}},
        {engine::GraphicsDevice::Tier::Software, 200, {"LIGHTING_BLINNPHONG", "USE_COLOR"}},
        {engine::GraphicsDevice::Tier::MobileGpu,
         300,
         {"LIGHTING_BLINNPHONG", "USE_BUMPMAP", "USE_COLOR", "USE_REFLECTIONS"}},
        {engine::GraphicsDevice::Tier::None,
         400,
         {"LIGHTING_BLINNPHONG", "USE_BUMPMAP", "USE_COLOR", "USE_REFLECTIONS"}},
    };
    // Gives the controller its first frame before the tiers begin to change.
    Step();
    for (const TierCase& c : cases) {
        engine::GraphicsDevice::Set(c.tier, "test device");
        // The controller notices a new tier during a frame, so the budget and keywords are checked
        // after one has run.
        Step();
        EXPECT_EQ(controller->appliedBudget(), c.budget);
        EXPECT_EQ(car->GetInt("_LodLimit"), c.budget);
        EXPECT_EQ(Keywords(*car), c.keywords) << "budget " << c.budget;
    }
    // With a tighter budget set by the scene, Blinn-Phong falls back to Lambert as well (140 - 10 fits 130).
    controller->softwareLod = 130;
    engine::GraphicsDevice::Set(engine::GraphicsDevice::Tier::Software, "test device");
    Step();
    EXPECT_EQ(Keywords(*car), (std::vector<std::string>{"LIGHTING_LAMBERT", "USE_COLOR"}));
}

}  // namespace
