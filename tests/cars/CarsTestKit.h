// A small world for the car tests: a headless engine on a simulated clock, an in-memory store, the game and
// board managers (no boards drawn), the skid-mark renderer, the car cannon with its pool built from the real
// car template, and the level manager, which loads the real level scene on creation. Steps frames and
// drives the primary pointer.
#pragma once

#include <gtest/gtest.h>

#include "cars/Car.h"
#include "cars/CarsCannon.h"
#include "content/CarContent.h"
#include "content/CollisionLayers.h"
#include "content/LevelContent.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Szlaban.h"
#include "platform/EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/SkidMarks.h"
#include "platform/store/Store.h"

namespace cars::test {

// Keeps error lines off stderr for the whole test, across the worlds it builds.
using ErrorCapture = engine::test::ErrorCapture;

class World {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit World(int level = 0, bool loadLevel = true) {
        engine::Store::SetCurrent(&store);
        Brivo::LevelManager::SetCurrentLevelID(level);
        Brivo::LevelManager::currentLevelChunkID = 0;
        content::SetUpCollisionLayers();
        content::RegisterLevelContent();
        content::RegisterCarContent();
        e.RegisterScene(Brivo::LevelManager::kLevelsScene, content::BuildLevelsScene);
        game = engine::GameObject::Create("GameManager")->AddComponent<Brivo::GameManager>();
        boards = engine::GameObject::Create("BoardManager")->AddComponent<Brivo::BoardManager>();
        engine::GameObject::Create("SkidMarks")->AddComponent<engine::SkidMarks>();
        engine::GameObject* cannonObject = engine::GameObject::Create("CarsCannon");
        cannon = cannonObject->AddComponent<Brivo::CarsCannon>();
        cannon->firstCarObject =
            engine::Instantiate(engine::Resources::Load(content::kCarPrefab), cannonObject->transform());
        cannon->buforLength = 50;
        if (loadLevel) {
            levels = engine::GameObject::Create("LevelManager")->AddComponent<Brivo::LevelManager>();
            levels->levelStepsFillTriggers = {0, 1.0f / 3, 2.0f / 3, 1};
        }
    }
    ~World() {
        Brivo::LevelManager::currentLevelChunkID = 0;
        engine::Store::SetCurrent(nullptr);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(kFrame);
            e.Frame();
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
    // Runs the start routine and the first load to their ends and starts the run.
    void StartRun() {
        StepSeconds(2.0);
        EXPECT_TRUE(cannon->allowInput);
        game->LevelStartRun();
    }
    // Gives the current platform a lot of `type` and a queue that has settled in its slots.
    void UseParking(Parking::ParkingType type) {
        ParkingAt(Brivo::LevelManager::currentLevelChunkID)->InitParking(type);
    }

    void Press() { e.input().PointerDown({540, 200}); }
    void Release() { e.input().PointerUp({540, 200}); }
    void Tap() {
        Press();
        Step();
        Release();
    }

    Brivo::Platform* PlatformAt(int chunk) const { return cannon->PlatformAt(chunk); }
    Parking* ParkingAt(int chunk) const {
        Brivo::Platform* p = PlatformAt(chunk);
        return p ? p->parking : nullptr;
    }
    int Count(bool (*pred)(const Brivo::Car&)) const {
        int n = 0;
        for (const Brivo::Car* car : cannon->carsBufor)
            n += pred(*car) ? 1 : 0;
        return n;
    }
    static bool Parked(const Brivo::Car& c) { return c.waitForExit; }
    static bool Leaving(const Brivo::Car& c) {
        return c.enabled() && (c.state == Brivo::Car::State::lerpRotationToExit ||
                               c.state == Brivo::Car::State::exitForwardToExitPoint ||
                               c.state == Brivo::Car::State::lerpToTransformCorutine);
    }

    engine::Store store;
    engine::Engine e;
    Brivo::GameManager* game = nullptr;
    Brivo::BoardManager* boards = nullptr;
    Brivo::CarsCannon* cannon = nullptr;
    Brivo::LevelManager* levels = nullptr;
};

}  // namespace cars::test
