/*
 * Checks the transform hierarchy: reparenting, conversion between local and world space, kept
 * matrices and positions, and lookup by path. Most tests build a small chain of objects from a
 * table of placements and compare the transform with a second way of reaching the same answer,
 * such as its matrix, the inverse conversion or a product written out in the test. General
 * placements are compared within a tolerance, while the tests about identity containers compare
 * bit by bit, because there a shortcut must give exactly what the full arithmetic gives.
 */
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/GameObject.h"

namespace engine {
namespace {

// Prints six decimals for each part, so a very small value reads as 0.000000 in a failure message.
std::string Text(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// The tolerance is an absolute distance, not relative to the size of the vectors. A NaN anywhere
// fails, because the comparison with it is false.
testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    if ((actual - expected).magnitude() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << Text(actual) << " is not " << Text(expected);
}

// Left-out members mean no offset, no turn and scale one, so {{3, -2, 5}} is a pure move and {} is
// the identity.
struct Placement {
    Vector3 position{};
    Vector3 euler{};
    Vector3 scale{1, 1, 1};
};

// The values are set after the object has its parent, so they are local to that parent.
GameObject* Place(const char* name, const Placement& p, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(p.position);
    go->transform()->SetLocalEulerAngles(p.euler);
    go->transform()->SetLocalScale(p.scale);
    return go;
}

class TransformTest : public test::EngineFixture {};

TEST_F(TransformTest, SetParentKeepsTheWorldPlacement) {
    struct Case {
        const char* name;
        Placement grandparent;
        Placement parent;
    };
    // Every grandparent and parent here is scaled evenly on all axes. An uneven scale above a
    // turned child would shear it, and no position, rotation and scale of the child could then
    // keep its world placement.
    const std::vector<Case> cases = {
        {"moved parent", {}, {{3, -2, 5}}},
        {"turned parent", {}, {{}, {0, 90, 0}}},
        {"turned and scaled parent", {}, {{1, 2, 3}, {30, 45, 10}, {2, 2, 2}}},
        {"scaled parent under a turned grandparent",
         {{-4, 0, 1}, {0, -60, 20}, {3, 3, 3}},
         {{1, 1, 0}, {10, 0, 0}, {0.5f, 0.5f, 0.5f}}},
    };
    // The child starts without a parent, so these local values are its world placement too.
    const Placement world{{1, 2, 3}, {10, 20, 30}, {1, 2, 0.5f}};
    // A point off the child's origin moves when any of position, turn or scale is wrong, so it
    // checks all three together.
    const Vector3 probe{0.3f, -1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* grandparent = Place("grandparent", c.grandparent)->transform();
        Transform* parent = Place("parent", c.parent, grandparent)->transform();
        Transform* child = Place("child", world)->transform();
        // Taken before the reparenting, as the values to compare with afterwards.
        const Quaternion rotation = child->rotation();
        const Vector3 probeInWorld = child->TransformPoint(probe);

        child->SetParent(parent);
        EXPECT_EQ(child->parent(), parent);
        EXPECT_TRUE(Near(child->position(), world.position));
        // The angle between the rotations is compared, not their parts, because a quaternion and
        // its negative describe the same turn.
        EXPECT_LT(Quaternion::Angle(child->rotation(), rotation), 0.01f);
        EXPECT_TRUE(Near(child->lossyScale(), world.scale));
        EXPECT_TRUE(Near(child->TransformPoint(probe), probeInWorld));

        // Leaving the parent keeps the world placement as well, so the local values must return to
        // the original ones after the trip through the parent's space.
        child->SetParent(nullptr);
        EXPECT_TRUE(Near(child->localPosition(), world.position));
        EXPECT_TRUE(Near(child->localScale(), world.scale));

        // With false the local values stay and the world placement changes instead. Under the
        // parent moved by (3, -2, 5), local (1, 2, 3) lands at (4, 0, 8).
        child->SetParent(parent, false);
        EXPECT_TRUE(Near(child->localPosition(), world.position)) << "keeps its local values";
        EXPECT_TRUE(Near(child->localScale(), world.scale));
    }
}

TEST_F(TransformTest, WorldPlacementAgreesWithTheMatrixAndRoundTrips) {
    struct Case {
        const char* name;
        Placement grandparent, parent, child;
    };
    // The later cases put turned objects under uneven scales. In the second, the parent sits at x
    // 1 under a scale of 2, so at world x 2; its quarter turn takes the child's offset off the
    // stretched axis, and the child is at x 2 as well, not at 4.
    const std::vector<Case> cases = {
        {"uniform scales",
         {{1, 0, 0}, {0, 30, 0}, {2, 2, 2}},
         {{0, 1, 0}, {15, 0, 0}, {0.5f, 0.5f, 0.5f}},
         {{0, 0, 2}, {0, 0, 45}}},
        {"stretched grandparent, turned parent", {{}, {}, {2, 1, 1}}, {{1, 0, 0}, {0, 90, 0}}, {{1, 0, 0}}},
        {"stretched and turned all the way down",
         {{0, 3, 0}, {0, 0, 30}, {1, 3, 1}},
         {{1, 2, 0}, {45, 0, 0}, {2, 1, 1}},
         {{0, 1, 1}, {0, 60, 0}, {1, 1, 0.5f}}},
    };
    const Vector3 local{1, 2, 3};
    const Vector3 world{-2, 5, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* grandparent = Place("grandparent", c.grandparent)->transform();
        Transform* parent = Place("parent", c.parent, grandparent)->transform();
        Transform* child = Place("child", c.child, parent)->transform();
        // Copied before SetPosition below, so it describes the placement as first built.
        const Matrix4x4 m = child->localToWorldMatrix();

        // Multiplying the origin leaves the translation of the matrix, which has to be the world
        // position.
        EXPECT_TRUE(Near(child->position(), m.MultiplyPoint({})));
        EXPECT_TRUE(Near(child->TransformPoint(local), m.MultiplyPoint(local)));
        // The round trip is made in both directions, starting once from a local and once from a
        // world point, so an error in one conversion cannot hide behind the other.
        EXPECT_TRUE(Near(child->InverseTransformPoint(child->TransformPoint(local)), local));
        EXPECT_TRUE(Near(child->TransformPoint(child->InverseTransformPoint(world)), world));

        // SetPosition has to work back through the turned and stretched parents to a local
        // position; the matrix afterwards must lead to the same world point.
        child->SetPosition(world);
        EXPECT_TRUE(Near(child->position(), world));
        EXPECT_TRUE(Near(child->localToWorldMatrix().MultiplyPoint({}), world));
    }
}

// A transform keeps the matrix of its local values and the local position its last SetPosition worked out;
// whatever changes in the chain afterwards, putting it at the same world position again and reading its world
// placement must agree with the chain as it now is. InverseTransformPoint keeps nothing, so it is the check.
TEST_F(TransformTest, KeptPlacementsFollowEveryChangeInTheChain) {
    struct Chain {
        // The last transform stands outside the chain, with a turn and an uneven scale of its own,
        // and serves as a new parent.
        Transform *grandparent, *parent, *child, *other;
    };
    struct Case {
        const char* name;
        std::function<void(const Chain&)> change;
    };
    // Each case changes one thing at one level of the chain. The first changes nothing, so there a
    // kept result is still right and may be used again.
    const std::vector<Case> cases = {
        {"nothing", [](const Chain&) {}},
        {"grandparent moved",
         [](const Chain& c) {
             c.grandparent->SetLocalPosition({4, -1, 2});
         }},
        {"grandparent turned",
         [](const Chain& c) {
             c.grandparent->SetLocalEulerAngles({0, 75, 10});
         }},
        {"parent scaled",
         [](const Chain& c) {
             c.parent->SetLocalScale({2, 0.5f, 1});
         }},
        {"parent put under another", [](const Chain& c) { c.parent->SetParent(c.other, false); }},
        {"child put under another", [](const Chain& c) { c.child->SetParent(c.other, false); }},
        {"child turned",
         [](const Chain& c) {
             c.child->SetLocalEulerAngles({20, 0, 40});
         }},
        {"child scaled",
         [](const Chain& c) {
             c.child->SetLocalScale({1, 3, 1});
         }},
    };
    const Vector3 world{-2, 5, 0.5f};
    const Vector3 probe{0.3f, -1, 2};
    for (const Case& c : cases) {
        // Each change is tried twice: once with the parent's world matrix read in between, which
        // may refresh what is kept, and once with the next SetPosition being the first to meet the
        // change.
        for (bool readBetween : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readBetween ? ", world read before" : ""));
            Chain chain{};
            chain.grandparent = Place("grandparent", {{1, 0, 0}, {0, 30, 0}, {2, 2, 2}})->transform();
            chain.parent =
                Place("parent", {{0, 1, 0}, {15, 0, 0}, {0.5f, 1, 1}}, chain.grandparent)->transform();
            chain.child = Place("child", {{0, 0, 2}, {0, 0, 45}}, chain.parent)->transform();
            chain.other = Place("other", {{-3, 2, 1}, {0, -40, 0}, {1, 1, 3}})->transform();
            (void)chain.child->worldMatrix();
            (void)chain.other->worldMatrix();
            // First placement at the target, so that there is a worked-out local position that the
            // change can make out of date.
            chain.child->SetPosition(world);
            (void)chain.child->worldMatrix();

            c.change(chain);
            if (readBetween)
                (void)chain.child->parent()->worldMatrix();
            // The target is the same as before, so a transform that compared only the requested
            // position would keep its old local one and end up in the wrong place.
            chain.child->SetPosition(world);

            // The parent is looked up again here, because one of the cases gives the child a
            // different one.
            EXPECT_TRUE(
                Near(chain.child->localPosition(), chain.child->parent()->InverseTransformPoint(world)));
            EXPECT_TRUE(Near(chain.child->position(), world));
            EXPECT_TRUE(Near(chain.child->InverseTransformPoint(chain.child->TransformPoint(probe)), probe));
            EXPECT_TRUE(
                Near(chain.parent->InverseTransformPoint(chain.parent->TransformPoint(probe)), probe));
        }
    }
}

// Undoing a local placement as the general inverse does: the offset taken away, the turn undone, the scale
// divided out.
Vector3 Undo(Vector3 p, Vector3 position, Quaternion rotation, Vector3 scale) {
    // The steps run in the reverse order of placing a point: offset, then turn, then scale. With
    // offset 1, no turn and scale 2 on an axis, 7 goes to 6 and then to 3. An axis with scale zero
    // gives 0 and is not divided.
    p = Quaternion::Inverse(rotation) * (p - position);
    return {scale.x != 0 ? p.x / scale.x : 0.0f, scale.y != 0 ? p.y / scale.y : 0.0f,
            scale.z != 0 ? p.z / scale.z : 0.0f};
}

// Compares memory, not values: == would take -0 for 0 and would find a NaN unequal to itself.
bool SameBits(Vector3 a, Vector3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Containers with the identity placement hand a point on unchanged where undoing them would give it back bit
// for bit; the points where it would not (-0, infinities, NaN) and zeros of either sign in the container
// must come out as the general inverse makes them.
TEST_F(TransformTest, UndoingAnIdentityContainerKeepsEveryBitOfThePoint) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Ordinary values stand beside zeros of both signs, the smallest denormal, very large numbers,
    // infinities and NaN, each mixed with plain parts so that one odd part can be seen acting on
    // the others.
    const std::vector<Vector3> points{{1.5f, -2.25f, 300.0f}, {0.0f, 0.0f, 0.0f},   {-0.0f, 4.0f, -0.0f},
                                      {tiny, -tiny, 1e30f},   {-1e30f, 7.0f, 0.0f}, {inf, 1.0f, 2.0f},
                                      {1.0f, -inf, 2.0f},     {nan, 1.0f, 2.0f},    {3.0f, 4.0f, -nan}};
    struct Container {
        const char* name;
        Vector3 position;
        Quaternion rotation;
    };
    // Both containers compare equal to the identity with ==, but not in their bits. The sign
    // matters: -0 minus 0 stays -0, while -0 minus -0 gives +0.
    const std::vector<Container> containers{
        {"zeros", {0, 0, 0}, {0, 0, 0, 1}},
        {"negative zeros", {-0.0f, 0.0f, -0.0f}, {-0.0f, 0.0f, -0.0f, 1}},
    };
    for (const Container& c : containers) {
        SCOPED_TRACE(c.name);
        GameObject* root = GameObject::Create("root");
        GameObject* box = GameObject::Create("box", root->transform());
        GameObject* leaf = GameObject::Create("leaf", box->transform());
        // Both levels get the same placement, so the expected value undoes it twice.
        for (GameObject* container : {root, box}) {
            container->transform()->SetLocalPosition(c.position);
            container->transform()->SetLocalRotation(c.rotation);
        }
        for (const Vector3 p : points) {
            SCOPED_TRACE(Text(p));
            const Vector3 undone =
                Undo(Undo(p, c.position, c.rotation, Vector3::one()), c.position, c.rotation, Vector3::one());
            EXPECT_TRUE(SameBits(box->transform()->InverseTransformPoint(p), undone));
            // SetPosition must arrive at the same bits as InverseTransformPoint, since it solves
            // for the local position through the same two containers.
            leaf->transform()->SetPosition(p);
            EXPECT_TRUE(SameBits(leaf->transform()->localPosition(), undone));
        }
        engine::Destroy(root);
        Step();
    }
}

// The same bits, or NaN on both sides (which NaN a product of two NaN makes is the compiler's choice).
bool SameFloat(float a, float b) {
    // The bits are compared first, so 0 and -0 count as different; only NaN is let through with
    // differing bits.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Under a parent placed at the identity the world values are taken from the local ones; where the products
// with the parent's could come out otherwise (-0 parts, infinities, NaN) they must be what the products make.
TEST_F(TransformTest, UnderAnIdentityParentTheWorldIsTheProductBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    // The odd values are chosen where copying and multiplying part ways. A -0 offset added to the
    // +0 terms of a matrix product becomes +0, and an infinite offset times a zero entry makes NaN
    // in the other rows.
    const std::vector<Case> cases{
        {"turned, moved and scaled", {1.5f, -2.0f, 300.0f}, Quaternion::Euler(10, 20, 30), {1, 2, 3}},
        {"-0 offset", {-0.0f, 0.0f, -0.0f}, Quaternion::identity(), {1, 1, 1}},
        {"-0 parts of the turn", {1, 2, 3}, {-0.0f, 0.6f, -0.0f, 0.8f}, {1, 1, 1}},
        {"half a turn", {0, 0, 0}, Quaternion::Euler(0, 180, 0), {1, 1, 1}},
        {"mirrored and flattened", {4, 5, 6}, Quaternion::Euler(0, 90, 0), {-1, 1, -0.0f}},
        {"infinitely far", {inf, 0, 0}, Quaternion::identity(), {1, 1, 1}},
        {"NaN scale", {0, 0, 0}, Quaternion::Euler(0, 45, 0), {nan, 1, 1}},
        {"infinite scale", {0, 0, 0}, Quaternion::Euler(0, 30, 0), {inf, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* root = GameObject::Create("root");
        // Root and box keep the placement they are created with, so the child has two identity
        // levels above it.
        GameObject* box = GameObject::Create("box", root->transform());
        GameObject* child = GameObject::Create("child", box->transform());
        GameObject* grandchild = Place("grandchild", {{1, 2, 3}, {0, 30, 0}, {2, 2, 2}}, child->transform());
        Transform* t = child->transform();
        t->SetLocalPosition(c.position);
        t->SetLocalRotation(c.rotation);
        t->SetLocalScale(c.scale);
        // The expected values repeat the products level by level, in the order of the chain and
        // with the identity factors left in, because leaving them out could change a sign of zero
        // or lose a NaN.
        const Matrix4x4 parent = Matrix4x4{} * Matrix4x4{};
        const Matrix4x4 world =
            parent * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        const Quaternion turn = Quaternion::identity() * Quaternion::identity() * t->localRotation();
        const Vector3 scale = Vector3::Scale(Vector3::Scale(Vector3::one(), Vector3::one()), t->localScale());
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(SameFloat(t->worldMatrix().m[i], world.m[i])) << "entry " << i;
        const Quaternion r = t->rotation();
        EXPECT_TRUE(SameFloat(r.x, turn.x) && SameFloat(r.y, turn.y) && SameFloat(r.z, turn.z) &&
                    SameFloat(r.w, turn.w));
        const Vector3 s = t->lossyScale();
        EXPECT_TRUE(SameFloat(s.x, scale.x) && SameFloat(s.y, scale.y) && SameFloat(s.z, scale.z));
        // Below a parent that is not at the identity the product is made as ever.
        const Transform* g = grandchild->transform();
        // Starts from the matrix computed in the test, not the one read from the child, so an
        // error in the child's matrix cannot cancel itself out here.
        const Matrix4x4 below =
            world * Matrix4x4::TRS(g->localPosition(), g->localRotation(), g->localScale());
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(SameFloat(g->worldMatrix().m[i], below.m[i])) << "entry " << i << " below";
        engine::Destroy(root);
        Step();
    }
}

// A path starts at the children of the transform and goes down one level for each name.
TEST_F(TransformTest, FindFollowsAPathOfChildNames) {
    Transform* car = GameObject::Create("Car")->transform();
    Transform* body = GameObject::Create("Body", car)->transform();
    Transform* wheel = GameObject::Create("Wheel", body)->transform();
    Transform* nut = GameObject::Create("Nut", wheel)->transform();
    Transform* lights = GameObject::Create("Lights", car)->transform();
    struct Case {
        const char* path;
        Transform* expected;
    };
    // "Wheel" alone is not found, since deeper levels are not searched, and neither is "Car", the
    // starting object itself. A path that skips a level or goes on past the last match gives null,
    // not the nearest hit.
    const std::vector<Case> cases = {
        {"Body", body},          {"Lights", lights}, {"Body/Wheel", wheel}, {"Body/Wheel/Nut", nut},
        {"Wheel", nullptr},      {"Car", nullptr},   {"Body/Nut", nullptr}, {"Body/Wheel/Nut/Bolt", nullptr},
        {"Nope/Wheel", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(car->Find(c.path), c.expected) << c.path;
}

// Tries the child, the grandchild and the object itself as the new parent. Each call is refused
// without effect, so the object stays a root.
TEST_F(TransformTest, SetParentRefusesToMakeACycle) {
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b", a)->transform();
    Transform* c = GameObject::Create("c", b)->transform();
    for (Transform* under : {b, c, a}) {
        a->SetParent(under);
        EXPECT_EQ(a->parent(), nullptr);
    }
    // The chain below is untouched as well: the grandchild still leads up to the same root, which
    // still has its single child.
    EXPECT_EQ(c->root(), a);
    EXPECT_EQ(a->childCount(), 1);
}

}  // namespace
}  // namespace engine
