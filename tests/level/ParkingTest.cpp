/*
 * Checks how a parking gathers its places, picks its type from a fill amount and hands the places
 * out. The fixture builds a small ground by hand with its own order strings and scales, so the
 * expected numbers come from this file and not from the level content. InitParking has to run
 * before places are handed out, because it selects the order that the index then walks through.
 */
#include "level/LevelTestKit.h"
#include "level/Parking.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace level::test {
namespace {

// A ground with a parking of two blocks, two rows each, two places a row: place indices 0..7.
class ParkingFixture : public LevelFixture {
  protected:
    ParkingFixture() {
        engine::ConstructionScope scope;
        ground = engine::GameObject::Create("Ground");
        engine::GameObject* parkingObject = engine::GameObject::Create("Parking", ground->transform());
        for (int b = 0; b < 2; ++b) {
            engine::GameObject* block = engine::GameObject::Create("Block", parkingObject->transform());
            for (int r = 0; r < 2; ++r) {
                engine::GameObject* row = engine::GameObject::Create("Row", block->transform());
                // The name carries the expected index, counted block by block and row by row:
                // block 1, row 0, second place is 1 * 4 + 0 * 2 + 1 = P5.
                for (int m = 0; m < 2; ++m)
                    engine::GameObject::Create("P" + std::to_string(b * 4 + r * 2 + m), row->transform());
            }
        }
        margin = engine::GameObject::Create("Margin");
        parking = parkingObject->AddComponent<Parking>();
        for (int t = 0; t < Parking::kTypeCount; ++t) {
            parking->parkingTypeOrder[static_cast<std::size_t>(t)] = "6;1;3;0;7;2;5;4";
            parking->parkingTypeScale[static_cast<std::size_t>(t)] = 0.5f + 0.05f * static_cast<float>(t);
        }
        // A short order for type 1, the one that _6 selects, so the hand-out test reaches the end
        // after three places.
        parking->parkingTypeOrder[1] = "5;0;2";
        parking->parkingMarginToScale = margin->transform();
    }
    engine::GameObject* ground = nullptr;
    engine::GameObject* margin = nullptr;
    Parking* parking = nullptr;
};

TEST_F(ParkingFixture, PlacesAreCollectedByGroupAndLiftedOutOfTheGround) {
    ASSERT_EQ(parking->allPlaces().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(parking->allPlaces()[i]->gameObject()->name(), "P" + std::to_string(i));
    EXPECT_EQ(parking->parkingGround(), ground->transform());
    // The ground is scaled in InitParking; a parking still attached to it would be scaled along
    // with its places.
    EXPECT_EQ(parking->transform()->parent(), nullptr);
}

TEST_F(ParkingFixture, FillAmountRoundsHalvesToEven) {
    struct Case {
        float fill;
        Parking::ParkingType type;
        float margin;
    };
    // The cases fit an index of fill * 8 rounded half to even: 0.0625 gives 0.5 and goes down to
    // 0, 0.1875 gives 1.5 and goes up to 2, 0.3125 gives 2.5 and goes down to 2. The margin is 0.9
    // of the type's scale, except for _20 and _24, which use a fixed 0.76.
    for (const Case c :
         {Case{0.0f, Parking::ParkingType::_2, 0.5f * 0.9f},
          Case{0.0625f, Parking::ParkingType::_2, 0.5f * 0.9f},
          Case{0.1875f, Parking::ParkingType::_10, 0.6f * 0.9f},
          Case{0.3125f, Parking::ParkingType::_10, 0.6f * 0.9f},
          Case{0.625f, Parking::ParkingType::_20, 0.76f}, Case{0.75f, Parking::ParkingType::_24, 0.76f},
          Case{1.0f, Parking::ParkingType::_32MAX, 0.9f * 0.9f}}) {
        parking->InitParking(c.fill);
        EXPECT_EQ(parking->parkingType(), c.type) << c.fill;
        EXPECT_EQ(parking->myParkingSize, parking->parkingSize[static_cast<int>(c.type)]);
        const float s = parking->parkingTypeScale[static_cast<int>(c.type)];
        EXPECT_EQ(ground->transform()->localScale(), (engine::Vector3{s, 1, s}));
        EXPECT_NEAR(margin->transform()->localScale().x, c.margin, 1e-6) << c.fill;
    }
}

TEST_F(ParkingFixture, HandsOutInOrderAndRollsBackNotBelowZero) {
    parking->InitParking(Parking::ParkingType::_6);
    const auto& places = parking->allPlaces();
    ASSERT_EQ(parking->currentParkingPlacesTrans.size(), 3u);
    int shown = 0;
    for (engine::Transform* place : places)
        shown += place->gameObject()->activeSelf() ? 1 : 0;
    // Only the places named in the order stay active; the other five are hidden.
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(parking->LastParkingPlace());
    EXPECT_EQ(parking->GetTargetParkingPlaceTransAndSwitchToNext(), places[5]);
    EXPECT_EQ(parking->GetTargetParkingPlaceTransAndSwitchToNext(), places[0]);
    EXPECT_TRUE(parking->LastParkingPlace()) << "the third place is the target now";
    EXPECT_EQ(parking->GetTargetParkingPlaceTrans(), places[2]);
    // The index is 2 here, so taking back three would give -1; it stops at 0 and the first place
    // of the order, P5, is the target again.
    parking->RollbackParkingPlace(3);
    EXPECT_EQ(parking->currentParkingOrderIndex(), 0);
    EXPECT_EQ(parking->GetTargetParkingPlaceTrans(), places[5]);
    for (int i = 0; i < 3; ++i)
        parking->SwitchToNextParkingPlace();
    // Three steps from 0 put the index at 3, one past the last entry, where the target is null and
    // not a repeat of an earlier place.
    EXPECT_EQ(parking->GetTargetParkingPlaceTrans(), nullptr);
    EXPECT_EQ(parking->GetTargetParkingPlaceTransAndSwitchToNext(), nullptr);
    EXPECT_EQ(parking->currentParkingOrderIndex(), 4) << "the index moves on even past the end";
}

}  // namespace
}  // namespace level::test
