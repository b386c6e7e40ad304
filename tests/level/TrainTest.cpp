/*
 * Checks what a train holder does with its pieces and how it moves. The tests build a holder with
 * NewHolder, hand InitTrain a speed, two fills and a type, and then read the piece arrays or
 * advance frames with Step and read the transform. InitTrain does the shortening, dressing and
 * mirroring before it returns, so those results are compared at once, while turning, reversing and
 * removal need frames. Where a test sets a level, it does so before InitTrain.
 */
#include <cstring>
#include <vector>

#include "level/LevelTestKit.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"

namespace level::test {
namespace {

// A holder with four types of two trains of `pieces` pieces each; piece i of a train stands at yaw -10 i
// about the holder, so each piece follows the one before at 10 degrees.
class TrainFixture : public LevelFixture {
  protected:
    Train* NewHolder(int pieces = 10) {
        // The scope stays open until the return, so it covers the Train component as well, which
        // is added before the type and train objects below it exist.
        engine::ConstructionScope scope;
        engine::GameObject* holder = engine::GameObject::Create("Holder");
        // The holder stands away from the world origin, so a turn about the origin would show as a
        // changed position. The pivot test compares with these same numbers.
        holder->transform()->SetPosition({3, 0, 4});
        auto* train = holder->AddComponent<Train>();
        for (int type = 0; type < 4; ++type) {
            engine::GameObject* t = engine::GameObject::Create("Type", holder->transform());
            for (const char* name : {"A", "B"}) {
                engine::GameObject* tr = engine::GameObject::Create(name, t->transform());
                for (int i = 0; i < pieces; ++i) {
                    engine::GameObject* piece =
                        engine::GameObject::Create("P" + std::to_string(i), tr->transform());
                    piece->transform()->SetLocalEulerAngles({0, -10.0f * static_cast<float>(i), 0});
                }
            }
        }
        return train;
    }
    // Lists the pieces still present and active, in array order. Empty entries are skipped, so the
    // names show the order of the pieces but not which entries they occupy.
    static std::vector<std::string> Kept(const std::vector<engine::Ref<engine::GameObject>>& childs) {
        std::vector<std::string> names;
        for (const auto& piece : childs)
            if (piece && piece->activeSelf())
                names.push_back(piece->name());
        return names;
    }
};

TEST_F(TrainFixture, ShorteningKeepsTheFillAndTwoWayTrainsTheirRearLocomotive) {
    struct Case {
        int type;
        float fill;
        std::vector<std::string> kept;
    };
    // With k the rounded product of piece count and fill, entries 0 to k stay, as far as the train
    // reaches: k = 2 leaves three pieces, and a fill of 1 gives k = 10 and leaves all ten. For
    // 0.95 the product is about 9.5, and all ten stay whichever way it rounds.
    const std::vector<Case> cases{
        {0, 0.25f, {"P0", "P1", "P2"}},  // 10 x 0.25 = 2.5 rounds to 2
        {0, 1.0f, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}},
        {1, 0.4f, {"P0", "P1", "P2", "P3", "P9"}},  // k = 4: the locomotive takes entry 4
        {3, 0.04f, {"P0"}},                         // k = 0: the front piece runs alone
        {3, 0.95f, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}},
    };
    SetLevel(3);
    for (const Case& c : cases) {
        Train* t = NewHolder();
        t->InitTrain(0, 40, c.fill, 0, c.type);
        EXPECT_EQ(Kept(t->childsA), c.kept) << "type " << c.type << " fill " << c.fill;
        // The length still counts the ten pieces the train was built with, while KeptPiecesA
        // counts those left after shortening.
        EXPECT_EQ(t->trainLengthA, 10);
        EXPECT_EQ(t->KeptPiecesA(), static_cast<int>(c.kept.size()));
        EXPECT_FALSE(t->trainB) << "a fill of 0 removes train B";
    }
    Train* t = NewHolder();
    t->InitTrain(0, 40, 0.4f, 0, 1);
    // The moved locomotive must close up to one spacing behind entry 3. That entry stands at yaw
    // -30, so the place behind it is -40, compared as 320; at its old place P9 would read 270.
    const float behind = t->childsA[3]->transform()->localEulerAngles().y - 10.0f;
    EXPECT_NEAR(t->childsA[4]->transform()->localEulerAngles().y, behind < 0 ? behind + 360 : behind, 1e-3);
}

