/*
 * Scatters trees, bushes and rocks over the ground on both sides of a piece's road and draws them
 * as merged meshes. Meshes() walks a grid of cells, lets Hash decide what a cell holds, and has
 * the plant functions append their parts to the builders in Groups. It does this once, on the
 * first call, and keeps the finished meshes. BuildScenery then needs three renderers per piece,
 * which share those meshes.
 */
#include "content/Scenery.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "content/Shapes.h"
#include "content/TrackVisuals.h"
#include "content/WorldPalette.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

namespace content {

using namespace engine;

namespace {

// The platform stands at z = 76 of the piece; the scenery keeps to the near ground, short of the rails.
constexpr float kPlatformZ = 76;
// The range limits where a row starts, not where it ends: with cells of 4.2 the last row starts at
// 6 + 13 * 4.2 = 60.6 and reaches 64.8, still short of the rails at 68. Check this sum again when
// changing kFarZ or kCell.
constexpr float kNearZ = 6, kFarZ = 62;
constexpr float kRoadClearance = 8.5f, kGroundEdge = 31;
// The barrier's signal stands right of the road just before the rails.
constexpr float kBarrierMinX = 2, kBarrierMaxX = 13, kBarrierMinZ = 54;
constexpr float kCell = 4.2f;

// Mixes a cell and a salt into a repeatable value from 0 to 1, both ends included because the low
// 16 bits are divided by 65535. The arithmetic is unsigned, so overflow wraps in a defined way.
// Another salt gives the same cell a separate value.
float Hash(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(salt) * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// The scenery of a piece as a few meshes, the same for every piece: hundreds of trees draw as three
// instances a piece instead of a thousand objects.
constexpr Color kBark = Color::Hex(0x8A6248), kStone = Color::Hex(0xB9B6C2);

// Leaves take the world's colours through their materials; bark and stone keep theirs in their vertices.
struct Groups {
    // The leaf index is the shade, 0 or 1, and must match the index of the leaf material in
    // BuildScenery.
    MeshBuilder leaves[2], woodAndStone;
};

void Add(MeshBuilder& b, const std::shared_ptr<const Mesh>& mesh, Vector3 position, Vector3 scale,
         float yaw = 0) {
    // Scale applies first, then the turn about Y, then the move, so a part is stretched along its
    // own axes.
    b.Append(mesh->Build(), Matrix4x4::TRS(position, Quaternion::Euler(0, yaw, 0), scale));
}

void Add(MeshBuilder& b, Color colour, const std::shared_ptr<const Mesh>& mesh, Vector3 position,
         Vector3 scale, float yaw = 0) {
    // The colour is state of the builder and has to be set before the append it is meant for.
    b.SetColor(colour);
    Add(b, mesh, position, scale, yaw);
}

void Fir(Groups& g, Vector3 at, float size, int shade) {
    Add(g.woodAndStone, kBark, Mesh::Cylinder(6), at + Vector3{0, 0.6f * size, 0},
        {0.5f * size, 1.2f * size, 0.5f * size});
    Add(g.leaves[shade], Mesh::Cone(7), at + Vector3{0, 2.2f * size, 0},
        {2.8f * size, 2.6f * size, 2.8f * size});
    // The upper cone goes to the other leaf group, so one tree shows both shades. With seven sides
    // of about 51 degrees, the turn of 25 sets its edges between those below.
    Add(g.leaves[1 - shade], Mesh::Cone(7), at + Vector3{0, 3.6f * size, 0},
        {2.0f * size, 2.0f * size, 2.0f * size}, 25);
}

void RoundTree(Groups& g, Vector3 at, float size, int shade) {
    Add(g.woodAndStone, kBark, Mesh::Cylinder(6), at + Vector3{0, 0.8f * size, 0},
        {0.45f * size, 1.6f * size, 0.45f * size});
    Add(g.leaves[shade], Mesh::Sphere(8), at + Vector3{0, 2.5f * size, 0},
        {2.6f * size, 2.3f * size, 2.6f * size});
}

void Bush(Groups& g, Vector3 at, float size, int shade) {
    Add(g.leaves[shade], Mesh::Sphere(8), at + Vector3{0, 0.45f * size, 0},
        {1.8f * size, 1.1f * size, 1.5f * size});
    // There is no yaw here, so the smaller ball sits towards +X and +Z on bushes of both sides.
    Add(g.leaves[1 - shade], Mesh::Sphere(8), at + Vector3{0.7f * size, 0.35f * size, 0.4f * size},
        {1.1f * size, 0.8f * size, 1.1f * size});
}

void Rock(Groups& g, Vector3 at, float size, float yaw) {
    Add(g.woodAndStone, kStone, SoftBox(), at + Vector3{0, 0.3f * size, 0},
        {1.4f * size, 0.8f * size, 1.1f * size}, yaw);
}

struct SceneryMeshes {
    std::shared_ptr<const Mesh> leaves[2], woodAndStone;
};

// The static is filled on the first call; later calls return the same meshes, so the layout cannot
// vary by piece.
const SceneryMeshes& Meshes() {
    static const SceneryMeshes meshes = [] {
        Groups g;
        for (int side = -1; side <= 1; side += 2) {
            for (int row = 0; static_cast<float>(row) * kCell + kNearZ < kFarZ; ++row) {
                for (int column = 0; static_cast<float>(column) * kCell + kRoadClearance < kGroundEdge;
                     ++column) {
                    // The salts differ by side (9 and 11 here), so the two sides are not mirror
                    // images. The threshold runs from 0.4 in column 0 to 0.7 in column 5.
                    const float presence = Hash(column, row, side + 10);
                    // Thicker away from the road, sparse beside it.
                    if (presence > 0.4f + 0.06f * static_cast<float>(column))
                        continue;
                    const float jx = Hash(column, row, side + 20) - 0.5f,
                                jz = Hash(column, row, side + 30) - 0.5f;
                    // The jitter is at most half a cell, which keeps the centre within its cell.
                    // With no jitter, column 0 and row 0 on the right give x = 8.5 + 2.1 = 10.6
                    // and z = 6 + 2.1 = 8.1.
                    const float x = static_cast<float>(side) *
                                    (kRoadClearance + (static_cast<float>(column) + 0.5f + jx) * kCell);
                    const float z = kNearZ + (static_cast<float>(row) + 0.5f + jz) * kCell;
                    // Column 5 spans 29.5 to 33.7, so its outer part falls past the ground's edge
                    // at 31 and is dropped here.
                    if (std::fabs(x) < kRoadClearance || std::fabs(x) > kGroundEdge)
                        continue;
                    if (x > kBarrierMinX && x < kBarrierMaxX && z > kBarrierMinZ)
                        continue;
                    // The parent is the platform itself, so a piece z of 8.1 becomes -67.9.
                    const Vector3 at{x, 0, z - kPlatformZ};
                    const float kind = Hash(column, row, side + 40);
                    const float size = 0.75f + 0.5f * Hash(column, row, side + 50);
                    const int shade = Hash(column, row, side + 60) > 0.5f ? 1 : 0;
                    // The limits are cumulative: about 35% firs, 25% round trees, 28% bushes and
                    // 12% rocks.
                    if (kind < 0.35f)
                        Fir(g, at, size, shade);
                    else if (kind < 0.6f)
                        RoundTree(g, at, size, shade);
                    else if (kind < 0.88f)
                        Bush(g, at, size * 0.8f, shade);
                    else
                        Rock(g, at, size, 360 * Hash(column, row, side + 70));
                }
            }
        }
        SceneryMeshes m;
        m.leaves[0] = Mesh::Custom("SceneryLeaves0", g.leaves[0].Finish());
        m.leaves[1] = Mesh::Custom("SceneryLeaves1", g.leaves[1].Finish());
        m.woodAndStone = Mesh::Custom("SceneryWoodAndStone", g.woodAndStone.Finish());
        return m;
    }();
    return meshes;
}

}  // namespace

void BuildScenery(Transform* platform) {
    const WorldMaterials& w = World();
    const SceneryMeshes& m = Meshes();
    GameObject* root = GameObject::Create("Scenery", platform);
    const auto part = [root](const char* name, const std::shared_ptr<const Mesh>& mesh,
                             const std::shared_ptr<Material>& material) {
        auto* rend = GameObject::Create(name, root->transform())->AddComponent<MeshRenderer>();
        rend->mesh = mesh;
        rend->SetSharedMaterial(material);
    };
    // Mesh and material are paired by shade; the renderers hold shared materials, so a change to
    // one shows on all pieces using it.
    part("Leaves", m.leaves[0], w.leaves[0]);
    part("Leaves", m.leaves[1], w.leaves[1]);
    part("WoodAndStone", m.woodAndStone, TrackMaterial());
}

}  // namespace content
