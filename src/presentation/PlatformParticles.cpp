/*
 * Collects the direct children as fireworks and switches them off, then on request plays one sound
 * and starts a routine that lights them at random. The active state of each child is the only
 * record of what is lit, so the routine needs no list of its own.
 */
#include "presentation/PlatformParticles.h"

#include <algorithm>

#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "presentation/FallingBallSfxManager.h"

namespace Brivo {

void PlatformParticles::Awake() {
    particlesObjs.clear();
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* firework = t->GetChild(i)->gameObject();
        particlesObjs.push_back(firework);
        firework->SetActive(false);
    }
}

void PlatformParticles::ShowParticles() {
    const int c = LevelManager::currentLevelChunkID;
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance()) {
        // Chunks 0 and 2 get fireworks1 at volume 0.8, while chunk 1 and those from 3 up get
        // fireworks2.
        if (c > 2)
            sfx->PlaySound(FallingBallSfxManager::ClipType::fireworks2);
        else if (c % 2 == 0)
            sfx->PlaySound(FallingBallSfxManager::ClipType::fireworks1, kFirstClipVolume, 1);
        else
            sfx->PlaySound(FallingBallSfxManager::ClipType::fireworks2);
    }
    StartRoutine("ShowParticlesCor", ShowParticlesCor());
}

engine::Routine PlatformParticles::ShowParticlesCor() {
    const int n = static_cast<int>(particlesObjs.size());
    for (int shown = 0; shown < n; ++shown) {
        // Draws until an unlit firework comes up. A firework lit before the call would make that search
        // endless once the others are lit, so the routine stops when none is left.
        const bool anyUnlit =
            std::any_of(particlesObjs.begin(), particlesObjs.end(),
                        [](const engine::GameObject* go) { return go && !go->activeSelf(); });
        // Also ends the routine early when some were lit beforehand: with two of five lit, the
        // fourth pass stops here.
        if (!anyUnlit)
            co_return;
        engine::GameObject* firework = nullptr;
        do {
            // Lit picks are drawn again, so the last of four fireworks takes four draws on
            // average, all within one frame.
            firework = particlesObjs[static_cast<std::size_t>(engine::Random::Range(0, n))];
        } while (!firework || firework->activeSelf());
        firework->SetActive(true);
        co_await engine::WaitForSecondsRealtime(kInterval);
    }
}

}  // namespace Brivo