TEST_F(TrainFixture, OnlyKeptPiecesAreDressed) {
    struct Case {
        int type;
        float fillA, fillB;
        std::vector<std::string> dressed;  // "<train> <index>" in the order they were dressed
    };
    // A fill of 0.1 gives k = 1 for train B, hence its entries 0 and 1, dressed after those of
    // train A. With a fill of 0 train B has nothing to dress.
    const std::vector<Case> cases{
        {0, 0.25f, 0.1f, {"0 0", "0 1", "0 2", "1 0", "1 1"}},
        {1, 0.4f, 0, {"0 0", "0 1", "0 2", "0 3", "0 9"}},  // the rear locomotive takes entry 4, dressed
    };
    SetLevel(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Train* t = NewHolder();
        std::vector<std::string> dressed;
        // The callback has to be set before InitTrain, which calls it. The index it receives is
        // the piece's number in the full train, so the locomotive that moves to entry 4 still
        // reports 9.
        t->dressPiece = [&](engine::GameObject* piece, int type, int train, int index) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(piece->name(), "P" + std::to_string(index));
            dressed.push_back(std::to_string(train) + " " + std::to_string(index));
            piece->AddComponent<engine::MeshRenderer>();
        };
        t->InitTrain(0, 40, c.fillA, c.fillB, c.type);
        EXPECT_EQ(dressed, c.dressed);
        // Renderers and pieces share their indices. The pieces start bare and get a renderer in
        // the callback, so the renderers can be collected only after dressing.
        for (std::size_t i = 0; i < t->childsA.size(); ++i)
            EXPECT_EQ(t->meshRendsA[i] != nullptr, static_cast<bool>(t->childsA[i]))
                << "the kept entries' looks";
    }
}

TEST_F(TrainFixture, RemovedHolderSubscribesToNothing) {
    Train* t = NewHolder();
    t->InitTrain(0, 0, 0, 0, -1);
    // The Ref can tell that its object is gone, which the raw pointer cannot, so it is taken
    // before the frames that destroy the holder.
    engine::Ref<Train> ref(t);
    EXPECT_FALSE(t->gameObject()->activeSelf());
    Step(2);
    EXPECT_FALSE(ref);
    Train* live = NewHolder();
    live->InitTrain(0, 40, 0.5f, 0.5f, 0);
    Step();
    EXPECT_TRUE(live->subscribed());
}

TEST_F(TrainFixture, TurnsAboutItsPivotAndMirrorsWhenRunningBackwards) {
    SetLevel(3);
    for (float speed : {60.0f, -60.0f}) {
        Train* t = NewHolder();
        t->InitTrain(0, speed, 0.5f, 0.5f, 0);
        EXPECT_EQ(t->transform()->localScale().x, speed > 0 ? 1.0f : -1.0f);
        Step(30);  // half a second of game time
        EXPECT_EQ(t->transform()->position(), (engine::Vector3{3, 0, 4}));
        const float yaw = t->transform()->localEulerAngles().y;
        // At 60 degrees a second, 30 frames turn the holder by 30 degrees. Backwards the yaw reads
        // 330, and 360 - 330 gives 30 again. A frame is worth one degree, so a turn that is one
        // frame short or long falls outside 0.6.
        EXPECT_NEAR(speed > 0 ? yaw : 360 - yaw, 30.0f, 0.6f) << speed;
    }
}

