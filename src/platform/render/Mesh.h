// Procedural meshes: a description (kind and parameters) that is cheap to share, and Build(), which makes the
// flat-shaded vertex data once (pure CPU; the renderer uploads it and caches it by id()).
//
// Sizes are unit (scale through the Transform), centred on the origin:
//   Box       1 x 1 x 1
//   BeveledBox   1 x 1 x 1 with its edges cut at `thickness` (a share of the unit side, up to 0.5)
//   TaperedBox   1 x 1 x 1 whose top face is topScaleX x topScaleZ of its bottom face (a cabin, a roof)
//   Cylinder  diameter 1, height 1, axis Y, faceted side
//   Capsule   diameter 1, height 2, axis Y (as CapsuleCollider's defaults)
//   Plane     1 x 1 in XZ at y = 0, facing +Y
//   Sphere    diameter 1
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   CoinDisc  diameter 1 in XY, `thickness` along Z (a coin standing up)
//   ArcStrip  in world units: the band between two radii in XZ, angles in degrees measured from +Z toward +X
//             (as a yaw), `height` > 0 raises it into a solid band (top, side walls, end faces) so a rail
//             stands up
//   Custom    given positions and indices; normals computed per face when not given; optional vertex
//             colours (see MeshBuilder)
// Winding: every triangle (a, b, c) has cross(b - a, c - a) along its outward normal. In the game's
// left-handed world that is clockwise seen from outside, and it stays clockwise on screen once the view
// matrix flips Z, so the renderer culls with glFrontFace(GL_CW). The factories of the procedural kinds return
// one shared instance per set of parameters; every Custom mesh is its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;        // one per position, unit length
    std::vector<std::uint32_t> indices;  // triangles
    std::vector<Color> colors;           // one per position, or none (white)
    Vector3 boundsMin;
    Vector3 boundsMax;
};

class Mesh {
  public:
    enum class Kind {
        Box,
        Cylinder,
        Capsule,
        Plane,
        ArcStrip,
        CoinDisc,
        Sphere,
        Cone,
        BeveledBox,
        TaperedBox,
        Custom
    };

    // Segment counts below 3 (1 for ArcStrip) are raised with an error log line; above 256 lowered to 256.
    static std::shared_ptr<const Mesh> Box();
    // A bevel outside (0, 0.5] is logged and replaced by 0.1.
    static std::shared_ptr<const Mesh> BeveledBox(float bevel = 0.12f);
    static std::shared_ptr<const Mesh> TaperedBox(float topScaleX, float topScaleZ);
    static std::shared_ptr<const Mesh> Cylinder(int segments = 16);
    static std::shared_ptr<const Mesh> Capsule(int segments = 12);
    static std::shared_ptr<const Mesh> Plane();
    static std::shared_ptr<const Mesh> Sphere(int segments = 16);
    static std::shared_ptr<const Mesh> Cone(int segments = 16);
    static std::shared_ptr<const Mesh> CoinDisc(int segments = 20, float thickness = 0.15f);
    static std::shared_ptr<const Mesh> ArcStrip(float innerRadius, float outerRadius, float startAngle,
                                                float sweepAngle, int segments, float height = 0);
    // Triangles with an index out of range are dropped with an error log line; normals of the wrong count are
    // replaced by face normals.
    static std::shared_ptr<const Mesh> Custom(std::string name, std::vector<Vector3> positions,
                                              std::vector<std::uint32_t> indices,
                                              std::vector<Vector3> normals = {});
    // From built data (MeshBuilder::Finish()); colours of the wrong count are dropped with an error line.
    static std::shared_ptr<const Mesh> Custom(std::string name, MeshData data);

    Kind kind() const { return kind_; }
    // Unique for the life of the process; equal meshes from a factory share one.
    std::uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    int segments() const { return segments_; }
    float innerRadius() const { return innerRadius_; }
    float outerRadius() const { return outerRadius_; }
    float startAngle() const { return startAngle_; }
    float sweepAngle() const { return sweepAngle_; }
    // CoinDisc thickness, ArcStrip wall height, BeveledBox bevel.
    float thickness() const { return thickness_; }

    MeshData Build() const;
    // The box around Build()'s positions, worked out once when the mesh is made.
    Vector3 boundsMin() const { return boundsMin_; }
    Vector3 boundsMax() const { return boundsMax_; }

  private:
    Mesh() = default;
    static std::shared_ptr<const Mesh> Shared(Mesh description);
    // A solid of revolution of `kind` with at least three segments, named after its kind and segments.
    static std::shared_ptr<const Mesh> Round(Kind kind, int segments, const char* name);
    static Mesh MakeCustom(std::string name, std::vector<Vector3> positions,
                           std::vector<std::uint32_t> indices, std::vector<Vector3> normals);
    void TakeBounds();

    Kind kind_ = Kind::Box;
    std::uint64_t id_ = 0;
    std::string name_;
    int segments_ = 0;
    float innerRadius_ = 0, outerRadius_ = 0, startAngle_ = 0, sweepAngle_ = 0, thickness_ = 0;
    float taperX_ = 1, taperZ_ = 1;
    std::vector<Vector3> customPositions_;
    std::vector<Vector3> customNormals_;
    std::vector<std::uint32_t> customIndices_;
    std::vector<Color> customColors_;
    Vector3 boundsMin_{};
    Vector3 boundsMax_{};
};

}  // namespace engine
