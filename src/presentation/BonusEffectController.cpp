/*
 * Moves all children from the left end to the right end by one shared progress value, factor.
 * Start() records both ends and parks the children on the left, Show() sets factor to 0 and
 * enables the component, and Update() advances it until it passes 1 and switches itself off.
 */
#include "presentation/BonusEffectController.h"

#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Brivo {

BonusEffectController* BonusEffectController::Instance() {
    return engine::Singleton<BonusEffectController>::Get("BonusEffectController");
}

void BonusEffectController::Start() {
    childs.clear();
    posL.clear();
    posR.clear();
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->GetChild(i);
        const engine::Vector3 p = child->localPosition();
        childs.push_back(child);
        posR.push_back({kOffside, p.y, p.z});
        posL.push_back({-kOffside, p.y, p.z});
        child->SetLocalPosition(posL.back());
    }
    SetEnabled(false);
}

void BonusEffectController::Show() {
    factor = 0;
    SetEnabled(true);
}

void BonusEffectController::Update() {
    // Unscaled time, so the pieces also cross while the game clock is slowed or stopped.
    factor += engine::Time::unscaledDeltaTime() * speed;
    for (std::size_t i = 0; i < childs.size(); ++i) {
        const float weight = i < anims.size() && anims[i] ? anims[i](factor) : factor;
        childs[i]->SetLocalPosition(engine::Vector3::Lerp(posL[i], posR[i], engine::Mathf::Clamp01(weight)));
    }
    // Tested after the move, so the last frame still places the pieces: a straight one at factor
    // 1.02 is clamped to 1 and lands exactly on its end.
    if (factor > 1)
        SetEnabled(false);
}

}  // namespace Brivo
