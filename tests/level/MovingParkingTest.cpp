#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "level/MovingParking.h"
#include "platform/EngineTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace level::test {
namespace {

using engine::Color;
using engine::GameObject;

class MovingParkingTest : public engine::test::EngineFixture {
  protected:
    MovingParkingTest() {
        game = GameObject::Create("GameManager")->AddComponent<Brivo::GameManager>();
        GameObject* ground = GameObject::Create("ParkingGround");
        const auto part = [&](const char* name, Color colour) {
            auto* rend = GameObject::Create(name, ground->transform())->AddComponent<engine::MeshRenderer>();
            rend->SetSharedMaterial(engine::Material::Create(name, "Universal", colour));
            return rend;
        };
        part("Disc", Color::Hex(0x112233));
        second = part("Lines", Color::Hex(0x445566));
        moving = ground->AddComponent<Brivo::MovingParking>();
        moving->Init();
        Step();
    }
    float Height() const { return moving->transform()->localPosition().y; }

    Brivo::GameManager* game = nullptr;
    engine::MeshRenderer* second = nullptr;
    Brivo::MovingParking* moving = nullptr;
};

TEST_F(MovingParkingTest, StaysStillUntilTheRunThenBobsAndSwitchesColourAtAFifth) {
    EXPECT_FALSE(moving->enabled());
    Step(30);
    EXPECT_EQ(Height(), 0);
    EXPECT_EQ(moving->c0, Color::Hex(0x112233));
    EXPECT_EQ(moving->c1, Color::Hex(0x445566));
    game->LevelStartRun();
    Step();  // the first step only flips the target
    Step(3);
    const float start = moving->factor;
    EXPECT_GT(start, 0.0f);
    EXPECT_LT(start, 0.1f);
    EXPECT_TRUE(moving->switchToC1);
    Step(6);  // 0.1 s at one share of the way per real second
    EXPECT_NEAR(moving->factor - start, 0.1f, 1e-4f);
    EXPECT_NEAR(Height(), 0.049f * moving->factor, 1e-6f);
    Step(6);  // past 0.2: the colour changes to c1 once
    EXPECT_FALSE(moving->switchToC1);
    Step(60);  // the top is reached and the way back begins
    EXPECT_LT(moving->factor, 1.0f);
    EXPECT_EQ(moving->targetFactor, 0.0f);
    Step(40);  // down below a fifth again: back to c0
    EXPECT_LT(moving->factor, 0.2f);
    EXPECT_TRUE(moving->switchToC1);
    EXPECT_EQ(second->material()->color(), Color::Hex(0x112233));
}

}  // namespace
}  // namespace level::test
