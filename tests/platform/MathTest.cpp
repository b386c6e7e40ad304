/*
 * Pins down the numeric conventions of Quaternion, Vector3, Mathf and Matrix4x4: turn directions,
 * the order of Euler turns, readback ranges, rounding and clamping. Each test walks a local table
 * of inputs and expected results. Rotations are judged by what they do to vectors or by the angle
 * between them, not by their four components, because q and -q are the same rotation. Vectors go
 * through Near and Euler triples through NearAngles, and both print the two values on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>

#include "platform/core/Math.h"

namespace engine {

// Stands in engine itself and not in the unnamed namespace below, so that gtest's own printing
// code can find it through argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {

constexpr float kTol = 1e-4f;

testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = kTol) {
    if ((actual - expected).magnitude() <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

// Euler triples compared round the circle: 359.99997 and 0 are the same angle.
testing::AssertionResult NearAngles(Vector3 actual, Vector3 expected, float tol) {
    const float worst = std::fmax(std::fabs(Mathf::DeltaAngle(actual.x, expected.x)),
                                  std::fmax(std::fabs(Mathf::DeltaAngle(actual.y, expected.y)),
                                            std::fabs(Mathf::DeltaAngle(actual.z, expected.z))));
    if (worst <= tol)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

Quaternion Negated(Quaternion q) {
    return {-q.x, -q.y, -q.z, -q.w};
}
Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

// What a rotation does to a vector: this is what every convention of the game comes down to.
TEST(MathTest, RotationsTurnVectorsByTheGameConventions) {
    const Vector3 right = Vector3::right(), up = Vector3::up(), forward = Vector3::forward();
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 in, out;
    };
    // Worked row: Euler(0, 90, 90) on up. The z turn comes first and takes up to left, then the y
    // turn takes left to forward. With y first, up would stay put and z would end at left. The
    // rows that look straight up or down check only where forward goes.
    const Case cases[] = {
        {"yaw 90 turns forward into right", Yaw(90), forward, right},
        {"yaw 90 turns right into back", Yaw(90), right, Vector3::back()},
        {"yaw -90 turns forward into left", Yaw(-90), forward, Vector3::left()},
        {"pitch 90 turns forward down", Quaternion::Euler(90, 0, 0), forward, Vector3::down()},
        {"roll 90 turns right up", Quaternion::Euler(0, 0, 90), right, up},
        // Each composed case gives a different answer for any other order of the three turns.
        {"z before y", Quaternion::Euler(0, 90, 90), up, forward},
        {"z before x", Quaternion::Euler(90, 0, 90), right, forward},
        {"x before y", Quaternion::Euler(90, 90, 0), up, right},
        {"z, x, y about world axes", Quaternion::Euler(90, 90, 90), forward, Vector3::down()},
        {"angle-axis about up is a yaw", Quaternion::AngleAxis(90, up), forward, right},
        {"look along right", Quaternion::LookRotation(right), forward, right},
        {"look along right keeps up", Quaternion::LookRotation(right), up, up},
        {"look along right: right axis is back", Quaternion::LookRotation(right), right, Vector3::back()},
        {"look diagonally up", Quaternion::LookRotation({0, 1, 1}), forward, {0, h, h}},
        {"look diagonally up tilts up back", Quaternion::LookRotation({0, 1, 1}), up, {0, h, -h}},
        {"look with a given up", Quaternion::LookRotation(forward, right), up, right},
        {"look with an unnormalised forward", Quaternion::LookRotation({0, 0, -5}), forward, Vector3::back()},
        {"look straight up (up is degenerate)", Quaternion::LookRotation(up), forward, up},
        {"look straight down (up is degenerate)", Quaternion::LookRotation({0, -2, 0}), forward,
         Vector3::down()},
        {"look along nothing is no rotation", Quaternion::LookRotation(Vector3::zero()), forward, forward},
        {"lerp halfway", Quaternion::Lerp(Quaternion::identity(), Yaw(90), 0.5f), forward, {h, 0, h}},
        {"lerp takes the shorter arc to -q",
         Quaternion::Lerp(Quaternion::identity(), Negated(Yaw(90)), 0.5f),
         forward,
         {h, 0, h}},
        {"lerp clamps t above 1", Quaternion::Lerp(Quaternion::identity(), Yaw(90), 3.0f), forward, right},
        {"lerp clamps t below 0", Quaternion::Lerp(Quaternion::identity(), Yaw(90), -1.0f), forward, forward},
        {"slerp takes the shorter arc to -q",
         Quaternion::Slerp(Quaternion::identity(), Negated(Yaw(90)), 0.5f),
         forward,
         {h, 0, h}},
        {"from-to", Quaternion::FromToRotation(forward, up), forward, up},
        {"from-to opposite", Quaternion::FromToRotation(forward, Vector3::back()), forward, Vector3::back()},
        {"inverse undoes", Quaternion::Inverse(Yaw(90)) * Yaw(90), right, right},
        {"product applies the right factor first", Quaternion::Euler(90, 0, 0) * Yaw(90), forward, right},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.rotation * c.in, c.out)) << c.name;
}

TEST(MathTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, readBack;
    };
    // Pitch reads back within 90 degrees of level, as 0 to 90 or 270 to 360, so 120 returns as
    // pitch 60 with yaw and roll both at 180. At pitch 90 the shared axis gives yaw minus roll, 30
    // - 20 = 10; at -90 it gives the sum, 30 + 20 = 50.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, 0}, {0, 0, 0}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 450, 0}, {0, 90, 0}},
        {{0, -720, 0}, {0, 0, 0}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{270, 0, 0}, {270, 0, 0}},
        {{120, 0, 0}, {60, 180, 180}},
        {{0, 0, -45}, {0, 0, 315}},
        {{-1e-5f, -1e-5f, -1e-5f}, {0, 0, 0}},
        {{45, 180, 0}, {45, 180, 0}},
        // Gimbal: y and z turn about the same axis; the readback gives all of it to y.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
        // Just short of the gimbal every angle still reads back.
        {{89.9f, 30, 20}, {89.9f, 30, 20}},
        {{-89.5f, 30, 20}, {270.5f, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler" << c.in);
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.eulerAngles();
        EXPECT_TRUE(NearAngles(e, c.readBack, 2e-3f));
        // The range is half open. The hard row is -0.00001: adding 360 in float arithmetic rounds
        // to 360 itself, because floats just below 360 are about 0.00003 apart. The signbit check
        // also rejects -0, which would pass the >= 0 check.
        for (float angle : {e.x, e.y, e.z}) {
            EXPECT_GE(angle, 0.0f);
            EXPECT_LT(angle, 360.0f);
            EXPECT_FALSE(std::signbit(angle));
        }
        // The readback may differ from the input triple but has to describe the same rotation, as
        // with 120 and (60, 180, 180).
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), q), 1e-3f);
    }
}

TEST(MathTest, AngleBetweenRotations) {
    struct Case {
        const char* name;
        Quaternion a, b;
        float degrees;
    };
    // The smaller way round counts, so a yaw of 270 is 90. The row of a hundredth of a degree
    // rules out a plain arc cosine of a float dot product: the cosine of the half angle is about 1
    // - 0.0000000038, which rounds to 1 and would read as 0, outside the tolerance of 0.002.
    const Case cases[] = {
        {"same", Yaw(30), Yaw(30), 0},
        {"q and -q are one rotation", Yaw(30), Negated(Yaw(30)), 0},
        {"quarter turn", Quaternion::identity(), Yaw(90), 90},
        {"quarter turn to -q", Quaternion::identity(), Negated(Yaw(90)), 90},
        {"half turn", Quaternion::identity(), Yaw(180), 180},
        {"three quarters is a quarter the other way", Quaternion::identity(), Yaw(270), 90},
        {"about another axis", Quaternion::Euler(0, 0, 10), Quaternion::Euler(0, 0, 55), 45},
        {"a tenth of a degree", Quaternion::identity(), Yaw(0.1f), 0.1f},
        {"a hundredth of a degree", Yaw(40), Yaw(40.01f), 0.01f},
        {"unnormalised inputs", Quaternion{0, 0, 0, 2}, Quaternion{0, 3, 0, 3}, 90},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.degrees, 2e-3f) << c.name;
}

TEST(MathTest, RotateTowardsTurnsByAtMostTheStepAndNeverPast) {
    struct Case {
        Quaternion from, to;
        float maxDegrees;
        float turned;  // angle from `from` after the step
    };
    const Case cases[] = {
        {Quaternion::identity(), Yaw(90), 30, 30},
        {Quaternion::identity(), Yaw(90), 90, 90},
        {Quaternion::identity(), Yaw(90), 200, 90},
        {Quaternion::identity(), Negated(Yaw(90)), 30, 30},
        {Yaw(10), Yaw(10.2f), 0.05f, 0.05f},
        {Yaw(10), Yaw(10.2f), 1, 0.2f},
        {Quaternion::Euler(0, 0, 10), Quaternion::Euler(80, 0, 10), 45, 45},
        {Yaw(50), Yaw(50), 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.maxDegrees);
        const Quaternion r = Quaternion::RotateTowards(c.from, c.to, c.maxDegrees);
        // The two checks together put r on the shorter arc, since the angle turned and the angle
        // left must add up to the whole. From roll 10 to pitch 80 with roll 10 is 80 degrees, so a
        // step of 45 leaves 35.
        const float total = Quaternion::Angle(c.from, c.to);
        EXPECT_NEAR(Quaternion::Angle(c.from, r), c.turned, 2e-3f);
        EXPECT_NEAR(Quaternion::Angle(r, c.to), total - c.turned, 2e-3f);
    }
}

TEST(MathTest, MoveTowardsStepsByAtMostTheDistanceAndNeverPast) {
    struct ScalarCase {
        float current, target, maxDelta, expected;
    };
    const ScalarCase scalars[] = {
        {0, 10, 3, 3}, {0, 10, 10, 10}, {0, 10, 25, 10}, {5, -5, 4, 1}, {5, -5, 100, -5}, {2, 2, 1, 2},
    };
    for (const ScalarCase& c : scalars) {
        // Compared exactly: a step that reaches the target must return the target itself, and the
        // other results are whole numbers that a float holds exactly.
        EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }

    struct VectorCase {
        Vector3 current, target;
        float maxDistance;
        Vector3 expected;
    };
    // The way to (3, 4, 0) is 5 units long, so a step of 2.5 ends halfway at (1.5, 2, 0). The last
    // row starts on its target, where dividing by the distance to get a direction would be 0 / 0.
    const VectorCase vectors[] = {
        {{0, 0, 0}, {0, 0, 10}, 4, {0, 0, 4}}, {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},  {{1, 1, 1}, {3, 4, 1}, 50, {3, 4, 1}},
        {{1, 2, 3}, {1, 2, 3}, 1, {1, 2, 3}},
    };
    for (const VectorCase& c : vectors) {
        EXPECT_TRUE(Near(Vector3::MoveTowards(c.current, c.target, c.maxDistance), c.expected))
            << c.current << " -> " << c.target << " by " << c.maxDistance;
    }
    // Past the target is never reached, not even by rounding.
    EXPECT_EQ(Vector3::MoveTowards({0.1f, 0.2f, 0.3f}, {0.7f, -0.4f, 1.9f}, 1e6f),
              (Vector3{0.7f, -0.4f, 1.9f}));
}

TEST(MathTest, RoundToIntSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    };
    // Adding 0.5 and rounding down would send 2.5 to 3; a tie goes to the even neighbour, 2. The
    // last row is a true tie, since floats near a million are 0.0625 apart and hold 1000000.5
    // exactly.
    const Case cases[] = {{2.5f, 2},  {3.5f, 4}, {4.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},
                          {-0.5f, 0}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {0.0f, 0},   {1e6f + 0.5f, 1000000}};
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

TEST(MathTest, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float current, target, delta;
    };
    // Results lie above -180 and up to 180, so an exact half turn is +180 in both directions.
    // Whole turns drop out: 0 to 750 leaves 750 - 720 = 30, and 10 to 350 is 340 - 360 = -20.
    const Case cases[] = {{0, 90, 90},    {0, 270, -90}, {10, 350, -20}, {350, 10, 20},
                          {0, 180, 180},  {180, 0, 180}, {0, 750, 30},   {-30, 30, 60},
                          {0, -190, 170}, {720, 0, 0},   {90, -270, 0},  {359, 1, 2}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f)
            << c.current << " -> " << c.target;
    }
}

TEST(MathTest, MatrixTrsAgreesWithTransformAndInverseUndoesIt) {
    struct Case {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    const Case cases[] = {
        {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
        {{1, 2, 3}, Yaw(90), {1, 1, 1}},
        {{0, -63, 80}, Yaw(134), {2, 2, 2}},
        {{-4, 0.5f, 7}, Quaternion::Euler(30, -45, 10), {1, 3, 0.5f}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, -1}, {-3, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position << " scaled " << c.scale);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, c.rotation, c.scale);
        const Matrix4x4 inv = m.Inverse();
        for (const Vector3& p : points) {
            const Vector3 world = m.MultiplyPoint(p);
            // Scale comes first, then rotation, then position. With position (1, 2, 3), yaw 90 and
            // scale 1, the point (1, 0, 0) turns to (0, 0, -1) and lands on (1, 2, 2).
            // MultiplyVector leaves the position out.
            EXPECT_TRUE(Near(world, c.position + c.rotation * Vector3::Scale(c.scale, p), 1e-3f));
            EXPECT_TRUE(Near(m.MultiplyVector(p), c.rotation * Vector3::Scale(c.scale, p), 1e-3f));
            EXPECT_TRUE(Near(inv.MultiplyPoint(world), p, 1e-3f));
        }
        const Matrix4x4 product = m * inv;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(product(row, col), row == col ? 1.0f : 0.0f, 1e-4f);
        }
    }
}

}  // namespace
}  // namespace engine
