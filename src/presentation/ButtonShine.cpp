/*
 * Splits the sweep in two: ShineCor() only advances factor, and Update() turns it into a position.
 */
#include "presentation/ButtonShine.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Brivo {

void ButtonShine::Awake() {
    trans = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
}

void ButtonShine::OnEnable() {
    // The routine waits before its first sweep, so the shine rests at pos0 for the first interval.
    factor = 0;
    RestartRoutine("ShineCor", ShineCor());
}

void ButtonShine::OnDisable() {
    StopRoutine("ShineCor");
    factor = 1;
}

void ButtonShine::Update() {
    if (trans)
        trans->SetLocalPosition(engine::Vector3::Lerp(pos0, pos1, factor));
}

engine::Routine ButtonShine::ShineCor() {
    for (;;) {
        co_await engine::WaitForSeconds(interval);
        factor = 0;
        while (factor < 1) {
            // At speed 1.75 a sweep takes 1 / 1.75, about 0.57 seconds.
            factor += speed * engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
    }
}

}  // namespace Brivo
