/*
 * Moves a factor back and forth between 0 and 1 and blends the scale between two cached ends. Init
 * has to run before either end is used, so each entry point except Update checks for it.
 */
#include "presentation/ScaleAnim.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Brivo {

void ScaleAnim::Awake() {
    if (!initialized)
        Init();
}

void ScaleAnim::Init() {
    initialized = true;
    trans = transform();
    // Read once only, since reading it again in mid-pulse would take a shrunken scale as the full
    // one.
    s1 = trans->localScale();
    s0 = s1 * minScale;
}

void ScaleAnim::Enable() {
    if (!initialized)
        Init();
    factor = 0;
    targetFactor = 0;
    SetEnabled(true);
}

void ScaleAnim::Disable() {
    if (!initialized)
        Init();
    SetEnabled(false);
    trans->SetLocalScale(s1);
}

void ScaleAnim::Update() {
    if (factor == targetFactor)
        targetFactor = targetFactor == 1 ? 0.0f : 1.0f;
    factor = engine::Mathf::MoveTowards(factor, targetFactor, engine::Time::unscaledDeltaTime() * speed);
    trans->SetLocalScale(engine::Vector3::Lerp(s0, s1, factor));
}

}  // namespace Brivo
