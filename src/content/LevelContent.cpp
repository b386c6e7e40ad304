/*
 * Supplies the level's prefabs and scene body, and the object that manages explosions. Prefabs are
 * registered as builder functions under a name, and other code gets them by that name through
 * Resources. RegisterLevelContent therefore has to run before CreateExplosionManager, which loads
 * the explosion by name.
 */
#include "content/LevelContent.h"

#include "cars/Explosion.h"
#include "cars/ExplosionManager.h"
#include "content/PlatformPiece.h"
#include "level/ScenePrefabsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

namespace content {

using namespace engine;

namespace {

ParticleSystem* AddBurst(GameObject* go, int count, Color colour, Color alt, float speedMin, float speedMax,
                         float size, float lifetime) {
    auto* ps = go->AddComponent<ParticleSystem>(count);
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = lifetime;
    ps->rateOverTime = 0;
    ps->bursts = {{0, count}};
    ps->startLifetimeMin = lifetime * 0.6f;
    ps->startLifetimeMax = lifetime;
    ps->startSpeedMin = speedMin;
    ps->startSpeedMax = speedMax;
    ps->startSizeMin = size * 0.6f;
    ps->startSizeMax = size;
    ps->startColor = colour;
    ps->startColorAlt = alt;
    ps->sizeOverLifetimeEnd = 1.8f;
    ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->shapeRadius = 0.8f;
    return ps;
}

// A flash, a fireball, sparks and a slower cloud of smoke, placed one unit above the point Explosion::Show is
// given.
GameObject* BuildExplosion(Transform* parent) {
    GameObject* root = GameObject::Create("Explosion", parent);
    root->AddComponent<Explosion>();
    // Drawn in the order made: the smoke behind, the fire over it, the sparks and the flash on top.
    GameObject* smoke = GameObject::Create("Smoke", root->transform());
    smoke->transform()->SetLocalPosition({0, 1.5f, 0});
    // Negative gravity lets the smoke drift upwards, and its 1.6 seconds outlast the other three
    // parts.
    AddBurst(smoke, 24, Color(0.35f, 0.35f, 0.38f, 0.8f), Color(0.55f, 0.55f, 0.58f, 0.6f), 1.5f, 3.5f, 3.0f,
             1.6f)
        ->gravityModifier = -0.15f;
    GameObject* fire = GameObject::Create("Fire", root->transform());
    fire->transform()->SetLocalPosition({0, 1, 0});
    AddBurst(fire, 40, Color::Hex(0xFFB347), Color::Hex(0xFF5E3A), 4, 9, 2.2f, 0.6f);
    GameObject* sparks = GameObject::Create("Sparks", root->transform());
    sparks->transform()->SetLocalPosition({0, 1, 0});
    ParticleSystem* spark =
        AddBurst(sparks, 30, Color::Hex(0xFFF3B0), Color::Hex(0xFFD23F), 10, 18, 0.35f, 0.7f);
    spark->gravityModifier = 1.2f;
    // Sparks streak and add their light; a white flash marks the instant of the blast.
    spark->additive = true;
    // Applied to the sparks alone, the fastest and smallest particles here.
    spark->stretch = 0.04f;
    GameObject* flash = GameObject::Create("Flash", root->transform());
    flash->transform()->SetLocalPosition({0, 1.5f, 0});
    // One particle with zero speed, so the flash stays in place and is gone within 0.2 seconds.
    ParticleSystem* light =
        AddBurst(flash, 1, Color(1, 0.95f, 0.8f, 0.9f), Color(1, 0.9f, 0.7f, 0.9f), 0, 0, 7, 0.2f);
    light->additive = true;
    // Replaces the growth of 1.8 set by AddBurst, since the flash already starts large.
    light->sizeOverLifetimeEnd = 1.3f;
    return root;
}

}  // namespace

void RegisterLevelContent() {
    Resources::Register(kPlatformPiecePrefab, BuildPlatformPiece);
    Resources::Register(kExplosionPrefab, BuildExplosion);
}

void BuildLevelsScene(Scene&) {
    GameObject::Create("ScenePrefabsManager")->AddComponent<ScenePrefabsManager>();
}

GameObject* CreateExplosionManager(Transform* parent) {
    GameObject* managerObject = GameObject::Create("ExplosionManager", parent);
    auto* manager = managerObject->AddComponent<ExplosionManager>();
    // The template is an instance of its own, parented to the manager object.
    manager->firstExplosion = Instantiate(Resources::Load(kExplosionPrefab), managerObject->transform());
    return managerObject;
}

}  // namespace content
