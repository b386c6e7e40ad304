/*
 * Places a level piece in the world, at the end marker of the piece before it or at a fixed start
 * pose when there is no such marker, then activates it.
 */
#include "level/ScenePrefab.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

engine::Transform* ScenePrefab::Trans() {
    if (!trans_)
        trans_ = transform();
    return trans_;
}

void ScenePrefab::Init(ScenePrefab* prevPrefab) {
    if (!prevPrefab || !prevPrefab->endTrans) {
        Trans()->SetPositionAndRotation({0.0f, -63.0f, 80.0f}, engine::Quaternion::Euler(0.0f, 134.0f, 0.0f));
    } else {
        Trans()->SetPositionAndRotation(prevPrefab->endTrans->position(), prevPrefab->endTrans->rotation());
    }
    gameObject()->SetActive(true);
}
