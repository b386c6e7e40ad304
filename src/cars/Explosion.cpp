/*
 * Collects an effect's particle systems once and replays them at each new place.
 */
#include "cars/Explosion.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

void Explosion::Init() {
    trans_ = transform();
    particleSystems_.clear();
    gameObject()->GetComponentsInChildren(particleSystems_, true);
}

void Explosion::Show(engine::Vector3 pos) {
    // Covers an effect shown before its Init; trans_ then stays set, so the collecting is not
    // repeated.
    if (!trans_)
        Init();
    trans_->SetPosition(pos - engine::Vector3{0, 1, 0});
    for (engine::ParticleSystem* system : particleSystems_) {
        system->Clear();
        system->Play();
    }
    gameObject()->SetActive(true);
}
