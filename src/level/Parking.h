// The parking places of one platform: collects its place markers once, chooses how many to use from a fill
// amount, and hands the places out one after another in the order the piece asset gives for that size.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {
class Transform;
}

class Parking : public engine::Behaviour {
  public:
    // The name gives the number of places.
    enum class ParkingType {
        _2 = 0,
        _6 = 1,
        _10 = 2,
        _14 = 3,
        _16 = 4,
        _20 = 5,
        _24 = 6,
        _28 = 7,
        _32MAX = 8
    };
    static constexpr int kTypeCount = 9;

    std::array<int, kTypeCount> parkingSize{2, 6, 10, 14, 16, 20, 24, 28, 32};
    // Per type: place indices separated by ";", in hand-out order.
    std::array<std::string, kTypeCount> parkingTypeOrder{};
    // Per type: the scale of the parking ground.
    std::array<float, kTypeCount> parkingTypeScale{};
    engine::Transform* parkingMarginToScale = nullptr;
    int myParkingSize = -1;
    std::vector<engine::Transform*> currentParkingPlacesTrans;

    void Awake() override;

    void InitParking(float fillAmount);
    void InitParking(ParkingType parkingType);
    engine::Transform* GetTargetParkingPlaceTrans() const;
    void SwitchToNextParkingPlace();
    engine::Transform* GetTargetParkingPlaceTransAndSwitchToNext();
    bool LastParkingPlace() const;
    void RollbackParkingPlace(int val);

    // Every marker of the parking by place index, and the ground that InitParking scales.
    const std::vector<engine::Transform*>& allPlaces() const { return allPlaces_; }
    engine::Transform* parkingGround() const { return parkingGround_; }
    ParkingType parkingType() const { return parkingType_; }
    int currentParkingOrderIndex() const { return currentParkingOrderIndex_; }

  private:
    void CollectPlacesOf(engine::Transform* group);

    std::vector<engine::Transform*> allPlaces_;
    engine::Transform* parkingGround_ = nullptr;
    std::vector<int> currentParkingOrder_;
    int currentParkingOrderIndex_ = 0;
    ParkingType parkingType_ = ParkingType::_2;
};
