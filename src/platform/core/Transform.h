// Placement of a game object: local position, rotation and scale relative to the parent, world values derived
// on demand, and the ordered list of children. Owned by its GameObject; never created on its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Invalidate();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = Quaternion::Normalize(q);
        Invalidate();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Invalidate();
    }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        Invalidate();
    }

    // The world values are read inline: most reads find them cached.
    Vector3 position() const {
        UpdateWorld();
        return {world_(0, 3), world_(1, 3), world_(2, 3)};
    }
    Quaternion rotation() const {
        UpdateWorld();
        return worldRotation_;
    }
    // Product of the local scales up the hierarchy (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Matrix4x4 localToWorldMatrix() const { return worldMatrix(); }
    // The same, without a copy; valid until this transform or one up its chain changes.
    const Matrix4x4& worldMatrix() const {
        UpdateWorld();
        return world_;
    }
    // Changes whenever the world placement is worked out anew, so a caller can tell that nothing moved.
    std::uint64_t worldVersion() const {
        UpdateWorld();
        return worldVersion_;
    }
    // Grows whenever a local value (or the parent) of this transform changes; its ancestors' changes do not
    // count. Comparing it along a chain tells whether the chain's shape held.
    std::uint64_t localStamp() const { return localStamp_; }

    // Moves by `delta` along the world axes, or along the object's own axes when `self` is true.
    void Translate(Vector3 delta, bool self = true);
    // Turns by Euler angles about the object's own axes (self) or the world axes.
    void Rotate(Vector3 eulers, bool self = true);
    void RotateAround(Vector3 point, Vector3 axis, float degrees);
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

    Transform* parent() const { return parent_; }
    // Keeps the world placement when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Direct child by name, or a path "a/b/c" of names; null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;

  private:
    friend class GameObject;
    friend class Engine;
    // World values are cached until a local value of this transform or of an ancestor changes. A valid cache
    // implies valid caches all the way up, so an invalid transform has only invalid descendants. Invalidate
    // follows a change of a local value; InvalidateWorld, one up the chain.
    void Invalidate();
    void InvalidateWorld();
    [[gnu::noinline]] void TellChainChanged() const;
    void UpdateWorld() const {
        if (!worldValid_)
            WorkOutWorld();
    }
    void WorkOutWorld() const;

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    // The matrix of the local values alone, kept while they hold: an object carried by a moving parent
    // (a train's pieces) needs only the product with the parent's new matrix.
    mutable Matrix4x4 local_;
    mutable bool localKnown_ = false;
    // Whether the local values are the identity placement bit for bit, known with local_.
    mutable bool identityLocal_ = false;
    void KnowLocal() const;
    // The local position the last SetPosition worked out from a world position under the parent's world
    // placement of that version: a parent chain that held gives the same answer for the same position.
    Vector3 placedWorld_{};
    Vector3 placedLocal_{};
    std::uint64_t placedUnder_ = 0;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_{1, 1, 1};
    mutable bool worldValid_ = false;
    // The world values are the identity placement bit for bit (a scene's root containers).
    mutable bool worldIdentity_ = false;
    mutable std::uint64_t worldVersion_ = 0;
    std::uint64_t localStamp_ = 0;
    // Between a parked collider and its rigid body (see Engine::ParkCollider): a local change tells the
    // engine, which would not hear of it through the world placements below when none was worked out.
    bool chainWatched_ = false;
};

}  // namespace engine
