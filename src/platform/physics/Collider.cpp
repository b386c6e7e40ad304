/*
 * Stores collider settings and tells the current engine when they change. A collider registers
 * when attached, is touched on each real change and unregisters when destroyed; setting an equal
 * value does nothing. Changes other than enabling also mark the shape dirty.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void Collider::OnAttached() {
    if (Engine* engine = Engine::Current())
        engine->RegisterCollider(this);
}

Collider::~Collider() {
    if (Engine* engine = Engine::Current())
        engine->UnregisterCollider(this);
}

void Collider::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (Engine* engine = Engine::Current())
        engine->TouchCollider(this);
}

void Collider::MarkShapeDirty() {
    // Set even without a current engine, so the change is remembered until ClearShapeDirty().
    shapeDirty_ = true;
    if (Engine* engine = Engine::Current())
        engine->TouchCollider(this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger)
        return;
    isTrigger_ = trigger;
    MarkShapeDirty();
}

void Collider::SetCenter(Vector3 c) {
    if (center_ == c)
        return;
    center_ = c;
    MarkShapeDirty();
}

Rigidbody::~Rigidbody() {
    // Colliders keep plain pointers to their body, so the engine must hear of its end.
    if (Engine* engine = Engine::Current())
        engine->ForgetRigidbody(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject()->GetComponentInParent<Rigidbody>();
}

bool Collider::IsTouching(const Collider& other) const {
    Engine* engine = Engine::Current();
    // Uses the state the physics world last took, not enabled_, so a collider disabled since the
    // last step still answers for that step.
    return engine && physicsEnabled_ && other.physicsEnabled_ &&
           engine->physics().Overlapping(bodyId_, other.bodyId_);
}

void BoxCollider::SetSize(Vector3 s) {
    if (size_ == s)
        return;
    size_ = s;
    MarkShapeDirty();
}

ShapeDesc BoxCollider::shape() const {
    return ShapeDesc::Box(size_, center());
}

void CapsuleCollider::SetRadius(float r) {
    if (radius_ == r)
        return;
    radius_ = r;
    MarkShapeDirty();
}

void CapsuleCollider::SetHeight(float h) {
    if (height_ == h)
        return;
    height_ = h;
    MarkShapeDirty();
}

void CapsuleCollider::SetDirection(int axis) {
    // An axis such as -1 or 3 is ignored silently and the old direction stays.
    if (direction_ == axis || axis < 0 || axis > 2)
        return;
    direction_ = axis;
    MarkShapeDirty();
}

ShapeDesc CapsuleCollider::shape() const {
    return ShapeDesc::Capsule(radius_, height_, direction_, center());
}

}  // namespace engine
