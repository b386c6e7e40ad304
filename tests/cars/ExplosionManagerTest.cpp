/*
 * Checks the explosion pool and the way a train blows up on top of it. Each test gets a fixture
 * that builds the explosion manager, runs a frame and then reads the instance. The pool test calls
 * the manager directly, while the train test reaches it through a train's explosion and reads the
 * same pool index to count the explosions shown.
 */
#include <gtest/gtest.h>

#include "cars/Explosion.h"
#include "cars/ExplosionManager.h"
#include "content/LevelContent.h"
#include "flow/LevelManager.h"
#include "level/Train.h"
#include "platform/EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

namespace cars::test {
namespace {

class ExplosionFixture : public engine::test::EngineFixture {
  protected:
    ExplosionFixture() {
        content::RegisterLevelContent();
        content::CreateExplosionManager(nullptr);
        Step();
        manager = ExplosionManager::Instance();
    }
    ExplosionManager* manager = nullptr;
};

TEST_F(ExplosionFixture, PoolHandsOutInTurnAndThe31stReusesTheFirst) {
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->explosionsBufor.size(), 30u);
    // The template object is itself slot 0 of the pool and stays inactive until its first turn.
    EXPECT_FALSE(manager->firstExplosion->activeSelf());
    EXPECT_EQ(manager->explosionsBufor[0]->gameObject(), manager->firstExplosion);
    std::vector<Explosion*> shown;
    for (int i = 0; i < 31; ++i) {
        manager->ShowExplosion({static_cast<float>(i), 5, 0}, 0);
        shown.push_back(manager->explosionsBufor[static_cast<std::size_t>((i) % 30)]);
    }
    // Calls 0 to 29 use up the 30 slots, call 30 takes slot 0 again, and the index is left at 31 %
    // 30 = 1.
    EXPECT_EQ(manager->buforIndex, 1);
    Explosion* first = manager->explosionsBufor[0];
    // The first call put this slot at x = 0, so x = 30 shows that the last call moved it.
    EXPECT_EQ(first->transform()->position(), (engine::Vector3{30, 4, 0}))
        << "one unit below, at the 31st place";
    EXPECT_TRUE(first->gameObject()->activeSelf());
    ASSERT_FALSE(first->particleSystems().empty());
    for (engine::ParticleSystem* ps : first->particleSystems())
        EXPECT_TRUE(ps->isPlaying());
    EXPECT_NE(manager->explosionsBufor[1]->gameObject(), manager->explosionsBufor[0]->gameObject());
}

// A holder of one type with a train of four pieces.
Train* NewHolder() {
    // The scope stays open until the return, so the train is added and its pieces are built under
    // it within one construction.
    engine::ConstructionScope scope;
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    auto* train = holder->AddComponent<Train>();
    engine::GameObject* type = engine::GameObject::Create("Type0", holder->transform());
    for (const char* name : {"A", "B"}) {
        engine::GameObject* tr = engine::GameObject::Create(name, type->transform());
        for (int i = 0; i < 4; ++i)
            engine::GameObject::Create("P" + std::to_string(i), tr->transform());
    }
    return train;
}

TEST_F(ExplosionFixture, ExplodingTrainHarmsNoCarAndBlowsUpPieceByPieceOnRealTime) {
    // The chunk ID is static and outlives a test, so it is set here rather than inherited from
    // whichever test ran before.
    Brivo::LevelManager::currentLevelChunkID = 0;
    Train* t = NewHolder();
    t->InitTrain(0, 40, 1.0f, 0, 0);
    ASSERT_TRUE(t->enabledTrain);
    t->Explode();
    EXPECT_FALSE(t->enabledTrain) << "no car explodes on a train that is blowing up";
    EXPECT_TRUE(t->waitingForA);
    EXPECT_FALSE(t->waitingForB);
    // No frame has run since Explode, so the tail piece goes within the call itself.
    EXPECT_FALSE(t->childsA[3]->activeSelf()) << "the walk starts at the tail";
    EXPECT_TRUE(t->childsA[0]->activeSelf());
    engine::Time::SetTimeScale(0);  // the walk counts real time
    // Eight frames must end after the first wait but before the second, so piece 2 is gone and
    // piece 1 still stands.
    Step(8);                        // past the first 0.1 s wait
    EXPECT_FALSE(t->childsA[2]->activeSelf());
    EXPECT_TRUE(t->childsA[1]->activeSelf());
    Step(40);
    EXPECT_FALSE(t->waitingForA);
    EXPECT_FALSE(t->gameObject()->activeSelf());
    // One explosion for each of the four pieces of A, and none for B.
    EXPECT_EQ(manager->buforIndex, 4);
    engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace cars::test
