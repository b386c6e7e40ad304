#include "platform/core/Transform.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

namespace {
std::uint64_t localStamps = 0;

bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IsIdentity(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    constexpr Vector3 kZero{0, 0, 0}, kOne{1, 1, 1};
    constexpr Quaternion kIdentity{0, 0, 0, 1};
    return SameBits(position, kZero) && std::memcmp(&rotation, &kIdentity, sizeof rotation) == 0 &&
           SameBits(scale, kOne);
}

// Whether `count` values starting at `values` are all finite: an exponent of all ones carries into the
// sign bit when one more is added to it, and no smaller exponent does.
bool AllFinite(const float* values, std::size_t count) {
    std::uint32_t carried = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, values + i, sizeof bits);
        carried |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carried & 0x80000000u) == 0;
}

// Whether the matrix of the local values and the local turn are finite and the turn has no -0 part.
bool Plain(const Matrix4x4& local, const Quaternion& turn) {
    const float parts[4] = {turn.x, turn.y, turn.z, turn.w};
    for (const float v : parts)
        if (std::bit_cast<std::uint32_t>(v) == 0x80000000u)
            return false;
    return AllFinite(local.m, 16) && AllFinite(parts, 4);
}

// Whether undoing an untouched placement (no offset, no turn, unit scale) gives back `p` bit for bit: taking
// away a zero offset and dividing by one keep every value, and turning by the inverse of the identity adds
// only zeros (products of the turn's zero axis) to each coordinate, which keeps every finite value but -0.
bool UndoneExactly(Vector3 p) {
    for (const float v : {p.x, p.y, p.z}) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        if ((bits & 0x7f800000u) == 0x7f800000u || bits == 0x80000000u)
            return false;
    }
    return true;
}
}  // namespace

void Transform::Invalidate() {
    localStamp_ = ++localStamps;
    localKnown_ = false;
    if (chainWatched_) [[unlikely]]
        TellChainChanged();
    InvalidateWorld();
}

void Transform::TellChainChanged() const {
    if (Engine* engine = Engine::Current())
        engine->OnChainChanged(this);
}

void Transform::InvalidateWorld() {
    if (!worldValid_)
        return;
    worldValid_ = false;
    if (!gameObject_->colliders_.empty())
        if (Engine* engine = Engine::Current())
            engine->TouchMovedColliders(gameObject_);
    for (Transform* child : children_)
        child->InvalidateWorld();
}

void Transform::KnowLocal() const {
    if (localKnown_)
        return;
    local_ = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    identityLocal_ = IsIdentity(localPosition_, localRotation_, localScale_);
    localKnown_ = true;
}

// The world matrix is the product of the local placements level by level, which stays right under a
// non-uniformly scaled ancestor with a turned object in between. Under a parent placed at the identity, bit
// for bit, the products come out as the local values: each entry of the matrix product adds one local entry
// to zeros (0 times a finite value), which keeps it but turns -0 into +0, and each part of the turn's product
// adds or takes away such zeros from one part of the local turn, which keeps it unless it is -0. Scaling by
// ones keeps every value.
void Transform::WorkOutWorld() const {
    KnowLocal();
    if (parent_) {
        parent_->UpdateWorld();
        if (parent_->worldIdentity_ && Plain(local_, localRotation_)) {
            for (int i = 0; i < 16; ++i)
                world_.m[i] = local_.m[i] + 0.0f;
            worldRotation_ = localRotation_;
            worldScale_ = localScale_;
            worldIdentity_ = identityLocal_;
        } else {
            world_ = parent_->world_ * local_;
            worldRotation_ = parent_->worldRotation_ * localRotation_;
            worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
            worldIdentity_ = false;
        }
    } else {
        world_ = local_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldIdentity_ = identityLocal_;
    }
    worldValid_ = true;
    static std::uint64_t versions = 0;
    worldVersion_ = ++versions;
}

Vector3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    UpdateWorld();
    return world_.MultiplyPoint(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    // Containers (the scene's roots, the car cannon) keep the identity placement.
    KnowLocal();
    if (identityLocal_ && UndoneExactly(p))
        return p;
    p = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    Vector3 s = localScale_;
    return {s.x != 0 ? p.x / s.x : 0.0f, s.y != 0 ? p.y / s.y : 0.0f, s.z != 0 ? p.z / s.z : 0.0f};
}

// The inverse walks the whole parent chain. A parent whose world placement is still the one of the last call
// (world versions are never reused, and a valid placement means no ancestor changed since) gives the same
// local position for the same world position, so it is reused: a train is put back on its pivot every frame.
void Transform::SetPosition(Vector3 world) {
    if (!parent_) {
        localPosition_ = world;
    } else if (parent_->worldValid_ && parent_->worldVersion_ == placedUnder_ &&
               SameBits(world, placedWorld_)) {
        localPosition_ = placedLocal_;
    } else {
        localPosition_ = parent_->InverseTransformPoint(world);
        placedUnder_ = parent_->worldValid_ ? parent_->worldVersion_ : 0;
        placedWorld_ = world;
        placedLocal_ = localPosition_;
    }
    Invalidate();
}

void Transform::SetRotation(Quaternion world) {
    world = Quaternion::Normalize(world);
    localRotation_ =
        parent_ ? Quaternion::Normalize(Quaternion::Inverse(parent_->rotation()) * world) : world;
    Invalidate();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::Translate(Vector3 delta, bool self) {
    SetPosition(position() + (self ? rotation() * delta : delta));
}

void Transform::Rotate(Vector3 eulers, bool self) {
    Quaternion q = Quaternion::Euler(eulers);
    if (self) {
        localRotation_ = Quaternion::Normalize(localRotation_ * q);
        Invalidate();
    } else
        SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 dir = worldTarget - position();
    if (dir.sqrMagnitude() > 0.0f)
        SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this)))
        return;
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    if (parent_)
        std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    Invalidate();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        Invalidate();
    }
    if (Engine* engine = Engine::Current())
        engine->OnParentChanged(gameObject_);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_)
        return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->gameObject()->name() == part) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other)
            return true;
    return false;
}

}  // namespace engine
