/*
 * Builds solids out of single faces and gathers them in one growing list of vertices and indices.
 * The shape methods pass corners and a rough outward direction to Quad and Triangle, which drop
 * faces without area, settle the winding and hand the rest to Emit. Append and RotateY work on the
 * lists directly, past that check, and so keep the winding right themselves. Finish moves the
 * result out.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// Gives the face vertices of its own, so neighbouring faces keep separate normals and look flat.
// `order` counts from the face's first corner: with 4 vertices stored, a quad's indices become 4,
// 5, 6, 4, 6, 7.
void MeshBuilder::Emit(std::initializer_list<Vector3> corners, Vector3 normal,
                       std::initializer_list<std::uint32_t> order) {
    const auto base = static_cast<std::uint32_t>(data_.positions.size());
    const Vector3 unit = normal.normalized();
    for (Vector3 p : corners) {
        data_.positions.push_back(p);
        data_.normals.push_back(unit);
        data_.colors.push_back(color_);
    }
    for (std::uint32_t i : order)
        data_.indices.push_back(base + i);
}

void MeshBuilder::Triangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    // The cross product is as long as twice the area, so a triangle whose doubled area is under
    // 1e-7 is dropped: it has no usable normal.
    if (n.sqrMagnitude() < 1e-14f)
        return;
    if (Vector3::Dot(n, outward) < 0) {
        std::swap(b, c);
        n = -n;
    }
    Emit({a, b, c}, n, {0, 1, 2});
}

void MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
    // Crossing the diagonals gives the normal's direction even when two neighbouring corners
    // coincide, as on the sides of a box tapered to a point. Parallel diagonals mean no area, and
    // the quad is dropped.
    Vector3 n = Vector3::Cross(c - a, d - b);
    if (n.sqrMagnitude() < 1e-14f)
        return;
    if (Vector3::Dot(n, outward) < 0) {
        std::swap(b, d);
        n = -n;
    }
    Emit({a, b, c, d}, n, {0, 1, 2, 0, 2, 3});
}

void MeshBuilder::Box(Vector3 centre, Vector3 size, bool bottom) {
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            if (!bottom && axis == 1 && sign < 0)
                continue;
            const Vector3 n = axes[axis] * sign;
            // `u` and `v` are half the face's sides along the other two axes. For the top face `u`
            // runs along Z and `v` along X, so a size of (2, 1, 4) gives lengths 2 and 1.
            const Vector3 u = Vector3::Scale(axes[(axis + 1) % 3] * 0.5f, size);
            const Vector3 v = Vector3::Scale(Vector3::Cross(n, axes[(axis + 1) % 3]) * 0.5f, size);
            const Vector3 c = centre + Vector3::Scale(n * 0.5f, size);
            Quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    }
}

void MeshBuilder::Box(Vector3 centre, Vector3 size, float yaw, bool bottom) {
    // Taken before the box is added, so the turn leaves earlier vertices alone.
    const std::size_t first = vertexCount();
    Box(centre, size, bottom);
    RotateY(first, centre, yaw);
}

void MeshBuilder::BeveledBox(Vector3 centre, Vector3 size, float bevel) {
    const Vector3 h = size * 0.5f;
    // The cut stops at the middle of the shortest side: a size of (1, 0.4, 1) with bevel 0.3 gets
    // 0.2. At 0 the edge and corner faces collapse and are dropped, leaving a plain box.
    const float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}));
    const float half[3] = {h.x, h.y, h.z};
    const auto point = [&](int a, float va, int c, float vc, int d, float vd) {
        float p[3] = {0, 0, 0};
        p[a] = va, p[c] = vc, p[d] = vd;
        return centre + Vector3{p[0], p[1], p[2]};
    };
    const auto axis = [](int a, float sign) {
        float p[3] = {0, 0, 0};
        p[a] = sign;
        return Vector3{p[0], p[1], p[2]};
    };
    for (int a = 0; a < 3; ++a) {
        // The three axes in cyclic order. Pairing `a` with `c` alone meets each of the 12 edges
        // once: 3 pairs with 4 sign combinations.
        const int c = (a + 1) % 3, d = (a + 2) % 3;
        const float ic = half[c] - b, id = half[d] - b;
        for (float s : {1.0f, -1.0f}) {
            // The face, inset by the bevel.
            const float fa = s * half[a];
            Quad(point(a, fa, c, -ic, d, -id), point(a, fa, c, ic, d, -id), point(a, fa, c, ic, d, id),
                 point(a, fa, c, -ic, d, id), axis(a, s));
            // The edge between this face and the next axis' faces, along the third axis.
            for (float t : {1.0f, -1.0f}) {
                const Vector3 p0 = point(a, s * half[a], c, t * (half[c] - b), d, -id);
                const Vector3 p1 = point(a, s * half[a], c, t * (half[c] - b), d, id);
                const Vector3 p2 = point(a, s * (half[a] - b), c, t * half[c], d, id);
                const Vector3 p3 = point(a, s * (half[a] - b), c, t * half[c], d, -id);
                Quad(p0, p1, p2, p3, axis(a, s) + axis(c, t));
            }
        }
    }
    for (float sx : {1.0f, -1.0f})
        for (float sy : {1.0f, -1.0f})
            for (float sz : {1.0f, -1.0f}) {
                const Vector3 corner{sx * h.x, sy * h.y, sz * h.z};
                Triangle(centre + Vector3{sx * h.x, sy * (h.y - b), sz * (h.z - b)},
                         centre + Vector3{sx * (h.x - b), sy * h.y, sz * (h.z - b)},
                         centre + Vector3{sx * (h.x - b), sy * (h.y - b), sz * h.z}, corner);
            }
}

void MeshBuilder::TaperedBox(Vector3 centre, Vector3 size, float topScaleX, float topScaleZ) {
    const Vector3 h = size * 0.5f;
    const float tx = h.x * topScaleX, tz = h.z * topScaleZ;
    const Vector3 b0 = centre + Vector3{-h.x, -h.y, -h.z}, b1 = centre + Vector3{h.x, -h.y, -h.z};
    const Vector3 b2 = centre + Vector3{h.x, -h.y, h.z}, b3 = centre + Vector3{-h.x, -h.y, h.z};
    const Vector3 t0 = centre + Vector3{-tx, h.y, -tz}, t1 = centre + Vector3{tx, h.y, -tz};
    const Vector3 t2 = centre + Vector3{tx, h.y, tz}, t3 = centre + Vector3{-tx, h.y, tz};
    // Plain axis directions do as hints although the sides lean: while the box has height, a
    // side's true normal keeps a part along its axis. With a top scale of 0 the top face has no
    // area and is dropped.
    Quad(b0, b1, b2, b3, Vector3::down());
    Quad(t0, t1, t2, t3, Vector3::up());
    Quad(b0, b1, t1, t0, Vector3::back());
    Quad(b3, b2, t2, t3, Vector3::forward());
    Quad(b0, b3, t3, t0, Vector3::left());
    Quad(b1, b2, t2, t1, Vector3::right());
}

// Needs a normal for each position in `data`, which must not be this builder's own: the loop runs
// up to its size while adding to the lists.
void MeshBuilder::Append(const MeshData& data, const Matrix4x4& transform) {
    const auto base = static_cast<std::uint32_t>(data_.positions.size());
    // Columns of the matrix; their cross products make the cofactor matrix, which turns normals right under
    // any scale (under a mirror its sign is flipped back, so they keep pointing out).
    const Vector3 c0{transform(0, 0), transform(1, 0), transform(2, 0)};
    const Vector3 c1{transform(0, 1), transform(1, 1), transform(2, 1)};
    const Vector3 c2{transform(0, 2), transform(1, 2), transform(2, 2)};
    // For a scale of (2, 1, 1) these are (1, 0, 0), (0, 2, 0) and (0, 0, 2), so a normal leaning
    // equally to X and Y ends up leaning more to Y, as the stretched surface needs.
    const Vector3 r0 = Vector3::Cross(c1, c2), r1 = Vector3::Cross(c2, c0), r2 = Vector3::Cross(c0, c1);
    const float sign = Vector3::Dot(c0, r0) < 0 ? -1.0f : 1.0f;
    const bool coloured = data.colors.size() == data.positions.size();
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        data_.positions.push_back(transform.MultiplyPoint(data.positions[i]));
        const Vector3 n = data.normals[i];
        data_.normals.push_back(((r0 * n.x + r1 * n.y + r2 * n.z) * sign).normalized());
        data_.colors.push_back(coloured ? data.colors[i] : color_);
    }
    // A mirror turns the faces inside out: each triangle is wound the other way to stay outward.
    for (std::size_t t = 0; t + 2 < data.indices.size(); t += 3) {
        data_.indices.push_back(base + data.indices[t]);
        data_.indices.push_back(base + data.indices[sign < 0 ? t + 2 : t + 1]);
        data_.indices.push_back(base + data.indices[sign < 0 ? t + 1 : t + 2]);
    }
}

// Normals are directions and turn without the pivot. A rotation keeps the winding, so the indices
// stay as they are.
void MeshBuilder::RotateY(std::size_t firstVertex, Vector3 pivot, float yaw) {
    const float a = yaw * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
    // A positive yaw turns +Z toward +X.
    const auto turn = [c, s](Vector3 v) { return Vector3{v.x * c + v.z * s, v.y, -v.x * s + v.z * c}; };
    for (std::size_t i = firstVertex; i < data_.positions.size(); ++i) {
        data_.positions[i] = pivot + turn(data_.positions[i] - pivot);
        data_.normals[i] = turn(data_.normals[i]);
    }
}

MeshData MeshBuilder::Finish() {
    if (!data_.positions.empty()) {
        data_.boundsMin = data_.boundsMax = data_.positions.front();
        for (Vector3 p : data_.positions) {
            data_.boundsMin = {std::min(data_.boundsMin.x, p.x), std::min(data_.boundsMin.y, p.y),
                               std::min(data_.boundsMin.z, p.z)};
            data_.boundsMax = {std::max(data_.boundsMax.x, p.x), std::max(data_.boundsMax.y, p.y),
                               std::max(data_.boundsMax.z, p.z)};
        }
    }
    MeshData out = std::move(data_);
    // Moving leaves the old bounds behind and the vectors in an unspecified state, so the data is
    // reset before reuse. The current colour stays.
    data_ = MeshData{};
    return out;
}

}  // namespace engine
