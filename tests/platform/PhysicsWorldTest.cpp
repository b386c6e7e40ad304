/*
 * Builds small scenes of boxes and capsules and checks which pairs of bodies a PhysicsWorld
 * reports. Bodies are added, placed with SetTransform and brought up to date by Step, which
 * returns the pairs that began to overlap; Overlapping then answers for the state that Step left.
 * Tables of shapes and places drive the geometric checks, while the other tests play short
 * sequences of moves, switches, layer changes and removals. The last tests cover deferral: Defer
 * states how far an unplaced body may have gone, UpdatePairs names the bodies that must be placed
 * after all, and only then does Step close the frame. Their outcomes are held against simple
 * arithmetic, a freshly built world, or a second world that looks at every pair.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace engine {
namespace {

using BodyId = PhysicsWorld::BodyId;

// Trailing members can be left out of a case: {{0.9f, 0, 0}} gives a position alone, and {{}, {},
// {3, 1, 1}} a scale alone. Scale therefore defaults to one, so that leaving it out means
// unscaled.
struct Placement {
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
};

// The size is the full edge length, so Cube(1) reaches 0.5 from its center and two of them touch
// when their centers are 1 apart.
ShapeDesc Cube(float size, Vector3 center = {}) {
    return ShapeDesc::Box({size, size, size}, center);
}
// A thin rod along local x, three units long.
ShapeDesc Rod() {
    return ShapeDesc::Box({3, 0.1f, 0.1f});
}
// Lays the rod's long axis, local x, along the direction. The cases pass directions that are not
// of unit length, such as {1, 1, 0}.
Quaternion TurnXToward(Vector3 direction) {
    return Quaternion::FromToRotation(Vector3::right(), direction);
}

// The framework builds a new fixture for each test, so each one starts with an empty world whose
// ids begin at 0. Logging to stderr is off while a test runs, since some tests provoke errors on
// purpose, and listeners are used to count those.
class PhysicsWorldTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetStderrEnabled(false); }
    void TearDown() override { Log::SetStderrEnabled(true); }

    // Adds and places the body but does not step, so whatever it overlaps is reported by the
    // caller's next Step.
    BodyId AddAt(const ShapeDesc& shape, Placement at = {}, bool trigger = false, std::uintptr_t user = 0) {
        BodyId id = world.Add(shape, trigger, user);
        world.SetTransform(id, at.position, at.rotation, at.scale);
        return id;
    }
    // Also resets rotation and scale, so a turned or scaled body must be moved with SetTransform
    // instead.
    void MoveTo(BodyId id, Vector3 position) { world.SetTransform(id, position, {}, {1, 1, 1}); }

    PhysicsWorld world;
};

struct OverlapCase {
    const char* name;
    ShapeDesc shapeA;
    Placement a;
    ShapeDesc shapeB;
    Placement b;
    // Faces that just touch count as overlapping.
    bool overlap;
};

// Found by the test framework through the namespace of the argument; without it a failing case
// would be printed as raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsWorldOverlapTest : public PhysicsWorldTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(PhysicsWorldOverlapTest, ReportsEntryOnlyForRealOverlap) {
    const OverlapCase& c = GetParam();
    // Added first, so it gets the lower id, and a reported pair has the lower id in its first
    // place.
    BodyId a = AddAt(c.shapeA, c.a);
    BodyId b = AddAt(c.shapeB, c.b);
    auto entered = world.Step();
    // Must be an ASSERT, because the block below reads the first element.
    ASSERT_EQ(entered.size(), c.overlap ? 1u : 0u);
    if (c.overlap) {
        EXPECT_EQ(entered[0].a, a);
        EXPECT_EQ(entered[0].b, b);
    }
    EXPECT_EQ(world.Overlapping(a, b), c.overlap);
    // The question must not depend on the order of the ids, unlike the report, which has a fixed
    // one.
    EXPECT_EQ(world.Overlapping(b, a), c.overlap);
}

// Unit cubes meet up to a distance of 0.5 + 0.5 = 1, so 0.9 overlaps and 1.1 does not.
// Capsule(0.5f, 2) ends at y = 1, caps included: a half-unit box at 1.2 starts at 0.95 and is
// reached, one at 1.3 starts at 1.05 and is not. Beside the rounded cap, the box corner at (0.45,
// 0.95) lies inside the capsule's bounding box but 0.64 from the cap's center at y = 0.5, beyond
// the radius. With scale 3 a unit cube reaches 1.5, which with the other's 0.5 covers the distance
// of 1.8.
const OverlapCase kOverlapCases[] = {
    {"BoxesOverlapping", Cube(1), {}, Cube(1), {{0.9f, 0, 0}}, true},
    {"BoxesApart", Cube(1), {}, Cube(1), {{1.1f, 0, 0}}, false},
    {"TouchingFacesOverlap", Cube(1), {}, Cube(1), {{1, 0, 0}}, true},
    {"RodUnturnedMissesBox", Rod(), {}, Cube(0.5f), {{0.9f, 0.9f, 0}}, false},
    {"RodTurnedTowardBoxOverlaps", Rod(), {{}, TurnXToward({1, 1, 0})}, Cube(0.5f), {{0.9f, 0.9f, 0}}, true},
    // The turned rod's bounding box contains the box; only the narrow phase tells them apart.
    {"RodTurnedAwayMissesBoxInsideItsBounds",
     Rod(),
     {{}, TurnXToward({1, -1, 0})},
     Cube(0.5f),
     {{0.9f, 0.9f, 0}},
     false},
    {"ZeroRotationReadsAsNoneReaching", Rod(), {{}, {0, 0, 0, 0}}, Cube(0.5f), {{1.4f, 0, 0}}, true},
    {"ZeroRotationReadsAsNoneMissing", Rod(), {{}, {0, 0, 0, 0}}, Cube(0.5f), {{0.9f, 0.9f, 0}}, false},
    {"CapsuleCapReachesBox", ShapeDesc::Capsule(0.5f, 2), {}, Cube(0.5f), {{0, 1.2f, 0}}, true},
    {"CapsuleHeightIncludesCaps", ShapeDesc::Capsule(0.5f, 2), {}, Cube(0.5f), {{0, 1.3f, 0}}, false},
    {"CapsuleRoundedCapMissesBoxCorner",
     ShapeDesc::Capsule(0.5f, 2),
     {},
     Cube(0.5f),
     {{0.7f, 1.2f, 0}},
     false},
    {"CapsuleShorterThanDiameterIsSphere",
     ShapeDesc::Capsule(0.5f, 0.2f),
     {},
     Cube(0.5f),
     {{0, 0.8f, 0}},
     false},
    {"CapsuleAlongXReachesBox", ShapeDesc::Capsule(0.25f, 3, 0), {}, Cube(0.5f), {{1.3f, 0, 0}}, true},
    {"CapsuleAlongYMissesBoxOnX", ShapeDesc::Capsule(0.25f, 3, 1), {}, Cube(0.5f), {{1.3f, 0, 0}}, false},
    {"CapsuleAlongZReachesBox", ShapeDesc::Capsule(0.25f, 3, 2), {}, Cube(0.5f), {{0, 0, 1.3f}}, true},
    {"CapsulesSideBySideOverlapping",
     ShapeDesc::Capsule(0.5f, 2),
     {},
     ShapeDesc::Capsule(0.5f, 2),
     {{0.9f, 0, 0}},
     true},
    // Within the narrow phase's contact distance but not touching.
    {"CapsulesJustApart",
     ShapeDesc::Capsule(0.5f, 2),
     {},
     ShapeDesc::Capsule(0.5f, 2),
     {{1.01f, 0, 0}},
     false},
    {"CapsuleJustShortOfBox", ShapeDesc::Capsule(0.5f, 2), {}, Cube(0.5f), {{0, 1.26f, 0}}, false},
    {"CapsulesSideBySideApart",
     ShapeDesc::Capsule(0.5f, 2),
     {},
     ShapeDesc::Capsule(0.5f, 2),
     {{1.1f, 0, 0}},
     false},
    {"ScaledBoxReachesBox", Cube(1), {{}, {}, {3, 1, 1}}, Cube(1), {{1.8f, 0, 0}}, true},
    {"NegativeScaleCountsByMagnitude", Cube(1), {{}, {}, {-3, 1, 1}}, Cube(1), {{1.8f, 0, 0}}, true},
    {"CapsuleRadiusScalesWithLargerOtherAxis",
     ShapeDesc::Capsule(0.5f, 2),
     {{}, {}, {1, 1, 2}},
     Cube(0.5f),
     {{0, 0, 1.2f}},
     true},
    {"CapsuleRadiusIgnoresItsOwnAxisScale",
     ShapeDesc::Capsule(0.5f, 2),
     {{}, {}, {1, 3, 1}},
     Cube(0.5f),
     {{1.2f, 0, 0}},
     false},
    {"CapsuleHeightScalesWithItsAxis",
     ShapeDesc::Capsule(0.5f, 2),
     {{}, {}, {1, 2, 1}},
     Cube(0.5f),
     {{0, 1.8f, 0}},
     true},
    {"CenterOffsetMovesShape", Cube(1, {2, 0, 0}), {}, Cube(1), {{2.9f, 0, 0}}, true},
    {"CenterOffsetLeavesOrigin", Cube(1, {2, 0, 0}), {}, Cube(1), {}, false},
    {"CenterOffsetTurnsWithBody",
     Cube(1, {0, 0, 2}),
     {{}, Quaternion::Euler(0, 90, 0)},
     Cube(1),
     {{2.9f, 0, 0}},
     true},
    {"CenterOffsetScalesWithBody", Cube(0.5f, {1, 0, 0}), {{}, {}, {2, 2, 2}}, Cube(1), {{2.9f, 0, 0}}, true},
    {"BoxesOverlappingDiagonally", Cube(1), {}, Cube(1), {{0.5f, 0.5f, 0.5f}}, true},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsWorldOverlapTest, ::testing::ValuesIn(kOverlapCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(PhysicsWorldTest, PairEntersOnceWhileOverlappingAndAgainAfterSeparating) {
    // x is where b stands in that frame, entries is how many pairs Step must return, and
    // overlapping is the state after it. Arriving at 0.9 gives one entry, staying there or going
    // on to 0.5 gives none, and only after frames apart at 3.0 does 0.8 count as an entry again.
    struct Frame {
        float x;
        std::size_t entries;
        bool overlapping;
    };
    const Frame frames[] = {
        {3.0f, 0, false}, {0.9f, 1, true},  {0.9f, 0, true}, {0.5f, 0, true},
        {3.0f, 0, false}, {3.0f, 0, false}, {0.8f, 1, true}, {0.8f, 0, true},
    };
    // Both start at the origin, but the first Step comes after b has been moved to 3.0, so this
    // first overlap is never seen and must not be reported.
    BodyId a = AddAt(Cube(1));
    BodyId b = AddAt(Cube(1));
    for (const Frame& f : frames) {
        SCOPED_TRACE(::testing::Message() << "x = " << f.x);
        MoveTo(b, {f.x, 0, 0});
        EXPECT_EQ(world.Step().size(), f.entries);
        EXPECT_EQ(world.Overlapping(a, b), f.overlapping);
    }
}

TEST_F(PhysicsWorldTest, AnyTriggerIsSetWhenEitherBodyIsATrigger) {
    struct Case {
        bool triggerA, triggerB, anyTrigger;
    };
    const Case cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        // A world for each case, so no pair from the case before can keep this one from entering.
        // Neither body is given a transform: a body that is only added stands at the origin, so
        // the two coincide.
        PhysicsWorld w;
        w.Add(Cube(1), c.triggerA, 0);
        w.Add(Cube(1), c.triggerB, 0);
        auto entered = w.Step();
        ASSERT_EQ(entered.size(), 1u);
        EXPECT_EQ(entered[0].anyTrigger, c.anyTrigger) << c.triggerA << " " << c.triggerB;
    }
}

TEST_F(PhysicsWorldTest, SetTriggerChangesTheNextReport) {
    BodyId a = AddAt(Cube(1));
    BodyId b = AddAt(Cube(1), {{5, 0, 0}});
    // Set after Add and before the first Step, so the entry must carry the changed flag and not
    // the one given to Add.
    world.SetTrigger(a, true);
    MoveTo(b, {});
    auto entered = world.Step();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_TRUE(entered[0].anyTrigger);

    world.SetTrigger(a, false);
    MoveTo(b, {5, 0, 0});
    // The flag is read from entries, so the pair has to end before it can show the new value.
    // Without this Step the world would never see the two apart, and the return below would give
    // no entry.
    world.Step();
    MoveTo(b, {});
    entered = world.Step();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_FALSE(entered[0].anyTrigger);
}

TEST_F(PhysicsWorldTest, PairsComeSortedWithTheirOwnUserData) {
    // Added far apart and moved together, so the broadphase may see them in any order.
    BodyId ids[3];
    // Counting down gives i = 2 the id 0, the place x = 20 and the user value 0xA2, while i = 0
    // gets id 2 and 0xA0. Id order and user order thus run against each other, and a mix-up of the
    // two shows.
    for (int i = 2; i >= 0; --i)
        ids[i] = AddAt(Cube(1), {{10.0f * i, 0, 0}}, false, 0xA0 + i);
    // Ids 0, 1 and 2 go to x = 0, 0.1 and 0.2, so all three pairs of unit cubes begin to overlap
    // in the same Step.
    for (BodyId id : ids)
        MoveTo(id, {0.1f * id, 0, 0});
    auto entered = world.Step();
    ASSERT_EQ(entered.size(), 3u);
    // Sorted by the first id, then by the second.
    const std::pair<BodyId, BodyId> expected[] = {{0, 1}, {0, 2}, {1, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entered[i].a, expected[i].first);
        EXPECT_EQ(entered[i].b, expected[i].second);
        // ids were handed out in reverse: body id k holds user 0xA0 + (2 - k)
        EXPECT_EQ(entered[i].userA, 0xA0u + (2 - entered[i].a));
        EXPECT_EQ(entered[i].userB, 0xA0u + (2 - entered[i].b));
        EXPECT_FALSE(entered[i].anyTrigger);
    }
}

TEST_F(PhysicsWorldTest, DisabledBodyTakesPartInNothingAndEntersWhenEnabled) {
    BodyId a = AddAt(Cube(1));
    BodyId b = AddAt(Cube(1), {{0.5f, 0, 0}});
    world.SetEnabled(b, false);
    EXPECT_TRUE(world.Step().empty());
    EXPECT_FALSE(world.Overlapping(a, b));

    // Neither moving nor a newcomer wakes it up.
    MoveTo(b, {0.2f, 0, 0});
    BodyId c = AddAt(Cube(1), {{0.3f, 0, 0}});
    auto entered = world.Step();
    // b stands between the two at x = 0.2 and would touch both, yet only a and c may pair while it
    // is off.
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].a, a);
    EXPECT_EQ(entered[0].b, c);

    // Enabled in place, without moving, it enters with both.
    world.SetEnabled(b, true);
    entered = world.Step();
    // The pair of a and c is missing here because it has overlapped since the Step before; only
    // the two pairs that b brings are new.
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0].a, a);
    EXPECT_EQ(entered[0].b, b);
    EXPECT_EQ(entered[1].a, b);
    EXPECT_EQ(entered[1].b, c);

    // Disabled while overlapping, it leaves; enabled again, it enters again.
    world.SetEnabled(b, false);
    // Step returns beginnings only. The end of a pair shows in Overlapping, not in the returned
    // list.
    EXPECT_TRUE(world.Step().empty());
    EXPECT_FALSE(world.Overlapping(a, b));
    EXPECT_TRUE(world.Overlapping(a, c));
    world.SetEnabled(b, true);
    EXPECT_EQ(world.Step().size(), 2u);
    EXPECT_TRUE(world.Overlapping(a, b));
}

TEST_F(PhysicsWorldTest, DisableAndEnableBetweenStepsIsNoNewEntry) {
    BodyId a = AddAt(Cube(1));
    BodyId b = AddAt(Cube(1));
    ASSERT_EQ(world.Step().size(), 1u);
    // A pair is judged at each Step, not at each call: switched off and on again in between, the
    // body is found overlapping just as at the last Step, so nothing has begun. Removing and
    // adding a body is treated differently, as a later test shows.
    world.SetEnabled(b, false);
    world.SetEnabled(b, true);
    EXPECT_TRUE(world.Step().empty());
    EXPECT_TRUE(world.Overlapping(a, b));
}

TEST_F(PhysicsWorldTest, RemoveWhileOverlappingForgetsThePairAndTheIdStartsClean) {
    // The user values 1, 2 and 3 tell the bodies apart once an id has been used twice.
    BodyId a = AddAt(Cube(1), {}, false, 1);
    BodyId b = AddAt(Cube(1), {}, false, 2);
    ASSERT_EQ(world.Step().size(), 1u);

    world.Remove(b);
    EXPECT_EQ(world.BodyCount(), 1);
    // Removal shows in Overlapping at once, without waiting for a Step.
    EXPECT_FALSE(world.Overlapping(a, b));
    EXPECT_TRUE(world.Step().empty());

    BodyId c = AddAt(Cube(1), {}, false, 3);
    EXPECT_EQ(c, b);
    auto entered = world.Step();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].userA, 1u);
    // The value is 3 and not 2: the body that took over the id must bring its own user data and
    // not inherit that of the removed one.
    EXPECT_EQ(entered[0].userB, 3u);
}

TEST_F(PhysicsWorldTest, RemoveAndAddBetweenStepsIsANewEntry) {
    AddAt(Cube(1));
    BodyId b = AddAt(Cube(1));
    ASSERT_EQ(world.Step().size(), 1u);
    world.Remove(b);
    // The new body has the same id, shape and place as the old one, so only the removal tells them
    // apart. The pair must still enter again, because it is a different body.
    ASSERT_EQ(AddAt(Cube(1)), b);
    EXPECT_EQ(world.Step().size(), 1u);
}

TEST_F(PhysicsWorldTest, LowestFreeIdIsReusedFirst) {
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(world.Add(Cube(1), false, 0), i);
    // Freed in the order 2, 0 but handed out as 0, 2: the lowest gap is filled first, not the one
    // that was freed first. With no gap left, the next id is 4, one past the highest in use.
    world.Remove(2);
    world.Remove(0);
    EXPECT_EQ(world.BodyCount(), 2);
    EXPECT_EQ(world.Add(Cube(1), false, 0), 0);
    EXPECT_EQ(world.Add(Cube(1), false, 0), 2);
    EXPECT_EQ(world.Add(Cube(1), false, 0), 4);
    EXPECT_EQ(world.BodyCount(), 5);
}

TEST_F(PhysicsWorldTest, SetShapeResizesAndChangesKind) {
    // The rows are one sequence on the same body, so the entries of a row depend on the row before
    // it: a shape that reaches the box counts as an entry only when the one before did not.
    struct Change {
        ShapeDesc shape;
        bool overlapping;
        std::size_t entries;
    };
    // The other box spans x from 1.25 to 1.75.
    const Change changes[] = {
        {Cube(1), false, 0},
        {Cube(3), true, 1},
        // Clear of the rounded end but inside both bounding boxes: the pair must be tested as capsule and
        // box.
        {ShapeDesc::Capsule(0.5f, 3, 0, {0, 0.7f, 0}), false, 0},
        {ShapeDesc::Capsule(0.5f, 3, 0), true, 1},
        {ShapeDesc::Capsule(0.5f, 2, 0), false, 0},
        {ShapeDesc::Capsule(0.5f, 3, 1), false, 0},
        {Cube(3), true, 1},
    };
    BodyId a = AddAt(Cube(1));
    BodyId b = AddAt(Cube(0.5f), {{1.5f, 0, 0}});
    for (const Change& c : changes) {
        SCOPED_TRACE(::testing::Message() << "change " << (&c - changes));
        // Neither body moves during the loop, so the new shape alone must be enough for Step to
        // look at the pair again. Cube(3) and a capsule three long on x reach 1.5, past the box's
        // near side at 1.25, while a capsule two long ends at 1.
        world.SetShape(a, c.shape);
        EXPECT_EQ(world.Step().size(), c.entries);
        EXPECT_EQ(world.Overlapping(a, b), c.overlapping);
    }
}

TEST_F(PhysicsWorldTest, EveryChangeOfScaleResizesTheShape) {
    // The other box spans x from 1.25 to 1.75; the unit cube reaches it from a scale of 2.5.
    const BodyId a = AddAt(Cube(1));
    const BodyId b = AddAt(Cube(0.5f), {{1.5f, 0, 0}});
    world.Step();
    // The cube reaches half its scale: 2.5 just touches at 1.25, while 2.4999998, the next float
    // below, falls short by about a ten-millionth. A world that ignored tiny changes of scale
    // would keep the overlap there and fail.
    for (const float scale : {3.0f, 1.0f, 2.5f, 2.4999998f, 1.0000001f, 3.0f}) {
        SCOPED_TRACE(::testing::Message() << "scale " << scale);
        world.SetTransform(a, {}, {}, {scale, 1, 1});
        world.Step();
        EXPECT_EQ(world.Overlapping(a, b), scale >= 2.5f);
    }
}

TEST_F(PhysicsWorldTest, BadInputIsLoggedAndLeavesTheWorldAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // Receives the world and the id of its second body. Cases about unknown ids ignore that
        // one and use ids such as 7, since only 0 and 1 exist.
        std::function<void(PhysicsWorld&, BodyId)> op;
    };
    const Case cases[] = {
        {"RemoveUnknown", [](PhysicsWorld& w, BodyId) { w.Remove(7); }},
        {"RemoveNegative", [](PhysicsWorld& w, BodyId) { w.Remove(PhysicsWorld::kNoBody); }},
        {"SetShapeUnknown", [](PhysicsWorld& w, BodyId) { w.SetShape(7, Cube(1)); }},
        {"SetTriggerUnknown", [](PhysicsWorld& w, BodyId) { w.SetTrigger(7, true); }},
        {"SetEnabledUnknown", [](PhysicsWorld& w, BodyId) { w.SetEnabled(-3, false); }},
        {"SetTransformUnknown",
         [](PhysicsWorld& w, BodyId) {
             w.SetTransform(7, {}, {}, {1, 1, 1});
         }},
        {"NanPosition",
         [nan](PhysicsWorld& w, BodyId b) {
             w.SetTransform(b, {nan, 0, 0}, {}, {1, 1, 1});
         }},
        {"NanRotation",
         [nan](PhysicsWorld& w, BodyId b) {
             // The position is valid and would carry b out of the overlap. The pair must survive,
             // so a call with one bad argument has to be refused as a whole, not applied up to the
             // bad part.
             w.SetTransform(b, {5, 0, 0}, {nan, 0, 0, 1}, {1, 1, 1});
         }},
        {"InfiniteScale",
         [](PhysicsWorld& w, BodyId b) {
             // As with the rotation above, the good position must not be taken over when the scale
             // is refused.
             w.SetTransform(b, {5, 0, 0}, {}, {std::numeric_limits<float>::infinity(), 1, 1});
         }},
        {"CapsuleAxisOutOfRange",
         [](PhysicsWorld& w, BodyId b) { w.SetShape(b, ShapeDesc::Capsule(0.1f, 0.2f, 3)); }},
        {"NanSize",
         [nan](PhysicsWorld& w, BodyId b) {
             w.SetShape(b, ShapeDesc::Box({nan, 0.1f, 0.1f}));
         }},
        {"NanRadius", [nan](PhysicsWorld& w, BodyId b) { w.SetShape(b, ShapeDesc::Capsule(nan, 1)); }},
        {"NegativeLayer", [](PhysicsWorld& w, BodyId b) { w.SetLayer(b, -1); }},
        {"LayerPastTheLast", [](PhysicsWorld& w, BodyId b) { w.SetLayer(b, PhysicsWorld::kLayerCount); }},
        {"SetLayerUnknown", [](PhysicsWorld& w, BodyId) { w.SetLayer(7, 1); }},
        {"LayerCollisionOutOfRange",
         [](PhysicsWorld& w, BodyId) { w.SetLayerCollision(0, PhysicsWorld::kLayerCount, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        BodyId a = w.Add(Cube(1), false, 0);
        BodyId b = w.Add(Cube(1), false, 0);
        // The pair has to stand before the bad call, so that any part of the call that took effect
        // can show up as a lost pair or a new entry.
        ASSERT_EQ(w.Step().size(), 1u);
        int errors = 0;
        // Only messages at the Error level count, and each bad call must give exactly one.
        int listener = Log::AddListener([&errors](LogLevel level, std::string_view) {
            if (level == LogLevel::Error)
                ++errors;
        });
        c.op(w, b);
        // Removed before the later calls, so the count belongs to the operation alone, and before
        // the counter it refers to goes out of scope.
        Log::RemoveListener(listener);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(w.BodyCount(), 2);
        // No entry here and an overlap below mean that it is still the same pair as before the
        // call, not one that was lost and found again.
        EXPECT_TRUE(w.Step().empty());
        EXPECT_TRUE(w.Overlapping(a, b));
    }
}

TEST_F(PhysicsWorldTest, InvalidShapeOnAddIsLoggedAndBecomesAUnitBox) {
    int errors = 0;
    int listener = Log::AddListener([&errors](LogLevel level, std::string_view) {
        if (level == LogLevel::Error)
            ++errors;
    });
    // Axis 5 is outside 0 to 2. SetShape can refuse and keep the old shape, but a new body has
    // none to keep, so Add falls back to a unit box and still returns a usable id.
    BodyId a = AddAt(ShapeDesc::Capsule(0.5f, 2, 5));
    Log::RemoveListener(listener);
    EXPECT_EQ(errors, 1);
    BodyId b = AddAt(Cube(1), {{0.9f, 0, 0}});
    EXPECT_EQ(world.Step().size(), 1u);
    // With the other cube reaching 0.5, overlap at 0.9 and none at 1.1 put the fallback's half
    // width between 0.4 and 0.6.
    MoveTo(b, {1.1f, 0, 0});
    world.Step();
    EXPECT_FALSE(world.Overlapping(a, b));
}

TEST_F(PhysicsWorldTest, OverlappingAnswersFalseForUnknownAndSameIds) {
    BodyId a = AddAt(Cube(1));
    // Overlaps a, so the answers below are false because of the ids asked for and not because a
    // touches nothing.
    AddAt(Cube(1));
    world.Step();
    EXPECT_FALSE(world.Overlapping(a, a));
    EXPECT_FALSE(world.Overlapping(a, 9));
    EXPECT_FALSE(world.Overlapping(-1, a));
}

TEST_F(PhysicsWorldTest, LayersPairOnlyWhereTheMatrixAllows) {
    struct Case {
        const char* name;
        int layerA, layerB;
        // Pairs of layers switched off before the bodies are added; the others stay allowed.
        std::vector<std::pair<int, int>> ignored;
        bool overlap;
    };
    // {8, 3} is switched off for bodies in layers 3 and 8, so the order of the two must not
    // matter. Switching off {31, 30} must leave layer 31 colliding with itself, so the change may
    // not spill into the neighbouring entry.
    const std::vector<Case> cases = {
        {"default layer", 0, 0, {}, true},
        {"same layer ignored with itself", 8, 8, {{8, 8}}, false},
        {"other layer unaffected", 8, 0, {{8, 8}}, true},
        {"ignored either way round", 3, 8, {{8, 3}}, false},
        {"highest layer", 31, 31, {{31, 30}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        for (auto [a, b] : c.ignored)
            w.SetLayerCollision(a, b, false);
        BodyId a = w.Add(Cube(1), false, 0);
        // A trigger, so the cases also show that layers hold for triggers.
        BodyId b = w.Add(Cube(1), true, 0);
        w.SetLayer(a, c.layerA);
        w.SetLayer(b, c.layerB);
        EXPECT_EQ(w.Step().size(), c.overlap ? 1u : 0u);
        EXPECT_EQ(w.Overlapping(a, b), c.overlap);
        // The matrix, asked directly, must agree with what Step did with the bodies.
        EXPECT_EQ(w.LayersCollide(c.layerA, c.layerB), c.overlap);
    }
}

TEST_F(PhysicsWorldTest, LayerChangesEndAndRestorePairsAtOnce) {
    BodyId a = AddAt(Cube(1));
    BodyId b = AddAt(Cube(1), {{0.5f, 0, 0}});
    // Stays out of reach throughout, so allowing the layers again must not pair it with anything.
    BodyId far = AddAt(Cube(1), {{5, 0, 0}});
    ASSERT_EQ(world.Step().size(), 1u);

    // A body moved to an ignored layer loses its pair without moving; moved back, the pair enters anew.
    world.SetLayerCollision(0, 4, false);
    world.SetLayer(b, 4);
    EXPECT_TRUE(world.Step().empty());
    EXPECT_FALSE(world.Overlapping(a, b));
    world.SetLayer(b, 0);
    EXPECT_EQ(world.Step().size(), 1u);

    // Changing the matrix acts on bodies already in place, both ways.
    world.SetLayer(b, 4);
    // The move to layer 4 would end the pair and this call allows it again before any Step looks,
    // so the two changes cancel out and no new entry may appear.
    world.SetLayerCollision(0, 4, true);
    EXPECT_TRUE(world.Step().empty()) << "the pair stayed";
    EXPECT_TRUE(world.Overlapping(a, b));
    // Given the other way round than above: one call must act on both orders of the two layers.
    world.SetLayerCollision(4, 0, false);
    EXPECT_TRUE(world.Step().empty());
    EXPECT_FALSE(world.Overlapping(a, b));
    world.SetLayerCollision(0, 4, true);
    EXPECT_EQ(world.Step().size(), 1u);
    EXPECT_TRUE(world.Overlapping(a, b));
    EXPECT_FALSE(world.Overlapping(a, far));
}

TEST_F(PhysicsWorldTest, PairsAreFoundFarFromTheOriginAndAfterLongJumps) {
    struct Case {
        const char* name;
        Vector3 a, b;
        bool overlap;
    };
    const std::vector<Case> cases = {
        {"near the origin", {0, 0, 0}, {0.9f, 0, 0}, true},
        {"a thousand units out", {1000, -40, 1000}, {1000.9f, -40, 1000}, true},
        {"beyond the broadphase bounds, touching", {25000, 0, 0}, {25000.9f, 0, 0}, true},
        {"beyond the broadphase bounds, apart", {25000, 0, 0}, {30000, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        BodyId a = w.Add(Cube(1), false, 0);
        BodyId b = w.Add(Cube(1), false, 0);
        w.SetTransform(b, {-500, 0, 0}, {}, {1, 1, 1});
        // Settles both bodies at their first places, so that what follows is a real jump from one
        // place to another and not a first placement.
        w.Step();
        // Both jump in one step, across every other end point.
        w.SetTransform(a, c.a, {}, {1, 1, 1});
        w.SetTransform(b, c.b, {}, {1, 1, 1});
        w.Step();
        EXPECT_EQ(w.Overlapping(a, b), c.overlap);
    }
}

TEST_F(PhysicsWorldTest, DeferredBodyStaysUntilAPairNamesIt) {
    const BodyId mover = AddAt(Cube(1), {{0, 0, 0}});
    const BodyId wall = AddAt(Cube(1), {{10, 0, 0}});
    // Defer is accepted only for a body that has been stepped, and the move and second Step below
    // give this one some room to shift in.
    world.Step();
    MoveTo(mover, {0.2f, 0, 0});  // within the room the broadphase holds for it
    world.Step();
    // False means the world does not take on the body, so the caller has to place it. The shift
    // counts from where the body was last placed.
    EXPECT_FALSE(world.Defer(mover, {9, 0, 0}, 0)) << "far beyond its room";
    // The mover was placed at 0.2, so this says it now stands at 0.25, with no point of it more
    // than 0.01 off from there.
    EXPECT_TRUE(world.Defer(mover, {0.05f, 0, 0}, 0.01f));
    EXPECT_TRUE(world.UpdatePairs().empty()) << "nothing near it";
    // Stepping with the mover still unplaced is allowed here, because UpdatePairs has just named
    // nobody.
    world.Step();

    // The wall comes up to it: the deferred body is named, and once placed it enters.
    EXPECT_TRUE(world.Defer(mover, {0.1f, 0, 0}, 0.01f));
    // The wall's near face now stands at 0.9, while the mover reaches 0.3 + 0.5 + 0.01 = 0.81 at
    // most. It is named all the same: a name asks for the body's true place and does not yet say
    // that the two overlap.
    MoveTo(wall, {1.4f, 0, 0});
    const std::span<const BodyId> named = world.UpdatePairs();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0], mover);
    // At 0.5 the mover reaches 1.0, past the wall's face at 0.9. Placing it also ends the
    // deferral, so the next pass has nothing to name.
    MoveTo(mover, {0.5f, 0, 0});
    EXPECT_TRUE(world.UpdatePairs().empty()) << "named once";
    ASSERT_EQ(world.Step().size(), 1u);
    EXPECT_TRUE(world.Overlapping(mover, wall));
}

TEST_F(PhysicsWorldTest, DeferRefusesWhatItCannotVouchFor) {
    const BodyId body = AddAt(Cube(1));
    EXPECT_FALSE(world.Defer(body, {}, 0)) << "placed and not yet stepped";
    world.Step();
    // Moved and stepped, as in the test above where Defer then accepts, so that the refusals below
    // come from their own causes.
    MoveTo(body, {0.5f, 0, 0});
    world.Step();
    EXPECT_FALSE(world.Defer(body, {0, std::numeric_limits<float>::quiet_NaN(), 0}, 0));
    world.SetEnabled(body, false);
    // Refused even for a shift and spread of zero, since a body that is off takes part in no
    // pairs.
    EXPECT_FALSE(world.Defer(body, {}, 0)) << "switched off";
    EXPECT_FALSE(world.Defer(PhysicsWorld::kNoBody, {}, 0));
}

// A deferred body whose pair was found apart is left unplaced only while it cannot have come near the other
// body: where it may now be (its bounds shifted and grown as Defer was told) must miss the other's bounds as
// they stand.
struct ApartPairCase {
    const char* name;
    Vector3 shift;  // told to Defer
    bool moveWall;
    Vector3 wallTo;
    bool named;
};

class DeferredApartPair : public PhysicsWorldTest, public ::testing::WithParamInterface<ApartPairCase> {};

TEST_P(DeferredApartPair, IsNamedOnlyWhenItMayReachTheOtherBody) {
    const ApartPairCase& c = GetParam();
    const BodyId mover = AddAt(Cube(1), {{0, 0, 0}});
    const BodyId wall = AddAt(Cube(1), {{2.5f, 0, 0}});
    world.Step();
    MoveTo(mover, {0.2f, 0, 0});  // its room in the broadphase now takes in the wall: a pair, apart
    world.Step();
    // The cases are about a pair already found apart, so the test means nothing unless this holds.
    ASSERT_FALSE(world.Overlapping(mover, wall));
    ASSERT_TRUE(world.Defer(mover, c.shift, 0.01f));
    if (c.moveWall)
        MoveTo(wall, c.wallTo);
    // Placed at 0.2, the mover reaches 0.7. A shift of 0.1 with spread 0.01 takes that to 0.81,
    // clear of the wall's near side at 2.0, but a shift of 1.5 takes it to 2.21 and it must be
    // named. With the wall at 0.9 that side is at 0.4, within 0.81; with the wall at 2.2 it is at
    // 1.7, still clear.
    const std::span<const BodyId> named = world.UpdatePairs();
    EXPECT_EQ(std::count(named.begin(), named.end(), mover), c.named ? 1 : 0);
    // Placed where the shift took it once named, it overlaps the wall exactly where the two unit cubes meet.
    const float at = 0.2f + c.shift.x;
    if (c.named)
        MoveTo(mover, {at, 0, 0});
    world.Step();
    // Asked for every case, named or not: a mover left unplaced still stands at 0.2 in the world,
    // yet the answer must fit the place it was shifted to. No case lies at a distance of exactly
    // 1, so the strict comparison cannot clash with the rule that touching counts.
    EXPECT_EQ(world.Overlapping(mover, wall), std::fabs(at - (c.moveWall ? c.wallTo.x : 2.5f)) < 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredApartPair,
    ::testing::Values(ApartPairCase{"staysClear", {0.1f, 0, 0}, false, {}, false},
                      ApartPairCase{"mayReachTheWall", {1.5f, 0, 0}, false, {}, true},
                      ApartPairCase{"theWallComesUpToIt", {0.1f, 0, 0}, true, {0.9f, 0, 0}, true},
                      ApartPairCase{"theWallMovesButStaysClear", {0.1f, 0, 0}, true, {2.2f, 0, 0}, false}),
    [](const ::testing::TestParamInfo<ApartPairCase>& info) { return std::string(info.param.name); });

// A deferred box in a pair of boxes found touching is left unplaced only while it cannot have moved out of
// the other: every point of it within reach of where it was placed (the length of the shift plus the
// spread told to Defer) must stay shallower than the two go into one another, and the other must stand
// where the verdict saw it. Wherever it is left, it must really still touch where the shift took it.
struct TouchingPairCase {
    const char* name;
    ShapeDesc shape;
    Vector3 at;  // where the box was placed, in the barrier's volume (10 x 5 x 10 about the origin)
    Quaternion rotation;
    Vector3 shift;  // told to Defer; the box really stands there, turned no further
    // How far any point of the box may stray from where the shift alone would put it; it is added
    // to the length of the shift.
    float spread;
    // Zero stands for not moving the barrier at all, as it already is at the origin.
    Vector3 barrierTo;  // the barrier moves here before the pairs are brought up to date
    bool named;
};

void PrintTo(const TouchingPairCase& c, std::ostream* os) {
    *os << c.name;
}

class DeferredTouchingPair : public PhysicsWorldTest,
                             public ::testing::WithParamInterface<TouchingPairCase> {};

TEST_P(DeferredTouchingPair, IsNamedUnlessItMustStillTouch) {
    const TouchingPairCase& c = GetParam();
    const BodyId barrier = AddAt(ShapeDesc::Box({10, 5, 10}), {}, true);
    // Starts 0.2 short of its place, so that the SetTransform below is a real move.
    const BodyId mover = AddAt(c.shape, {c.at - Vector3{0.2f, 0, 0}, c.rotation});
    world.Step();
    // MoveTo would drop the rotation that the turned cases depend on.
    world.SetTransform(mover, c.at, c.rotation, {1, 1, 1});  // moving now: its room takes in the shift
    world.Step();
    // Only a pair already found touching can be kept on the strength of its depth, so this must
    // hold before Defer.
    ASSERT_TRUE(world.Overlapping(mover, barrier));
    ASSERT_TRUE(world.Defer(mover, c.shift, c.spread));
    if (!(c.barrierTo == Vector3::zero()))
        MoveTo(barrier, c.barrierTo);
    const std::span<const BodyId> named = world.UpdatePairs();
    EXPECT_EQ(std::count(named.begin(), named.end(), mover), c.named ? 1 : 0);
    if (c.named)
        world.SetTransform(mover, c.at + c.shift, c.rotation, {1, 1, 1});
    world.Step();

    // A world without any history gives the answer to compare with: both bodies are put where they
    // truly are and tested from scratch. The first world has to agree even when it was never told
    // the mover's new place.
    PhysicsWorld fresh;
    const BodyId freshBarrier = fresh.Add(ShapeDesc::Box({10, 5, 10}), true, 0);
    fresh.SetTransform(freshBarrier, c.barrierTo, {}, {1, 1, 1});
    const BodyId freshMover = fresh.Add(c.shape, false, 0);
    fresh.SetTransform(freshMover, c.at + c.shift, c.rotation, {1, 1, 1});
    fresh.Step();
    EXPECT_EQ(world.Overlapping(mover, barrier), fresh.Overlapping(freshMover, freshBarrier));
    // A body left unnamed was vouched for as still touching, so agreement alone is not enough
    // here.
    if (!c.named) {
        EXPECT_TRUE(world.Overlapping(mover, barrier));
    }
}

// Turned about all three axes, so the cube's faces and edges are oblique to those of the barrier.
const Quaternion kTurned = Quaternion::Euler(20, 35, 10);

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredTouchingPair,
    ::testing::Values(
        TouchingPairCase{"deepInside", Cube(1), {0, 0, 0}, {}, {0.3f, 0, 0}, 0.01f, {}, false},
        // 1.5 deep by the face it heads for.
        TouchingPairCase{"headsForAFaceButStaysIn", Cube(1), {4, 0, 0}, {}, {1.2f, 0, 0}, 0.01f, {}, false},
        TouchingPairCase{"mayLeaveByAFace", Cube(1), {4, 0, 0}, {}, {1.6f, 0, 0}, 0.01f, {}, true},
        TouchingPairCase{"mayLeaveByAnotherFace", Cube(1), {4, 0, 0}, {}, {0, 0, -1.6f}, 0.01f, {}, true},
        TouchingPairCase{"spreadTooWide", Cube(1), {4, 0, 0}, {}, {}, 1.6f, {}, true},
        TouchingPairCase{
            "turnedDeepInside", Cube(1), {1, 0.5f, -1}, kTurned, {0.5f, 0, 0.5f}, 0.01f, {}, false},
        // Its corners reach 0.9 to 1.3 past the face at 5.
        TouchingPairCase{"turnedNearAFace", Cube(1), {4.6f, 0, 0}, kTurned, {0.3f, 0, 0}, 0.01f, {}, false},
        TouchingPairCase{"turnedMayLeave", Cube(1), {4.6f, 0, 0}, kTurned, {1.5f, 0, 0}, 0.01f, {}, true},
        // Its edges lie along the barrier's but for the last bits of a turn, where the edge axes of the
        // overlap test all but vanish.
        TouchingPairCase{"slabAlmostAligned",
                         ShapeDesc::Box({4, 0.05f, 4}),
                         {0, 0, 0},
                         Quaternion::AngleAxis(1e-3f, Vector3{1, 1, 0}.normalized()),
                         {0.5f, 0.2f, 0},
                         0.01f,
                         {},
                         false},
        TouchingPairCase{"barrierMoved", Cube(1), {0, 0, 0}, {}, {0.3f, 0, 0}, 0.01f, {0.1f, 0, 0}, true},
        // Halfway through a side of the barrier: half a unit deep.
        TouchingPairCase{"halfOutStaysIn", Cube(1), {0, 0, 5}, {}, {0.3f, 0, 0}, 0.1f, {}, false},
        TouchingPairCase{"halfOutMayLeave", Cube(1), {0, 0, 5}, {}, {0.3f, 0, 0}, 0.25f, {}, true}),
    [](const ::testing::TestParamInfo<TouchingPairCase>& info) { return std::string(info.param.name); });

// A pass of UpdatePairs after the first since a Step looks only at the pairs of bodies changed since the
// pass before: it must name what a look at every pair names, in the same order. Two worlds play the same
// frames of turning, deferred bodies beside standing ones (and a wanderer moved between passes, and a box
// switched off and on), one named by UpdatePairs, the other by UpdateEveryPair.
TEST(PhysicsWorldPairPasses, NameWhatEveryPairNames) {
    Log::SetStderrEnabled(false);
    PhysicsWorld fast, every;
    std::uint32_t seed = 12345;
    const auto random = [&seed] {  // 0..1, the same on every platform
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low eight bits leaves 24, which a float holds exactly, so the result is
        // never rounded up to 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Changes go to both worlds alike, so any difference between them must come from how they look
    // at the pairs.
    const auto both = [&](auto&& apply) {
        apply(fast);
        apply(every);
    };
    const auto add = [&](const ShapeDesc& shape, bool trigger, Vector3 at) {
        const BodyId id = fast.Add(shape, trigger, 0);
        // One id is used for both worlds from here on, so they must hand out the same ones.
        EXPECT_EQ(every.Add(shape, trigger, 0), id);
        both([&](PhysicsWorld& w) { w.SetTransform(id, at, {}, {1, 1, 1}); });
        return id;
    };
    // Reaches 3 from the origin on x and z. The movers circle at radii from 3 to 7.05, so the
    // inner ones keep touching it while the outer ones pass among the standing bodies.
    add(ShapeDesc::Box({6, 3, 6}), true, {});
    std::vector<BodyId> standing;
    for (int i = 0; i < 8; ++i) {
        // About an eighth of a full turn, which spreads the eight bodies evenly on a circle of
        // radius 5.5.
        const float angle = static_cast<float>(i) * 0.785f;
        standing.push_back(add(i % 3 == 2 ? ShapeDesc::Capsule(0.4f, 2) : Cube(1.2f), false,
                               {5.5f * std::cos(angle), 0, 5.5f * std::sin(angle)}));
    }
    const BodyId wanderer = add(Cube(0.8f), false, {20, 0, 0});

    struct Mover {
        BodyId id;
        // The reach is a bound on how far any point of the shape lies from its center: the box's
        // half diagonal is about 1.19 and the capsule's half length 0.8, both under the 1.3 given
        // to all movers.
        float radius, speed, phase, reach;
        // Where the worlds were last told the body is. Defer counts its shift from there, so this
        // and the angle may change only together with a SetTransform.
        Vector3 placedAt;
        float placedAngle;
    };
    std::vector<Mover> movers;
    for (int i = 0; i < 10; ++i) {
        const bool box = i % 4 != 3;
        const ShapeDesc shape = box ? ShapeDesc::Box({1, 0.8f, 2}) : ShapeDesc::Capsule(0.3f, 1.6f, 2);
        const float radius = 3.0f + 0.45f * static_cast<float>(i);
        const BodyId id = add(shape, false, {radius, 0, 0});
        both([&](PhysicsWorld& w) { w.SetGroup(id, 1 + i % 2); });
        // The last two values repeat what add has just done: the body stands at (radius, 0, 0),
        // unturned.
        movers.push_back({id,
                          radius,
                          0.004f + 0.002f * static_cast<float>(i % 3),
                          0.6f * static_cast<float>(i),
                          1.3f,
                          {radius, 0, 0},
                          0});
    }
    // Worked out from the frame number alone and not from the frame before, so a mover's path is
    // the same whether or not it was placed along the way.
    const auto pose = [](const Mover& m, int frame, Vector3& at, float& angle) {
        angle = m.phase + m.speed * static_cast<float>(frame);
        at = {m.radius * std::cos(angle), 0, m.radius * std::sin(angle)};
    };
    const auto place = [&](Mover& m, int frame) {
        Vector3 at;
        float angle;
        pose(m, frame, at, angle);
        // The angle is in radians for sine and cosine, while AngleAxis takes degrees. A positive
        // turn about up takes x toward negative z, so the minus sign makes the body turn along
        // with its path.
        const Quaternion turn = Quaternion::AngleAxis(-angle * 57.29578f, Vector3::up());
        both([&](PhysicsWorld& w) { w.SetTransform(m.id, at, turn, {1, 1, 1}); });
        m.placedAt = at;
        m.placedAngle = angle;
    };
    const auto moverOf = [&](BodyId id) {
        return std::find_if(movers.begin(), movers.end(), [id](const Mover& m) { return m.id == id; });
    };

    int laterNames = 0, deferrals = 0;
    for (int frame = 0; frame < 600; ++frame) {
        for (Mover& m : movers) {
            Vector3 at;
            float angle;
            pose(m, frame, at, angle);
            const Vector3 shift = at - m.placedAt;
            // Turning by an angle moves a point by no more than the angle times its distance from
            // the center, and a little is added for rounding. At a speed of 0.008, eight frames
            // after being placed, that is 0.064 * 1.3 + 0.001, about 0.084.
            const float spread = std::fabs(angle - m.placedAngle) * m.reach + 1e-3f;
            // On every ninth frame Defer is not even called and all movers are placed, which
            // starts their shifts from zero again.
            const bool deferred = frame % 9 != 0 && fast.Defer(m.id, shift, spread);
            // The second world must get the same call under the same condition, or the two would
            // no longer hold the same deferred bodies.
            ASSERT_EQ(deferred, frame % 9 != 0 && every.Defer(m.id, shift, spread));
            deferrals += deferred;
            if (!deferred)
                place(m, frame);
        }
        if (frame % 17 == 0) {
            const BodyId id = standing[static_cast<std::size_t>(frame / 17) % standing.size()];
            both([&](PhysicsWorld& w) { w.SetEnabled(id, frame % 34 != 0); });
        }
        // Placing the named bodies can bring them near others that are still deferred, so the
        // passes go on until one names nobody.
        for (int pass = 0;; ++pass) {
            const std::span<const BodyId> fastNames = fast.UpdatePairs();
            // Copied because a span does not own its elements, and the names are still being read
            // below while bodies are placed in the same world.
            const std::vector<BodyId> named(fastNames.begin(), fastNames.end());
            const std::span<const BodyId> everyNames = every.UpdateEveryPair();
            ASSERT_EQ(named, std::vector<BodyId>(everyNames.begin(), everyNames.end()))
                << "frame " << frame << ", pass " << pass;
            if (named.empty())
                break;
            // The first pass after a Step is left out, since only the later ones take the shorter
            // way that is being tested.
            if (pass > 0)
                laterNames += static_cast<int>(named.size());
            for (BodyId id : named) {
                const auto m = moverOf(id);
                // Only movers are ever deferred, so any other id among the names is an error.
                ASSERT_NE(m, movers.end());
                place(*m, frame);
            }
            // Gives the next pass a change that does not come from placing a named body. The
            // wanderer lands within 5 of the center on x and z, among the movers.
            if (pass == 0 && frame % 3 == 0) {
                // Values in braces are evaluated from left to right, so x takes the first random
                // number on every compiler.
                const Vector3 to{10 * random() - 5, 0, 10 * random() - 5};
                both([&](PhysicsWorld& w) { w.SetTransform(wanderer, to, {}, {1, 1, 1}); });
            }
        }
        // Agreement on the names is not enough: the entries that come out of the frame must match
        // as well, in the same order.
        const std::span<const PhysicsWorld::Pair> fastPairs = fast.Step();
        const std::span<const PhysicsWorld::Pair> everyPairs = every.Step();
        ASSERT_EQ(fastPairs.size(), everyPairs.size()) << "frame " << frame;
        for (std::size_t i = 0; i < fastPairs.size(); ++i) {
            EXPECT_EQ(fastPairs[i].a, everyPairs[i].a);
            EXPECT_EQ(fastPairs[i].b, everyPairs[i].b);
        }
    }
    // Ten movers over the 533 frames that try to defer give at most 5330 deferrals. Without these
    // two lower bounds the worlds could agree simply because nothing was ever deferred or named
    // late.
    EXPECT_GT(deferrals, 1000) << "the movers must mostly be left deferred";
    EXPECT_GT(laterNames, 10) << "passes after the first must name bodies for the comparison to mean much";
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace engine
