/*
 * Runs two independent things from one Update: an arm turned toward a target rotation, and a light
 * governed by a time stamp. Open and Close only pick the target and the way of turning.
 * OnTriggerEnter turns the light red, stamps the time and lists the collider in inside_; Update
 * pushes that stamp forward while the list is not empty. Start has to run first, since it creates
 * the volume the list is checked against.
 */
#include "level/Szlaban.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/SpriteRenderer.h"

namespace Brivo {

namespace {
// In degrees. The opening ease covers a share of the remaining turn, so it nears its target
// without landing on it; within this angle the arm is left alone.
constexpr float kArrivedAngle = 0.1f;
}  // namespace

void Szlaban::Start() {
    isOpen = false;
    targetRotation_ = closedRotation_;
    EnableRed();
    volume_ = gameObject()->AddComponent<engine::BoxCollider>();
    volume_->SetCenter(kTriggerCenter);
    volume_->SetSize(kTriggerSize);
    volume_->SetTrigger(true);
    inside_.clear();
    inside_.reserve(kFollowedParts);
}

void Szlaban::ForgetPartsOutside() {
    for (std::size_t i = 0; i < inside_.size();) {
        const engine::Collider* part = inside_[i].get();
        const bool stays = part && volume_ && part->enabled() && part->gameObject()->activeInHierarchy() &&
                           volume_->IsTouching(*part);
        if (stays) {
            ++i;
            continue;
        }
        // Order does not matter in this list, so the last entry fills the gap. The index stays put
        // because the entry moved in has not been checked yet.
        inside_[i] = inside_.back();
        inside_.pop_back();
    }
}

void Szlaban::Update() {
    const float rt = engine::Time::unscaledDeltaTime();
    if (joint) {
        // The target rotations are local; the arm's world rotation is compared through its parent.
        const engine::Transform* parent = joint->parent();
        const engine::Quaternion worldTarget =
            parent ? parent->rotation() * targetRotation_ : targetRotation_;
        const engine::Quaternion arm = joint->rotation();
        // An arm at rest is compared with the same target frame after frame.
        const float angle = angleToTarget_.Get({arm, worldTarget},
                                               [&] { return engine::Quaternion::Angle(arm, worldTarget); });
        // At 60 frames a second an opening arm covers 14/60, about 23 percent, of the remaining
        // turn per frame and slows toward the end; a closing arm turns an even 3 degrees, half a
        // second for 90.
        if (angle > kArrivedAngle) {
            if (isOpen)
                joint->SetLocalRotation(
                    engine::Quaternion::Lerp(joint->localRotation(), targetRotation_, rt * openSpeed));
            else
                joint->SetLocalRotation(engine::Quaternion::RotateTowards(joint->localRotation(),
                                                                          targetRotation_, rt * closeSpeed));
        }
    }
    ForgetPartsOutside();
    const float now = engine::Time::unscaledTime();
    // Keeps the green time a full delay ahead of now, so the check below cannot pass while a part
    // is inside. The time is only moved later here, so a longer wait already set stands.
    if (!inside_.empty() && timeOfEnableGreen < now + backToGreenDelay)
        timeOfEnableGreen = now + backToGreenDelay;
    if (timeOfEnableGreen <= now)
        EnableGreen();
    if (debugInUpdate)
        engine::Log::Error("Szlaban ::: IsGreen = " + std::string(IsGreen() ? "True" : "False") +
                           ", timeOfEnableGreen = " + std::to_string(timeOfEnableGreen) +
                           ", realtimeSinceStartup = " + std::to_string(engine::Time::unscaledTime()) +
                           ", timeScale = " + std::to_string(engine::Time::timeScale()));
}

void Szlaban::OnTriggerEnter(engine::Collider& other) {
    if (debug)
        engine::Log::Error("Szlaban ::: OnTriggerEnter ::: " + other.gameObject()->name());
    const Train* train = other.gameObject()->GetComponentInParent<Train>();
    if (!train)
        return;
    EnableRed();
    // Uses the delay as it stood before this piece; the next line then stores the one for this
    // train's speed.
    timeOfEnableGreen = engine::Time::unscaledTime() + backToGreenDelay;
    backToGreenDelay = BackToGreenDelayFor(train->speed);
    const bool followed =
        std::any_of(inside_.begin(), inside_.end(),
                    [&](const engine::Ref<engine::Collider>& c) { return c.get() == &other; });
    if (!followed && inside_.size() < kFollowedParts)
        inside_.emplace_back(&other);
}

// The sign of the speed is ignored: 0 gives 0.75 s, 60 gives 0.45 s, 100 gives 0.25 s, and from
// 130 upward the minimum of 0.1 s holds.
float Szlaban::BackToGreenDelayFor(float speed) {
    const float delay = 0.75f - std::fabs(speed) * 0.005f;
    return delay < kMinBackToGreenDelay ? kMinBackToGreenDelay : delay;
}

void Szlaban::Open() {
    isOpen = true;
    targetRotation_ = openRotation_;
}

void Szlaban::Close() {
    isOpen = false;
    targetRotation_ = closedRotation_;
}

// The green light's own active flag is the state; no separate flag is kept that could drift from
// what is shown.
bool Szlaban::IsGreen() const {
    return glowGreen && glowGreen->gameObject()->activeSelf();
}

void Szlaban::Show(engine::SpriteRenderer* light, bool shown) {
    if (light)
        light->gameObject()->SetActive(shown);
}

void Szlaban::EnableRed() {
    if (!IsGreen())
        return;
    Show(glowRed, true);
    Show(glowRedCenter, true);
    Show(glowGreen, false);
    Show(glowGreenCenter, false);
}

void Szlaban::EnableGreen() {
    if (IsGreen())
        return;
    Show(glowRed, false);
    Show(glowRedCenter, false);
    Show(glowGreen, true);
    Show(glowGreenCenter, true);
}

}  // namespace Brivo
