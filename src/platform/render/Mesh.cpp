/*
 * Describes meshes by shape parameters and turns them into triangles on demand. The shape
 * factories check their arguments, then Shared() returns one immutable mesh per distinct set of
 * parameters; Custom() goes through MakeCustom() instead and makes a new mesh on every call. Both
 * routes give the mesh an id and run TakeBounds() before handing it out as const. Build() picks
 * the generator by kind_ and makes fresh geometry each time: the round shapes give a profile to
 * Revolve(), while the boxes and the plane use MeshBuilder directly.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/MeshBuilder.h"

namespace engine {

namespace {

constexpr int kMaxSegments = 256;

std::uint64_t NextId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Too few segments are logged as an error, too many are capped silently: with a minimum of 3, 2
// becomes 3 and 1000 becomes 256. The factories store the corrected count, so requests that end up
// equal can share one mesh.
int CheckSegments(int segments, int minimum, const char* kind) {
    if (segments < minimum) {
        Log::Error(std::string("[Mesh] ") + kind + ": " + std::to_string(segments) + " segments raised to " +
                   std::to_string(minimum));
        return minimum;
    }
    return std::min(segments, kMaxSegments);
}

// Surface of revolution about the Y axis. The profile is a list of (radius, y) points running from the bottom
// up the outside of the shape; its outward side is to the right of the direction of travel.
void Revolve(MeshBuilder& builder, const std::vector<Vector2>& profile, int segments) {
    auto at = [](Vector2 ry, float angle) {
        return Vector3{ry.x * std::sin(angle), ry.y, ry.x * std::cos(angle)};
    };
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        Vector2 p0 = profile[k], p1 = profile[k + 1];
        // The edge direction turned a quarter to the right: a wall going up, (0, 1), gives (1, 0),
        // away from the axis, and a bottom edge going out, (0.5, 0), gives (0, -0.5), down.
        Vector2 edgeNormal{p1.y - p0.y, -(p1.x - p0.x)};
        for (int i = 0; i < segments; ++i) {
            // Both angles come from the index rather than a running sum, so one segment's a1 is
            // computed just like the next one's a0 and no crack opens between them.
            float a0 = 2 * Mathf::PI * i / segments;
            float a1 = 2 * Mathf::PI * (i + 1) / segments;
            float mid = (a0 + a1) * 0.5f;
            Vector3 outward{edgeNormal.x * std::sin(mid), edgeNormal.y, edgeNormal.x * std::cos(mid)};
            // At radius 0 the two corners on the axis coincide, so the quad shrinks to a triangle.
            if (p0.x <= 0)
                builder.Triangle(at(p0, a0), at(p1, a0), at(p1, a1), outward);
            else if (p1.x <= 0)
                builder.Triangle(at(p0, a0), at(p0, a1), at(p1, a0), outward);
            else
                builder.Quad(at(p0, a0), at(p0, a1), at(p1, a1), at(p1, a0), outward);
        }
    }
}

// Profile points for Revolve() on a circle of radius 0.5 about (0, centerY): -90 degrees is the
// bottom pole, 0 the widest point, 90 the top. Returns steps + 1 points and divides by steps,
// which must be at least 1; Build() passes 2 or more.
std::vector<Vector2> Arc(float centerY, float fromDegrees, float toDegrees, int steps) {
    std::vector<Vector2> points;
    for (int k = 0; k <= steps; ++k) {
        float a = (fromDegrees + (toDegrees - fromDegrees) * k / steps) * Mathf::Deg2Rad;
        // Rounding can leave cos(a) slightly off 0 at the poles. The radius is snapped to exactly
        // 0 so that Revolve() takes its triangle branch there instead of making sliver quads.
        float r = std::fabs(std::fabs(a) - Mathf::PI / 2) < 1e-6f ? 0.0f : 0.5f * std::cos(a);
        points.push_back({std::max(0.0f, r), centerY + 0.5f * std::sin(a)});
    }
    return points;
}

MeshData BuildBox() {
    MeshBuilder b;
    b.Box({0, 0, 0}, {1, 1, 1});
    return b.Finish();
}

// A curved band about the Y axis: a top face at height h and, when h is above 0, an outer wall, an
// inner wall and two end caps, but no bottom face. Angles run in degrees from +Z toward +X.
MeshData BuildArcStrip(const Mesh& m) {
    MeshBuilder b;
    float inner = m.innerRadius(), outer = m.outerRadius(), h = m.thickness();
    int n = m.segments();
    auto at = [](float r, float degrees, float y) {
        float a = degrees * Mathf::Deg2Rad;
        return Vector3{r * std::sin(a), y, r * std::cos(a)};
    };
    auto radial = [](float degrees) {
        float a = degrees * Mathf::Deg2Rad;
        return Vector3{std::sin(a), 0, std::cos(a)};
    };
    for (int i = 0; i < n; ++i) {
        float a0 = m.startAngle() + m.sweepAngle() * i / n;
        float a1 = m.startAngle() + m.sweepAngle() * (i + 1) / n;
        float mid = (a0 + a1) * 0.5f;
        b.Quad(at(inner, a0, h), at(outer, a0, h), at(outer, a1, h), at(inner, a1, h), Vector3::up());
        if (h > 0) {
            b.Quad(at(outer, a0, 0), at(outer, a1, 0), at(outer, a1, h), at(outer, a0, h), radial(mid));
            b.Quad(at(inner, a0, 0), at(inner, a1, 0), at(inner, a1, h), at(inner, a0, h), -radial(mid));
        }
    }
    if (h > 0 && n > 0) {
        float start = m.startAngle(), end = m.startAngle() + m.sweepAngle();
        // The caps must face away from the band. The cross product below points toward growing
        // angles, for example +X at angle 0, so a negative sweep needs the sign flipped.
        float direction = m.sweepAngle() >= 0 ? 1.0f : -1.0f;
        auto tangent = [&](float degrees) {
            return Vector3::Cross(Vector3::up(), radial(degrees)) * direction;
        };
        b.Quad(at(inner, start, 0), at(outer, start, 0), at(outer, start, h), at(inner, start, h),
               -tangent(start));
        b.Quad(at(inner, end, 0), at(outer, end, 0), at(outer, end, h), at(inner, end, h), tangent(end));
    }
    return b.Finish();
}

// Expects indices in range and colours that are either empty or one per position, as MakeCustom()
// and Custom() leave them. Given normals keep the vertices and indices as they are; without them
// each triangle is added on its own.
MeshData BuildCustom(const std::vector<Vector3>& positions, const std::vector<std::uint32_t>& indices,
                     const std::vector<Vector3>& normals, const std::vector<Color>& colors) {
    if (!normals.empty() && normals.size() == positions.size()) {
        MeshBuilder b;
        MeshData& d = b.data();
        d.positions = positions;
        d.indices = indices;
        d.colors = colors;
        d.normals.reserve(normals.size());
        for (Vector3 n : normals) {
            // A normal without a direction has no unit form, so up stands in for it.
            Vector3 unit = n.normalized();
            d.normals.push_back(unit.sqrMagnitude() > 0 ? unit : Vector3::up());
        }
        return b.Finish();
    }
    MeshBuilder b;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vector3 p0 = positions[indices[i]], p1 = positions[indices[i + 1]], p2 = positions[indices[i + 2]];
        // The whole triangle takes the colour of its first corner.
        if (!colors.empty())
            b.SetColor(colors[indices[i]]);
        // The given winding decides the facing: the hint is the triangle's own normal.
        b.Triangle(p0, p1, p2, Vector3::Cross(p1 - p0, p2 - p0));
    }
    return b.Finish();
}

}  // namespace

// The static list keeps each shape alive until the program ends. The key is the kind and the
// numeric parameters, compared exactly. The name and the custom arrays are not part of it, so
// custom meshes must not come through here, and a new shape parameter has to join the comparison
// or different shapes would be merged.
std::shared_ptr<const Mesh> Mesh::Shared(Mesh description) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const Mesh>> cache;
    // Held through the build as well, so that two threads asking for the same new shape cannot
    // both add it.
    std::lock_guard lock(mutex);
    for (const auto& m : cache) {
        if (m->kind_ == description.kind_ && m->segments_ == description.segments_ &&
            m->innerRadius_ == description.innerRadius_ && m->outerRadius_ == description.outerRadius_ &&
            m->startAngle_ == description.startAngle_ && m->sweepAngle_ == description.sweepAngle_ &&
            m->thickness_ == description.thickness_ && m->taperX_ == description.taperX_ &&
            m->taperZ_ == description.taperZ_)
            return m;
    }
    description.id_ = NextId();
    description.TakeBounds();
    auto shared = std::shared_ptr<const Mesh>(new Mesh(std::move(description)));
    cache.push_back(shared);
    return shared;
}

std::shared_ptr<const Mesh> Mesh::Box() {
    Mesh m;
    m.kind_ = Kind::Box;
    m.name_ = "Box";
    return Shared(std::move(m));
}

std::shared_ptr<const Mesh> Mesh::BeveledBox(float bevel) {
    Mesh m;
    m.kind_ = Kind::BeveledBox;
    // The negated test also catches NaN. A bevel of 0.7 is logged and becomes 0.1.
    if (!(bevel > 0) || bevel > 0.5f) {
        Log::Error("[Mesh] BeveledBox: bevel " + std::to_string(bevel) + " out of range (0, 0.5], using 0.1");
        bevel = 0.1f;
    }
    // The bevel travels in thickness_, which Shared() compares and Build() reads back.
    m.thickness_ = bevel;
    m.name_ = "BeveledBox";
    return Shared(std::move(m));
}

std::shared_ptr<const Mesh> Mesh::TaperedBox(float topScaleX, float topScaleZ) {
    Mesh m;
    m.kind_ = Kind::TaperedBox;
    // 0 is accepted; negative values and NaN are replaced, each axis on its own: (-2, 0.5) becomes
    // (1, 0.5).
    if (!(topScaleX >= 0) || !(topScaleZ >= 0)) {
        Log::Error("[Mesh] TaperedBox: negative top scale, using 1");
        topScaleX = std::max(0.0f, topScaleX >= 0 ? topScaleX : 1.0f);
        topScaleZ = std::max(0.0f, topScaleZ >= 0 ? topScaleZ : 1.0f);
    }
    m.taperX_ = topScaleX;
    m.taperZ_ = topScaleZ;
    m.name_ = "TaperedBox";
    return Shared(std::move(m));
}

std::shared_ptr<const Mesh> Mesh::Plane() {
    Mesh m;
    m.kind_ = Kind::Plane;
    m.name_ = "Plane";
    return Shared(std::move(m));
}

// Common path of the shapes set by a segment count alone. The name carries the corrected count, so
// Cylinder(2) is called "Cylinder3".
std::shared_ptr<const Mesh> Mesh::Round(Kind kind, int segments, const char* name) {
    Mesh m;
    m.kind_ = kind;
    m.segments_ = CheckSegments(segments, 3, name);
    m.name_ = name + std::to_string(m.segments_);
    return Shared(std::move(m));
}

std::shared_ptr<const Mesh> Mesh::Cylinder(int segments) {
    return Round(Kind::Cylinder, segments, "Cylinder");
}

std::shared_ptr<const Mesh> Mesh::Capsule(int segments) {
    return Round(Kind::Capsule, segments, "Capsule");
}

std::shared_ptr<const Mesh> Mesh::Sphere(int segments) {
    return Round(Kind::Sphere, segments, "Sphere");
}

std::shared_ptr<const Mesh> Mesh::Cone(int segments) {
    return Round(Kind::Cone, segments, "Cone");
}

std::shared_ptr<const Mesh> Mesh::CoinDisc(int segments, float thickness) {
    Mesh m;
    m.kind_ = Kind::CoinDisc;
    m.segments_ = CheckSegments(segments, 3, "CoinDisc");
    if (!(thickness > 0)) {
        Log::Error("[Mesh] CoinDisc: thickness must be positive, using 0.15");
        thickness = 0.15f;
    }
    m.thickness_ = thickness;
    m.name_ = "CoinDisc" + std::to_string(m.segments_);
    return Shared(std::move(m));
}

std::shared_ptr<const Mesh> Mesh::ArcStrip(float innerRadius, float outerRadius, float startAngle,
                                           float sweepAngle, int segments, float height) {
    Mesh m;
    m.kind_ = Kind::ArcStrip;
    m.segments_ = CheckSegments(segments, 1, "ArcStrip");
    // Swapping comes first so that the clamp below acts on the smaller radius: (2, -1) turns into
    // (-1, 2) and then (0, 2).
    if (innerRadius > outerRadius)
        std::swap(innerRadius, outerRadius);
    if (innerRadius < 0) {
        Log::Error("[Mesh] ArcStrip: negative inner radius raised to 0");
        innerRadius = 0;
    }
    if (!(outerRadius > innerRadius))
        Log::Error("[Mesh] ArcStrip: the band has no width");
    m.innerRadius_ = innerRadius;
    // With radii of -3 and -1, inner is 0 by now and outer is lifted to 0 too.
    m.outerRadius_ = std::max(outerRadius, innerRadius);
    m.startAngle_ = startAngle;
    m.sweepAngle_ = sweepAngle;
    m.thickness_ = std::max(0.0f, height);
    m.name_ = "ArcStrip";
    return Shared(std::move(m));
}

std::shared_ptr<const Mesh> Mesh::Custom(std::string name, MeshData data) {
    // The positions are moved out of data here, so the colour count below is checked against the
    // mesh's own array.
    Mesh m = MakeCustom(std::move(name), std::move(data.positions), std::move(data.indices),
                        std::move(data.normals));
    if (data.colors.size() == m.customPositions_.size())
        m.customColors_ = std::move(data.colors);
    else if (!data.colors.empty())
        Log::Error("[Mesh] " + m.name_ + ": colour count does not match the positions; using white");
    // Has to follow the colours, because it runs a full Build(), which reads them.
    m.TakeBounds();
    return std::shared_ptr<const Mesh>(new Mesh(std::move(m)));
}

std::shared_ptr<const Mesh> Mesh::Custom(std::string name, std::vector<Vector3> positions,
                                         std::vector<std::uint32_t> indices, std::vector<Vector3> normals) {
    Mesh m = MakeCustom(std::move(name), std::move(positions), std::move(indices), std::move(normals));
    m.TakeBounds();
    return std::shared_ptr<const Mesh>(new Mesh(std::move(m)));
}

// Builds the whole geometry just to keep its bounds, so the shape must be final before the call.
void Mesh::TakeBounds() {
    const MeshData data = Build();
    boundsMin_ = data.boundsMin;
    boundsMax_ = data.boundsMax;
}

// Corrects the arrays so that BuildCustom() can index them without checks, and gives the mesh its
// id. The bounds are left to the callers, since one of them still has colours to add.
Mesh Mesh::MakeCustom(std::string name, std::vector<Vector3> positions, std::vector<std::uint32_t> indices,
                      std::vector<Vector3> normals) {
    Mesh m;
    m.kind_ = Kind::Custom;
    m.name_ = std::move(name);
    if (indices.size() % 3 != 0) {
        Log::Error("[Mesh] " + m.name_ + ": index count is not a multiple of 3; the rest is dropped");
        // For example, 7 indices become 6, so the loop below can read three at a time.
        indices.resize(indices.size() - indices.size() % 3);
    }
    std::vector<std::uint32_t> valid;
    valid.reserve(indices.size());
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        // One bad corner drops its whole triangle; the positions stay untouched, so the other
        // indices still fit.
        if (indices[i] >= positions.size() || indices[i + 1] >= positions.size() ||
            indices[i + 2] >= positions.size()) {
            ++dropped;
            continue;
        }
        valid.insert(valid.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                     indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    if (dropped > 0)
        Log::Error("[Mesh] " + m.name_ + ": " + std::to_string(dropped) +
                   " triangles with an index out of range dropped");
    if (!normals.empty() && normals.size() != positions.size()) {
        Log::Error("[Mesh] " + m.name_ + ": normal count does not match the positions; using face normals");
        normals.clear();
    }
    m.customPositions_ = std::move(positions);
    m.customIndices_ = std::move(valid);
    m.customNormals_ = std::move(normals);
    m.id_ = NextId();
    return m;
}

MeshData Mesh::Build() const {
    MeshBuilder b;
    switch (kind_) {
        case Kind::Box:
            return BuildBox();
        case Kind::BeveledBox:
            b.BeveledBox({0, 0, 0}, {1, 1, 1}, thickness_);
            return b.Finish();
        case Kind::TaperedBox:
            b.TaperedBox({0, 0, 0}, {1, 1, 1}, taperX_, taperZ_);
            return b.Finish();
        case Kind::Plane:
            b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, Vector3::up());
            return b.Finish();
        case Kind::Cylinder:
            // Four points make three edges: bottom cap, side wall and top cap. The caps touch the
            // axis and so become triangles.
            Revolve(b, {{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, segments_);
            return b.Finish();
        case Kind::Cone:
            Revolve(b, {{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, segments_);
            return b.Finish();
        case Kind::Sphere:
            // Half as many steps as segments: 16 segments give 8 steps of 22.5 degrees from pole
            // to pole.
            Revolve(b, Arc(0, -90, 90, std::max(2, segments_ / 2)), segments_);
            return b.Finish();
        case Kind::Capsule: {
            int steps = std::max(2, segments_ / 4);
            std::vector<Vector2> profile = Arc(-0.5f, -90, 0, steps);
            // The first arc ends at (0.5, -0.5) and this one starts at (0.5, 0.5), so the edge
            // between them forms the straight side and the capsule spans y from -1 to 1.
            for (Vector2 p : Arc(0.5f, 0, 90, steps))
                profile.push_back(p);
            Revolve(b, profile, segments_);
            return b.Finish();
        }
        case Kind::CoinDisc: {
            float h = thickness_ * 0.5f;
            Revolve(b, {{0, -h}, {0.5f, -h}, {0.5f, h}, {0, h}}, segments_);
            // Stand the disc up: its axis turns from Y to Z (a quarter turn about X keeps the winding).
            for (Vector3& p : b.data().positions)
                p = {p.x, -p.z, p.y};
            // The normals take the same turn, or they would still belong to a disc lying flat.
            for (Vector3& n : b.data().normals)
                n = {n.x, -n.z, n.y};
            return b.Finish();
        }
        case Kind::ArcStrip:
            return BuildArcStrip(*this);
        case Kind::Custom:
            return BuildCustom(customPositions_, customIndices_, customNormals_, customColors_);
    }
    return b.Finish();
}

}  // namespace engine
