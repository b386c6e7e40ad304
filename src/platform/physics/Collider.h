// Collision volumes. Every collider is kinematic: it follows its object's transform. Each physics step
// delivers, to the behaviours of both objects (and of the objects carrying a Rigidbody above them),
// OnCollisionEnter when neither volume is a trigger and OnTriggerEnter when one is. As in the engine the game
// was designed on, these reach disabled behaviours too; inactive objects and disabled colliders take part in
// nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

struct ShapeDesc;
class Rigidbody;

class Collider : public Component {
  public:
    ~Collider() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 c);
    // The Rigidbody on this object or the nearest ancestor, or null.
    Rigidbody* attachedRigidbody() const;
    // Whether this collider and `other` overlapped at the last physics step: the state that an enter began
    // and that lasts until they separate. False when either took no part in that step.
    bool IsTouching(const Collider& other) const;

    int bodyId() const { return bodyId_; }
    // Whether the physics world must take a new shape before the next step.
    bool shapeDirty() const { return shapeDirty_; }
    void ClearShapeDirty() { shapeDirty_ = false; }
    virtual ShapeDesc shape() const = 0;

  protected:
    Collider() = default;
    void MarkShapeDirty();

  private:
    friend class Engine;
    void OnAttached() override;

    bool enabled_ = true;
    bool isTrigger_ = false;
    bool shapeDirty_ = false;
    bool groupResolved_ = false;  // whether the physics world knows which rigid body this collider belongs to
    bool physicsEnabled_ = false;      // as the physics world last took it
    int layer_ = 0;                    // as the physics world last took it
    std::uint64_t placedVersion_ = 0;  // the transform's world version the physics world last took
    Vector3 center_{};
    int bodyId_ = -1;
    std::size_t registryIndex_ = 0;  // its place in the engine's list of colliders
    bool touched_ = false;           // in the engine's list of colliders to look at in the next step

    // A collider of a rigid body that only the body moves may be left where it was last placed while it is
    // far from everything (see Engine::DeferPlacement). What that needs, as of its last placement: the
    // body's transform and world matrix, the newest local change between the two, and the shape's centre and
    // reach in the body's units.
    const Transform* body_ = nullptr;
    bool deferrable_ = false;
    bool deferred_ = false;  // the physics world holds an earlier placement
    std::uint64_t chainStamp_ = 0;
    Matrix4x4 bodyMatrix_{};
    std::uint64_t bodyVersion_ = 0;  // the body's world version of bodyMatrix_
    Vector3 bodyCentre_{};
    float bodyCentreLength_ = 0;
    float bodyReach_ = 0;
    // A deferred collider is parked with its body (see Engine::ParkCollider) instead of being looked at
    // every step: the body, its place among the body's parked colliders, and how far the body may travel
    // along each axis before it is looked at again.
    Rigidbody* rigidbody_ = nullptr;  // as resolved with body_; cleared when the Rigidbody goes
    Rigidbody* parkedIn_ = nullptr;
    std::size_t parkIndex_ = 0;
    std::array<double, 3> parkDeadline_{};
};

class BoxCollider final : public Collider {
  public:
    Vector3 size() const { return size_; }
    void SetSize(Vector3 s);
    ShapeDesc shape() const override;

  private:
    Vector3 size_{1, 1, 1};
};

class CapsuleCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    // 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
    ShapeDesc shape() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Marks the object whose children's colliders form one body; it hears their contacts too.
class Rigidbody final : public Component {
  public:
    Rigidbody() { parked_.reserve(kParkRoom); }
    ~Rigidbody() override;
    bool isKinematic = true;

  private:
    friend class Engine;
    // The colliders of this body that the engine leaves alone while the body's travel along each axis since
    // they were parked (a sure bound on how far any point of them moved along it, summed step by step) stays
    // below their room on that axis; the travel so far, the least deadline among them, the largest distance
    // of a parked one's centre from the body's and the largest reach of one from its centre (in the body's
    // units), and the body's world placement the travel was summed up to.
    // Room made at the start, so that parking allocates nothing: a train holder has a few dozen colliders
    // on at a time, and those beyond the room are looked at every step instead.
    static constexpr std::size_t kParkRoom = 256;
    std::vector<Collider*> parked_;
    std::array<double, 3> travelled_{};
    std::array<double, 3> nextDeadline_{};
    std::array<double, 3> lastTravel_{};  // in the last step that the body moved in
    float parkedCentre_ = 0;
    float parkedReach_ = 0;
    Matrix4x4 seenMatrix_{};
    std::uint64_t seenVersion_ = 0;
    bool listed_ = false;  // in the engine's list of bodies with parked colliders
};

// What OnCollisionEnter receives: the other collider and the object that carries its body.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
};

}  // namespace engine
