/*
 * Tests a ring of skid marks in which a caller lays a strip by passing back the index returned for
 * the previous mark. A segment is asked for by the index of its later mark and exists only if that
 * mark continues an earlier one that is still stored. The tests cover how strips start, continue
 * and break, and what remains once the ring is full or cleared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTestKit.h"
#include "platform/render/SkidMarks.h"

namespace engine {
namespace {

class SkidMarksTest : public test::EngineFixture {
  protected:
    SkidMarks* Make(int capacity = SkidMarks::kDefaultCapacity) {
        auto* marks = GameObject::Create("SkidMarks")->AddComponent<SkidMarks>(capacity);
        // With no ground offset, marks lie exactly where they are added, and a width of 0.4 puts
        // the edges 0.2 to either side, so expected corners can be written as plain numbers.
        marks->groundOffset = 0;
        marks->markWidth = 0.4f;
        return marks;
    }
    // Marks along +Z one unit apart, continuing the strip from `last`.
    static int Drive(SkidMarks* marks, int count, float x, float startZ, int last = -1) {
        for (int i = 0; i < count; ++i)
            last = marks->AddSkidMark({x, 0, startZ + i}, Vector3::up(), 0.5f, last);
        return last;
    }
    // Asks every slot of the ring, since a segment may sit at any index once the ring has wrapped.
    static int SegmentCount(const SkidMarks* marks) {
        int n = 0;
        SkidMarks::Segment s;
        for (int i = 0; i < marks->capacity(); ++i)
            n += marks->GetSegment(i, s) ? 1 : 0;
        return n;
    }
};

TEST_F(SkidMarksTest, MinusOneStartsAStripAndTheReturnedIndexContinuesIt) {
    SkidMarks* marks = Make();
    int first = marks->AddSkidMark({0, 0, 0}, Vector3::up(), 0.2f, -1);
    SkidMarks::Segment s;
    EXPECT_FALSE(marks->GetSegment(first, s)) << "one mark is no segment yet";

    int second = marks->AddSkidMark({0, 0, 2}, Vector3::up(), 0.6f, first);
    EXPECT_NE(second, first);
    // The index of the later mark names the segment: its start comes from the first mark and its
    // end from the second, intensities included.
    ASSERT_TRUE(marks->GetSegment(second, s));
    // Driving along +Z with +Y up, left is -X; the first mark takes the strip's direction from the second.
    EXPECT_EQ(s.startLeft, (Vector3{-0.2f, 0, 0}));
    EXPECT_EQ(s.startRight, (Vector3{0.2f, 0, 0}));
    EXPECT_EQ(s.endLeft, (Vector3{-0.2f, 0, 2}));
    EXPECT_EQ(s.endRight, (Vector3{0.2f, 0, 2}));
    EXPECT_EQ(s.normal, Vector3::up());
    EXPECT_FLOAT_EQ(s.startIntensity, 0.2f);
    EXPECT_FLOAT_EQ(s.endIntensity, 0.6f);

    int third = marks->AddSkidMark({0, 0, 4}, Vector3::up(), 1, -1);
    EXPECT_FALSE(marks->GetSegment(third, s)) << "-1 starts a new strip even right next to the last mark";
    EXPECT_EQ(marks->markCount(), 3);
}

// The wheels add marks in turn, so neighbours in the ring belong to different strips. Joining must
// follow the passed index, not the slot order. Five marks per wheel give four segments each, eight
// in total.
TEST_F(SkidMarksTest, TwoWheelsLayTwoSeparateStrips) {
    SkidMarks* marks = Make();
    int left = -1, right = -1;
    for (int i = 0; i < 5; ++i) {
        left = marks->AddSkidMark({-1, 0, float(i)}, Vector3::up(), 0.5f, left);
        right = marks->AddSkidMark({1, 0, float(i)}, Vector3::up(), 0.5f, right);
    }
    EXPECT_EQ(SegmentCount(marks), 8);
    SkidMarks::Segment s;
    for (int i = 0; i < marks->capacity(); ++i) {
        if (!marks->GetSegment(i, s))
            continue;
        // The mean of the left and right edge is the centre line, which must stay the same from
        // start to end.
        float x = (s.startLeft.x + s.startRight.x) * 0.5f;
        EXPECT_FLOAT_EQ((s.endLeft.x + s.endRight.x) * 0.5f, x) << "a segment never joins the two wheels";
    }
}

TEST_F(SkidMarksTest, DistanceLimitsSkipOrBreakTheStrip) {
    SkidMarks* marks = Make();
    marks->minDistance = 0.1f;
    marks->maxDistance = 6;
    int a = marks->AddSkidMark({0, 0, 0}, Vector3::up(), 0.5f, -1);
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0.05f}, Vector3::up(), 0.5f, a), a) << "too close: nothing added";
    EXPECT_EQ(marks->markCount(), 1);
    // 20 units exceed the limit of 6, so the mark is stored without a link to the previous one.
    // Its index is still good for continuing: the next mark, one unit on, forms a segment.
    int far = marks->AddSkidMark({0, 0, 20}, Vector3::up(), 0.5f, a);
    SkidMarks::Segment s;
    EXPECT_FALSE(marks->GetSegment(far, s)) << "a jump starts a new strip";
    int next = marks->AddSkidMark({0, 0, 21}, Vector3::up(), 0.5f, far);
    EXPECT_TRUE(marks->GetSegment(next, s));
}

TEST_F(SkidMarksTest, MarksSitOnTheNormalWithClampedIntensity) {
    SkidMarks* marks = Make();
    marks->groundOffset = 0.05f;
    // The normal has length 10 and must be normalised before the offset is applied: 2 + 0.05 gives
    // 2.05, whereas the raw vector would give 2.5.
    int a = marks->AddSkidMark({1, 2, 3}, {0, 10, 0}, 1.4f, -1);
    int b = marks->AddSkidMark({1, 2, 5}, {0, 0, 0}, -0.5f, a);
    EXPECT_EQ(marks->mark(a).position, (Vector3{1, 2.05f, 3}));
    EXPECT_EQ(marks->mark(a).normal, Vector3::up());
    EXPECT_EQ(marks->mark(b).normal, Vector3::up()) << "a zero normal is taken as up";
    EXPECT_EQ(marks->mark(a).intensity, 1.0f);
    EXPECT_EQ(marks->mark(b).intensity, 0.0f);
}

TEST_F(SkidMarksTest, FullRingOverwritesTheOldestMarks) {
    SkidMarks* marks = Make(4);
    std::vector<int> indices;
    int last = -1;
    for (int i = 0; i < 6; ++i) {
        last = marks->AddSkidMark({0, 0, float(i)}, Vector3::up(), 0.5f, last);
        indices.push_back(last);
    }
    // Four slots take six marks, so the fifth and sixth reuse slots 0 and 1. The slots then hold z
    // = 4, 5, 2 and 3.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(marks->markCount(), 4);
    SkidMarks::Segment s;
    // Live marks are z = 2..5; the one at z = 2 lost its predecessor (z = 1, overwritten by z = 5).
    EXPECT_FALSE(marks->GetSegment(2, s));
    ASSERT_TRUE(marks->GetSegment(3, s));
    EXPECT_FLOAT_EQ(s.startLeft.z, 2);
    // This segment crosses the wrap: its end is in slot 0 and its start in slot 3.
    ASSERT_TRUE(marks->GetSegment(0, s));
    EXPECT_FLOAT_EQ(s.startLeft.z, 3);
    EXPECT_FLOAT_EQ(s.endLeft.z, 4);
    ASSERT_TRUE(marks->GetSegment(1, s));
    EXPECT_FLOAT_EQ(s.endLeft.z, 5);
    // Four live marks make three segments, because the oldest has nothing left to join.
    EXPECT_EQ(SegmentCount(marks), 3);
}

TEST_F(SkidMarksTest, ClearRemovesEveryMarkAndOldIndicesStartNewStrips) {
    SkidMarks* marks = Make();
    int last = Drive(marks, 10, 0, 0);
    // The version must change on Clear, so that a holder of the old number can tell that the marks
    // are different.
    std::uint64_t before = marks->version();
    marks->Clear();
    EXPECT_NE(marks->version(), before);
    EXPECT_EQ(marks->markCount(), 0);
    EXPECT_EQ(SegmentCount(marks), 0);

    // The new mark lies one unit beyond the last one, the same spacing as before, so it is the
    // cleared index and not the distance that breaks the strip.
    int fresh = marks->AddSkidMark({0, 0, 10}, Vector3::up(), 0.5f, last);
    SkidMarks::Segment s;
    EXPECT_FALSE(marks->GetSegment(fresh, s)) << "the old index no longer names a mark";
    EXPECT_EQ(marks->markCount(), 1);
}

// A ring of one slot could not hold both ends of a segment, so the capacity is raised to 2 and an
// error is logged.
TEST_F(SkidMarksTest, OutOfRangeIndicesStartNewStripsAndTinyCapacityIsRaised) {
    SkidMarks* marks = Make(1);
    EXPECT_EQ(marks->capacity(), 2);
    EXPECT_TRUE(errors.Saw("capacity"));
    SkidMarks::Segment s;
    // Covers a negative index other than -1, the first index past the two slots, and one far
    // beyond them.
    for (int bad : {-7, 2, 1000}) {
        int index = marks->AddSkidMark({0, 0, float(bad)}, Vector3::up(), 0.5f, bad);
        EXPECT_FALSE(marks->GetSegment(index, s)) << bad;
    }
    // Reading out of range answers false, just like a slot without a segment.
    EXPECT_FALSE(marks->GetSegment(-1, s));
    EXPECT_FALSE(marks->GetSegment(99, s));
}

}  // namespace
}  // namespace engine
