// The few shared meshes the content builds its things from. Parts of different things that use the same mesh
// and the same kind of material draw in one call, so new looks reuse these rather than a bevel or taper of
// their own.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace engine

namespace content {

// A box with softly cut edges: bodies, cabs, roofs, housings.
const std::shared_ptr<const engine::Mesh>& RoundedBox();
// A box cut so far it is nearly a pebble: bumpers, wings, seats, stones.
const std::shared_ptr<const engine::Mesh>& SoftBox();
// Tyres and train wheels.
const std::shared_ptr<const engine::Mesh>& WheelMesh();
// A car's cabin: its glass leans back front and rear.
const std::shared_ptr<const engine::Mesh>& CabinMesh();
// A train's roof, curving down to its sides.
const std::shared_ptr<const engine::Mesh>& TrainRoofMesh();

// A child of `parent` drawing `mesh` in `material`, placed, scaled and (unless `euler` is zero) turned.
engine::GameObject* Part(const std::string& name, engine::Transform* parent,
                         const std::shared_ptr<const engine::Mesh>& mesh,
                         const std::shared_ptr<engine::Material>& material, engine::Vector3 position,
                         engine::Vector3 scale, engine::Vector3 euler = {});

}  // namespace content