TEST_F(TrainFixture, TwoWayTrainsReverseOnlyAboveLevel18) {
    for (int level : {18, 19}) {
        SetLevel(level);
        // A fixed seed makes both levels start from the same random sequence and the turning time
        // repeatable.
        engine::Random::InitState(4);
        Train* t = NewHolder();
        t->InitTrain(0, 50, 0.5f, 0.5f, 1);
        bool reversed = false;
        float firstTurn = -1;
        for (int frame = 0; frame < 60 * 30 && !reversed; ++frame) {
            Step();
            // The first drop below the starting speed of 50 marks the beginning of the turn, and
            // -1 means it has not been seen yet. The speed passes through values in between, so
            // the reversal itself counts from -49.
            if (firstTurn < 0 && t->trainVelocity.y < 49.9f)
                firstTurn = static_cast<float>(frame) / 60.0f;
            reversed = t->trainVelocity.y < -49.0f;
        }
        EXPECT_EQ(reversed, level == 19) << level;
        if (level == 19) {
            // The turn must begin 3 to 9 seconds after the start; the margin of 0.05 is three
            // frames.
            EXPECT_GE(firstTurn, 3.0f - 0.05f);
            EXPECT_LE(firstTurn, 9.0f + 0.05f);
        }
    }
}

// A holder is put back on its centre every frame, where the world placement of its parent puts it: also after
// its parent has moved or turned, or something else has moved the holder.
TEST_F(TrainFixture, StaysOnItsCentreWhenItsParentOrSomethingElseMovesIt) {
    SetLevel(3);
    engine::Transform* platform = engine::GameObject::Create("Platform")->transform();
    platform->SetPosition({1, 0, 2});
    Train* t = NewHolder();
    t->transform()->SetParent(platform);
    t->InitTrain(0, 50, 0.5f, 0.5f, 0);
    // The centre is a world position and is copied here, so the comparison does not follow a later
    // change of startPos. Each check converts it with the platform's placement of that moment.
    const engine::Vector3 centre = t->startPos;
    const auto onCentre = [&] {
        const engine::Vector3 local = t->transform()->localPosition();
        const engine::Vector3 expected = platform->InverseTransformPoint(centre);
        return std::memcmp(&local, &expected, sizeof local) == 0;
    };
    Step(3);
    EXPECT_TRUE(onCentre());
    platform->SetPosition({-4, 1, 7});
    Step();
    EXPECT_TRUE(onCentre()) << "the parent moved";
    platform->SetEulerAngles({0, 35, 0});
    Step();
    EXPECT_TRUE(onCentre()) << "the parent turned";
    t->transform()->SetLocalPosition({9, 9, 9});
    Step();
    EXPECT_TRUE(onCentre()) << "the holder was moved";
    Step(2);
    EXPECT_TRUE(onCentre());
}

// A holder turns each frame by the Euler turn of its angular velocity over the frame, bit for bit, also while
// a reversing train's velocity changes every frame and after it has reversed.
TEST_F(TrainFixture, EachFrameTurnsByTheEulerTurnOfTheFrameBitForBit) {
    SetLevel(3);
    Train* t = NewHolder();
    t->InitTrain(0, 50, 0.5f, 0.5f, 0);
    Step();
    engine::Transform* trans = t->transform();
    for (int frame = 0; frame < 90; ++frame) {
        // The speed stays at 50 for 30 frames, then covers a tenth of the way to -50 per frame:
        // 40, 31 and so on. Frame 60 sets it to -50 outright, with a negative zero that a byte
        // comparison tells from zero.
        if (frame >= 30)
            t->trainVelocity = engine::Vector3::Lerp(t->trainVelocity, {0, -50, 0}, 0.1f);
        if (frame == 60)
            t->trainVelocity = {-0.0f, -50, 0};
        const engine::Quaternion before = trans->localRotation();
        Step();
        const engine::Vector3 step = t->trainVelocity * engine::Time::deltaTime();
        // The frame's turn is multiplied on the right, about the holder's own axes, and the
        // product is normalised. Another order or a skipped normalising could differ in the last
        // bits, which memcmp does not forgive.
        const engine::Quaternion expected =
            engine::Quaternion::Normalize(before * engine::Quaternion::Euler(step));
        const engine::Quaternion turned = trans->localRotation();
        ASSERT_EQ(std::memcmp(&turned, &expected, sizeof turned), 0) << "frame " << frame;
    }
}

}  // namespace
}  // namespace level::test
