// The collision world: boxes and capsules placed by their owners' transforms (everything is kinematic),
// stepped once a frame to find the pairs that started to overlap. It knows nothing of game objects; colliders
// keep a body id and a user value that comes back with every pair. Bullet does the broad and narrow phase
// behind a pimpl.
//
// Overlap is real shape overlap, not bounding-box overlap: a pair overlaps when the narrow phase finds a
// contact with a separation of at most kTouchTolerance, so shapes that exactly touch count as overlapping
// whatever the rounding. Sizes scale with the absolute lossy scale of the owner: a box by each axis, a
// capsule's height by its own axis and its radius by the larger of the other two; a capsule shorter than its
// diameter is a sphere.
//
// Bad input never crashes: an unknown id is logged and ignored (queries answer false), a shape or transform
// with a non-finite value or a capsule axis outside 0..2 is logged and not applied, negative sizes count by
// their magnitude and a zero rotation is read as none. After warm-up a Step without adds or removes allocates
// nothing.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <span>

namespace engine {

struct ShapeDesc {
    enum class Kind { Box, Capsule };
    Kind kind = Kind::Box;
    // Offset of the shape in the body's local frame (scaled and rotated with the body).
    Vector3 center{};
    // Box: full size along each local axis.
    Vector3 size{1, 1, 1};
    // Capsule: radius, total height including both caps, and the axis it lies along (0 = x, 1 = y, 2 = z).
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;

    static ShapeDesc Box(Vector3 size, Vector3 center = {}) {
        return {Kind::Box, center, size, 0.5f, 2.0f, 1};
    }
    static ShapeDesc Capsule(float radius, float height, int axis = 1, Vector3 center = {}) {
        return {Kind::Capsule, center, {1, 1, 1}, radius, height, axis};
    }
};

class PhysicsWorld {
  public:
    // Small non-negative ints; the lowest free id is reused after Remove.
    using BodyId = int;
    static constexpr BodyId kNoBody = -1;
    static constexpr float kTouchTolerance = 1e-4f;
    static constexpr int kLayerCount = 32;

    struct Pair {
        BodyId a, b;  // a < b
        std::uintptr_t userA, userB;
        bool anyTrigger;
    };

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A new body is enabled and sits at the origin, unrotated, with scale one.
    // A body added disabled takes part in nothing until SetEnabled(true), so that many bodies can be added
    // before they are placed without pairing at the origin.
    BodyId Add(const ShapeDesc& shape, bool isTrigger, std::uintptr_t userData, bool enabled = true);
    // The body's pairs are forgotten at once, so an id reused later starts with no overlaps.
    void Remove(BodyId id);
    // Allocates nothing while the kind stays the same.
    void SetShape(BodyId id, const ShapeDesc& shape);
    void SetTrigger(BodyId id, bool isTrigger);
    // A disabled body takes part in nothing; enabled again, its overlaps enter anew at the next Step.
    void SetEnabled(BodyId id, bool enabled);
    // Bodies that share a non-zero group never pair with each other (0, the default, pairs with everyone).
    void SetGroup(BodyId id, int group);
    // Every body is on one of kLayerCount layers (0 by default); two bodies pair only if their layers
    // collide, which all do until SetLayerCollision says otherwise. Pairs that a change rules out end at
    // once, without an exit; pairs it allows again enter anew at the next Step. A layer outside
    // 0..kLayerCount-1 is logged and ignored.
    void SetLayer(BodyId id, int layer);
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    void SetTransform(BodyId id, Vector3 position, Quaternion rotation, Vector3 lossyScale);

    // Leaves a moving body where it was last placed while that changes nothing, for an owner that can tell
    // cheaply how far a body has moved but not exactly where it is: every point of its shape now lies within
    // `spread` of where it was at its last placement moved by `shift` (so its shape lies within the bounds
    // of that placement shifted by `shift` and grown by `spread` on every side). True when those bounds lie
    // inside the box the broadphase holds for the body, so that no pair can have come or gone; the body must
    // then be placed (SetTransform) before Step if UpdatePairs names it. False: place it now.
    bool Defer(BodyId id, Vector3 shift, float spread);
    // Brings the broadphase up to date with what was placed since the last Step and names the deferred
    // bodies that are in a pair (but for a pair found apart that they cannot have come near since, and a
    // pair of boxes found touching that they cannot have moved out of since): they must be placed before
    // Step. Called again after placing them, it names those that their placement brought into a pair, if
    // any: a call after the first since a Step looks only at the pairs of bodies changed since the call
    // before (placed, deferred, reshaped, switched or regrouped).
    std::span<const BodyId> UpdatePairs();
    // Names what UpdatePairs names, in the same order, looking at every pair: the reference its shortcut
    // is checked against.
    std::span<const BodyId> UpdateEveryPair();
    // For an owner that leaves deferred bodies alone over several steps, sure that they stay inside their
    // rooms: when UpdatePairs meets one in a pair that Defer did not see since the last Step, it asks
    // `renew` (with `owner`) to call Defer for it again, as the owner would have, and names it when that
    // answers false.
    using DeferralRenewal = bool (*)(void* owner, BodyId id);
    void SetDeferralRenewal(DeferralRenewal renew, void* owner);
    // How far every point of a deferred body may move on along each axis from where Defer last bounded it
    // and still lie inside its room, less an allowance for rounding; 0 for a body that is not deferred.
    Vector3 DeferredRoom(BodyId id) const;
    std::uintptr_t UserData(BodyId id) const;

    // Finds the pairs that overlap now and did not at the previous Step (or were not both enabled then), in
    // ascending order of (a, b). The span is valid until the next Step. A pair that separates can enter
    // again.
    std::span<const Pair> Step();
    // As of the last Step; false for unknown ids.
    bool Overlapping(BodyId a, BodyId b) const;
    int BodyCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
