/*
 * Works out the longer rotations, interpolations and matrices. The rotation builders lean on one
 * another: Euler angles are three axis turns multiplied, and a look direction parallel to its up
 * vector falls back to the shortest turn between two directions. Input without a usable direction
 * or length gives a default, such as the identity or a zero angle, instead of a division by zero.
 * Nothing here keeps state between calls.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace engine {

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    Vector3 diff = target - current;
    float dist = diff.magnitude();
    // Within reach the target itself is returned, so the step does not overshoot and the division
    // below does not meet a zero length. From (0,0,0) to (10,0,0) with a limit of 3 the result is
    // (3,0,0).
    if (dist <= maxDistance || dist == 0.0f)
        return target;
    return current + diff / dist * maxDistance;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f)
        return 0.0f;
    // atan2 of the sine and cosine parts stays accurate near 0 and 180 degrees, where acos of the cosine
    // alone rounds small angles to zero.
    return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

// The axis may have any length; one too short to normalise gives the identity. The quaternion
// holds half the angle, so 90 degrees about up is (0, 0.7071, 0, 0.7071).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f)
        return identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // The rightmost factor acts on a vector first, which gives the order z, x, y. Reordering the
    // factors changes the rotation.
    return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) * AngleAxis(z, Vector3::forward());
}

namespace {
// Rotation from an orthonormal basis given as the three columns.
Quaternion FromBasis(Vector3 xc, Vector3 yc, Vector3 zc) {
    float m00 = xc.x, m01 = yc.x, m02 = zc.x;
    float m10 = xc.y, m11 = yc.y, m12 = zc.y;
    float m20 = xc.z, m21 = yc.z, m22 = zc.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch takes the root of a component that is well away from zero, since the other three
    // are divided by it. A half turn about Y has the diagonal -1, 1, -1 and trace -1, so the third
    // branch runs with s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}
}  // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 zc = forward.normalized();
    if (zc.sqrMagnitude() == 0.0f)
        return identity();
    Vector3 xc = Vector3::Cross(up, zc);
    // With up parallel to forward, or zero, there is no sideways direction to build from, so the
    // shortest turn from +Z is used.
    if (xc.sqrMagnitude() < 1e-12f)
        return FromToRotation(Vector3::forward(), zc);
    xc = xc.normalized();
    // The given up is only a hint: the real one is rebuilt perpendicular to forward. The cross
    // product of two perpendicular unit vectors already has length 1.
    Vector3 yc = Vector3::Cross(zc, xc);
    return FromBasis(xc, yc, zc);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f)
        return identity();
    if (d <= -1.0f + 1e-6f) {
        // For opposite directions the cross product of the two vanishes, and any perpendicular
        // axis gives a valid half turn. The second choice serves vectors that lie along X
        // themselves.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f)
            axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product and 1 + cosine are the half-angle quaternion times a common factor, so
    // normalising replaces the trigonometry. From +Z to +X this is (0, 1, 0, 1), which becomes 90
    // degrees about Y.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // Negating b keeps its rotation but makes the blend take the shorter way.
    if (Dot(a, b) < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close together, the sine divided by below nears zero, so a straight blend takes over; 0.9995
    // is a theta of about 1.8 degrees.
    if (d > 0.9995f) {
        return Normalize(
            {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    }
    float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. A t outside that range carries on
    // along the same arc.
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // Half the angle of the rotation from a to b, from its sine and cosine parts: acos of the dot product
    // would read every angle below about 0.16 degrees as zero. The ratio makes it independent of the inputs'
    // lengths, and the absolute cosine picks the shorter way round (q and -q are the same rotation).
    Quaternion d = Inverse(a) * b;
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::fabs(d.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // The limit becomes a fraction of the whole turn: 30 degrees out of 90 is t = 1/3. Equal
    // rotations returned above, so the divisor is not zero.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::eulerAngles() const {
    // Worked in double: near x = 90 degrees the y and z angles come from matrix elements of the size of
    // cos(x), and float rounding there would turn the readback by a tenth of a degree.
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n < 1e-12)
        return {};
    double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    // Matrix elements needed for the Y-X-Z decomposition of R = Ry * Rx * Rz.
    double m02 = 2 * (qx * qz + qw * qy);
    double m12 = 2 * (qy * qz - qw * qx);
    double m22 = 1 - 2 * (qx * qx + qy * qy);
    double m10 = 2 * (qx * qy + qw * qz);
    double m11 = 1 - 2 * (qx * qx + qz * qz);
    double m00 = 1 - 2 * (qy * qy + qz * qz);
    double m20 = 2 * (qx * qz - qw * qy);
    // m10 and m11 are cos(x) times the sine and cosine of z, so their length is the size of
    // cos(x). As it is not negative, x comes out between -90 and 90 before wrapping: Euler(100, 0,
    // 0) reads back as (80, 180, 180), the same rotation.
    double cosX = std::hypot(m10, m11);
    // atan2 rather than asin(-m12): asin loses precision as its argument nears 1.
    double ex = std::atan2(-m12, cosX);
    double ey, ez;
    if (cosX > 1e-6) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // x = +-90: y and z turn about the same axis; all of it is given to y.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    // Brings an angle into [0, 360): -90 degrees becomes 270.
    auto wrap = [](double radians) {
        double deg = std::fmod(radians * (180.0 / 3.14159265358979323846), 360.0);
        if (deg < 0.0)
            deg += 360.0;
        auto r = static_cast<float>(deg);
        // Values just below 360 round up to it in float; -0 would print as such.
        return r >= 360.0f || r == 0.0f ? 0.0f : r;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

// The camera looks along -Z: a point at z = -n ends at depth -1 and one at z = -f at +1, once
// divided by w, which is -z. n and f must differ.
Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
    Matrix4x4 r;
    float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
    // A new matrix is the identity, and its last diagonal element has to be 0 here for w to be -z
    // alone.
    for (float& v : r.m)
        v = 0;
    r(0, 0) = t / aspect;
    r(1, 1) = t;
    r(2, 2) = -(f + n) / (f - n);
    r(2, 3) = -2.0f * f * n / (f - n);
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Orthographic(float l, float rt, float b, float t, float n, float f) {
    Matrix4x4 r;
    // Maps each range to [-1, 1] and keeps the identity's last row, so w stays 1. With l = -2 and
    // rt = 6 the scale is 0.25 and the offset -0.5, which takes -2 to -1 and 6 to 1.
    r(0, 0) = 2.0f / (rt - l);
    r(1, 1) = 2.0f / (t - b);
    r(2, 2) = -2.0f / (f - n);
    r(0, 3) = -(rt + l) / (rt - l);
    r(1, 3) = -(t + b) / (t - b);
    r(2, 3) = -(f + n) / (f - n);
    return r;
}

// For directions: the translation column is left out and there is no divide by w, but scale still
// applies.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {(*this)(0, 0) * v.x + (*this)(0, 1) * v.y + (*this)(0, 2) * v.z,
            (*this)(1, 0) * v.x + (*this)(1, 1) * v.y + (*this)(1, 2) * v.z,
            (*this)(2, 0) * v.x + (*this)(2, 1) * v.y + (*this)(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // inv is filled with the adjugate, which becomes the inverse once divided by the determinant.
    // Transposing a matrix transposes its inverse, so the same formulas hold for row-major or
    // column-major storage.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A matrix that cannot be inverted, such as one with a scale of 0 on an axis, gives the
    // identity, and the caller gets no other sign of it.
    if (std::fabs(det) < 1e-20f)
        return r;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] * invDet;
    return r;
}

}  // namespace engine
