// What the player sees of a platform piece's railway: tracks of ballast, sleepers and two rails; trains of a
// locomotive and wagons; the barrier with its striped arm and its signal. PlatformPiece places the objects
// and their colliders; these functions only add meshes, materials and lights to them.
//
// Train pieces turn about their holder, so their looks sit out on the rail circle at (0, y, radius) of the
// piece, with +X along the rail the way a train with positive speed runs.
#pragma once

#include <memory>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace engine

namespace Brivo {
class Szlaban;
}

namespace content {

inline constexpr int kTrainTypes = 4;

// Ballast bed, sleepers and two rails of a full circle of `radius` (rails 1.5 apart, their tops at
// `railTop`), one mesh per radius with the colours in its vertices.
std::shared_ptr<const engine::Mesh> TrackMesh(float radius, float railTop);
const std::shared_ptr<engine::Material>& TrackMaterial();

struct TrainPieceLook {
    int type = 0;  // colours of train type 0..3
    float radius = 30;
    float railTop = 0.3f;
    engine::Vector3 size{5, 3.2f, 2.6f};  // of the solid piece: along the rail, up, across
    bool locomotive = false;
    // A locomotive at the back of a two-way train faces the other way.
    bool facingBack = false;
};

// Gives `piece` its body (the piece's own renderer, whose bounds centre marks the piece) and its details,
// and a shadow under it.
void BuildTrainPieceLook(engine::GameObject* piece, const TrainPieceLook& look);

// A whole train of `type` for pictures: a locomotive and wagons (and a rear locomotive for the two-way
// types) one after another along a circle of `radius` about `parent`'s origin, the front at `frontAngle`.
engine::GameObject* BuildTrainLook(int type, float radius, float frontAngle, int wagons,
                                   engine::Transform* parent);

// The post, signal head and striped arm of a barrier whose post stands at `postZ` of its own units, and its
// lights: the red pair blinks turn about while a train passes (readable without colour), the single green
// lamp below stays lit while the way is clear.
void BuildBarrierLook(engine::Transform* barrier, engine::Transform* joint, float postZ,
                      Brivo::Szlaban* szlaban);

}  // namespace content
