/*
 * Moves a parking ground back and forth in real time and recolours it on the way. Init collects
 * the transform, material and colours and subscribes to the game's run event; Start switches the
 * component off, and the event switches it on so that Update takes effect.
 */
#include "level/MovingParking.h"

#include <vector>

#include "flow/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Brivo {

namespace {
constexpr float kColourSwitchFactor = 0.2f;
}  // namespace

void MovingParking::Init() {
    trans_ = transform();
    std::vector<engine::MeshRenderer*> renderers;
    gameObject()->GetComponentsInChildren(renderers, true);
    if (renderers.size() >= 2) {
        secondMaterial = renderers[1]->material();
        if (renderers[0]->sharedMaterial())
            c0 = renderers[0]->sharedMaterial()->color();
        if (secondMaterial)
            c1 = secondMaterial->color();
    }
    switchToC1 = true;
    initialized_ = true;
    if (GameManager* game = GameManager::Instance()) {
        game->OnGameRun.Add(this, &MovingParking::HandleGameRun);
        subscribed_ = true;
    }
}

void MovingParking::Start() {
    SetEnabled(false);
}

void MovingParking::OnDestroy() {
    if (!subscribed_)
        return;
    if (GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false))
        game->OnGameRun.Remove(this, &MovingParking::HandleGameRun);
}

void MovingParking::HandleGameRun() {
    SetEnabled(true);
}

void MovingParking::Update() {
    if (!trans_)
        return;
    // Both values start at 0, so the first update already aims for 1. MoveTowards stops exactly on
    // its target, which makes the equality test reliable; at speed 1 each way takes a second.
    if (factor == targetFactor)
        targetFactor = targetFactor == 0 ? 1.0f : 0.0f;
    factor = engine::Mathf::MoveTowards(factor, targetFactor, engine::Time::unscaledDeltaTime() * speed);
    trans_->SetLocalPosition(engine::Vector3::Lerp(pos0, pos1, factor));
    if (!secondMaterial)
        return;
    // switchToC1 names the colour that is due next, so the material is written once per crossing
    // of the threshold and not every frame.
    if (switchToC1 && factor > kColourSwitchFactor) {
        secondMaterial->SetColor(c1);
        switchToC1 = false;
    } else if (!switchToC1 && factor < kColourSwitchFactor) {
        secondMaterial->SetColor(c0);
        switchToC1 = true;
    }
}

}  // namespace Brivo
