// The content's look where it carries meaning: the barrier's signal reads without colour, each colour set
// paints its own world, and every material the game draws fits the smallest shader budget by losing only
// what the feature manager may drop.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/AlternatingBlink.h"
#include "content/CollisionLayers.h"
#include "content/LevelContent.h"
#include "content/PlatformPiece.h"
#include "content/WorldPalette.h"
#include "level/Szlaban.h"
#include "platform/EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/UniversalShaderUtility.h"

namespace {

using Brivo::UniversalShaderUtility;
using engine::GameObject;
using engine::Transform;

class PieceFixture : public engine::test::EngineFixture {
  protected:
    PieceFixture() {
        content::SetUpCollisionLayers();
        content::RegisterLevelContent();
        piece = engine::Instantiate(engine::Resources::Load(content::kPlatformPiecePrefab));
        barrier = piece->transform()->Find("Platform/Szlaban")->gameObject()->GetComponent<Brivo::Szlaban>();
    }
    ~PieceFixture() override { engine::RenderSettings::Reset(); }

    // The red lamps lit now, by name of their side.
    std::vector<int> LitRedLamps() const {
        std::vector<int> lit;
        auto* blink = barrier->glowRed->gameObject()->GetComponent<content::AlternatingBlink>();
        for (int i = 0; i < static_cast<int>(blink->lamps.size()); ++i)
            if (blink->lamps[static_cast<std::size_t>(i)]->activeInHierarchy())
                lit.push_back(i);
        return lit;
    }

    GameObject* piece = nullptr;
    Brivo::Szlaban* barrier = nullptr;
};

TEST_F(PieceFixture, RedBlinksItsTwoLampsInTurnAndGreenIsOneSteadyLamp) {
    ASSERT_NE(barrier, nullptr);
    Step();
    // Held red, as a train in its volume holds it; with no train the barrier's update turns green.
    barrier->timeOfEnableGreen = 1e9f;
    barrier->EnableRed();
    ASSERT_FALSE(barrier->IsGreen());
    auto* blink = barrier->glowRed->gameObject()->GetComponent<content::AlternatingBlink>();
    ASSERT_NE(blink, nullptr);
    ASSERT_EQ(blink->lamps.size(), 2u);
    std::vector<std::vector<int>> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(LitRedLamps());
        Step(1, blink->period);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0}, {1}, {0}, {1}})) << "one lamp at a time, in turn";

    barrier->EnableGreen();
    Step(5, 0.2);
    ASSERT_TRUE(barrier->IsGreen());
    EXPECT_TRUE(barrier->glowGreen->gameObject()->activeInHierarchy());
    EXPECT_TRUE(LitRedLamps().empty());
    EXPECT_FALSE(barrier->glowRed->gameObject()->activeInHierarchy());
    // The green lamp sits below the red pair, so its place tells it apart too.
    EXPECT_LT(barrier->glowGreen->transform()->position().y, barrier->glowRed->transform()->position().y);

    barrier->EnableRed();
    EXPECT_EQ(LitRedLamps(), (std::vector<int>{0})) << "red starts again from the first lamp";
}

TEST_F(PieceFixture, EveryMaterialFitsTheSoftwareBudgetByLosingOnlyWhatMayBeDropped) {
    auto& features = UniversalShaderUtility::FeatureManager();
    const auto materials = UniversalShaderUtility::FindAllValidMaterials();
    ASSERT_GT(materials.size(), 10u);
    for (const auto& material : materials) {
        auto copy = material->Clone();
        copy->SetInt("_LodLimit", 200);
        features.UpdateMaterialInstance(copy.get());
        EXPECT_LE(features.UsedLod(), 200) << material->name();
        EXPECT_EQ(features.IsFeatureUsed(UniversalShaderUtility::FeatureName::LightingOrenNayar),
                  features.IsFeatureEnabled(UniversalShaderUtility::FeatureName::LightingOrenNayar))
            << material->name() << " keeps its rough lighting";
    }
    std::vector<engine::MeshRenderer*> renderers;
    e.FindObjectsOfType(renderers, true);
    for (const engine::MeshRenderer* renderer : renderers)
        EXPECT_TRUE(UniversalShaderUtility::IsUsingMobileUniversalShader(renderer->sharedMaterial().get()))
            << renderer->gameObject()->name();
}

TEST_F(PieceFixture, TheSceneryKeepsOffTheRoadTheBarrierAndTheRails) {
    Transform* scenery = piece->transform()->Find("Platform/Scenery");
    ASSERT_NE(scenery, nullptr);
    std::vector<engine::MeshRenderer*> parts;
    scenery->gameObject()->GetComponentsInChildren(parts);
    ASSERT_FALSE(parts.empty());
    // Piece units: the road is 4 either side of x = 0, the rails begin at z = 68 (the outer one, at the
    // road, reaches out to about 44 from the lot's centre), the barrier's signal stands right of the road.
    for (const engine::MeshRenderer* part : parts) {
        const engine::MeshData d = part->mesh->Build();
        for (engine::Vector3 p : d.positions) {
            const engine::Vector3 world = part->transform()->TransformPoint(p);
            const engine::Vector3 local = piece->transform()->InverseTransformPoint(world);
            ASSERT_GT(std::fabs(local.x), 5.5f) << part->gameObject()->name() << " on the road";
            ASSERT_LT(local.z, 66) << part->gameObject()->name() << " on the rails";
            ASSERT_FALSE(local.x > 0 && local.x < 10 && local.z > 56) << "at the barrier";
        }
    }
}

TEST(WorldPaletteTest, EachColourSetPaintsItsOwnGroundAndLight) {
    std::set<std::tuple<float, float, float>> grounds, ambients;
    const content::WorldMaterials& world = content::World();
    for (int set = 0; set < 6; ++set) {
        content::WorldPalette::Apply(set);
        const engine::Color g = world.ground[0]->color();
        grounds.insert({g.r, g.g, g.b});
        const engine::Color a = engine::RenderSettings::ambientLight;
        ambients.insert({a.r, a.g, a.b});
    }
    EXPECT_EQ(grounds.size(), 6u);
    EXPECT_EQ(ambients.size(), 6u);
    content::WorldPalette::Apply(1);
    const engine::Color second = world.ground[0]->color();
    content::WorldPalette::Apply(7);
    EXPECT_EQ(world.ground[0]->color(), second) << "sets repeat in a cycle";
    content::WorldPalette::Apply(-5);
    EXPECT_EQ(world.ground[0]->color(), second) << "and a negative index wraps too";
    engine::RenderSettings::Reset();
}

}  // namespace
