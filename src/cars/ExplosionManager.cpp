/*
 * Builds a fixed set of explosion effects from one template and hands them out in a circle. Start
 * must run before the first request, as GetExplosion gives null while the pool is empty and
 * ShowExplosion then only plays the sound.
 */
#include "cars/ExplosionManager.h"

#include "cars/Explosion.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "presentation/FallingBallSfxManager.h"

ExplosionManager* ExplosionManager::Instance() {
    return engine::Singleton<ExplosionManager>::Get("ExplosionManager");
}

void ExplosionManager::Start() {
    explosionsBufor.assign(static_cast<std::size_t>(buforLength > 0 ? buforLength : 0), nullptr);
    if (!firstExplosion) {
        engine::Log::Error("[Zelmo] ExplosionManager: no explosion template");
        explosionsBufor.clear();
        return;
    }
    firstExplosion->SetActive(false);
    for (std::size_t i = 0; i < explosionsBufor.size(); ++i) {
        engine::GameObject* effect = firstExplosion;
        if (i > 0) {
            effect = engine::Instantiate(firstExplosion, transform());
            if (!effect)
                break;
            effect->SetActive(false);
        }
        explosionsBufor[i] = effect->GetComponent<Explosion>();
    }
    // Copies that failed or lack an Explosion left null entries; with those gone, GetExplosion can
    // return an element without testing it.
    std::erase(explosionsBufor, nullptr);
    for (Explosion* explosion : explosionsBufor)
        explosion->Init();
}

Explosion* ExplosionManager::GetExplosion() {
    if (explosionsBufor.empty())
        return nullptr;
    // Wraps just before use: a pool of 30 gives elements 0 to 29, then 0 again.
    if (buforIndex >= static_cast<int>(explosionsBufor.size()))
        buforIndex = 0;
    return explosionsBufor[static_cast<std::size_t>(buforIndex++)];
}

void ExplosionManager::ShowExplosion(engine::Vector3 pos, float soundVolume) {
    if (soundVolume > 0) {
        if (Brivo::FallingBallSfxManager* sfx = Brivo::FallingBallSfxManager::Instance())
            sfx->PlaySound(Brivo::FallingBallSfxManager::ClipType::explosion, soundVolume, 1.0f);
    }
    if (Explosion* explosion = GetExplosion())
        explosion->Show(pos);
}
