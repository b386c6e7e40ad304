// Collects flat-shaded faces into MeshData, for the procedural meshes and for content that composes its own
// (Mesh::Custom). Each face is wound so that cross(b - a, c - a) points along `outward`, a hint that only has
// to be on the right side of the surface, which keeps every generator free of winding slips. Faces take the
// current colour (white until SetColor), which a material with vertex colours shows.
//
//   MeshBuilder b;
//   b.SetColor(Color::Hex(0x4A4A52));
//   b.Box({0, 0.15f, 0}, {0.2f, 0.3f, 1});
//   auto mesh = Mesh::Custom("Rail", b.Finish());
#pragma once

#include <initializer_list>

#include "platform/render/Mesh.h"

namespace engine {

class MeshBuilder {
  public:
    void SetColor(Color color) { color_ = color; }
    Color color() const { return color_; }

    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward);
    // A planar quad with corners in order around its edge.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward);
    // An axis-aligned box; `bottom` false leaves out the face that looks down (nobody sees it on the ground).
    void Box(Vector3 centre, Vector3 size, bool bottom = true);
    // A box turned by `yaw` degrees about its centre's up axis.
    void Box(Vector3 centre, Vector3 size, float yaw, bool bottom);
    // A box with its edges cut at `bevel` (world units, at most half the smallest side), flat-shaded.
    void BeveledBox(Vector3 centre, Vector3 size, float bevel);
    // A box whose top face is `topScaleX` x `topScaleZ` of its bottom face (1 is a plain box).
    void TaperedBox(Vector3 centre, Vector3 size, float topScaleX, float topScaleZ);
    // Adds another mesh's faces placed by `transform` (normals follow, also under a scale that is not
    // uniform), in the builder's current colour when the data has none.
    void Append(const MeshData& data, const Matrix4x4& transform);
    // Turns every vertex added since `firstVertex` about the Y axis through `pivot` by `yaw` degrees (as a
    // yaw: +Z toward +X).
    void RotateY(std::size_t firstVertex, Vector3 pivot, float yaw);
    std::size_t vertexCount() const { return data_.positions.size(); }

    // The mesh data with its bounds; the builder is empty afterwards.
    MeshData Finish();
    MeshData& data() { return data_; }

  private:
    void Emit(std::initializer_list<Vector3> corners, Vector3 normal,
              std::initializer_list<std::uint32_t> order);

    MeshData data_;
    Color color_ = Color::white();
};

}  // namespace engine
