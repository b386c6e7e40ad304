#include "presentation/LevelWinParticles.h"

#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Singleton.h"
#include "platform/render/ParticleSystem.h"

namespace Brivo {

LevelWinParticles* LevelWinParticles::Instance() {
    return engine::Singleton<LevelWinParticles>::Get("LevelWinParticles");
}

void LevelWinParticles::Start() {
    particles.clear();
    gameObject()->GetComponentsInChildren(particles, true);
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &LevelWinParticles::HandleLevelLoadIsDone);
}

void LevelWinParticles::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &LevelWinParticles::HandleLevelLoadIsDone);
}

void LevelWinParticles::HandleLevelLoadIsDone() {
    allowShow = true;
}

void LevelWinParticles::Show() {
    if (!allowShow)
        return;
    allowShow = false;
    for (engine::ParticleSystem* system : particles)
        if (system)
            system->Play();
}

}  // namespace Brivo
