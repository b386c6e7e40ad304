/*
 * Awake flattens the place markers into one list, InitParking activates the ones that the chosen
 * type's order string names, and a cursor then walks that order as places are handed out. Awake
 * has to run before InitParking, because the order's indices are checked against the collected
 * list. InitParking puts the cursor back to the start.
 */
#include "level/Parking.h"

#include <charconv>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

using engine::Transform;

void Parking::Awake() {
    // Place indices follow the asset's grouping: block 0 row 0, block 0 row 1, block 1 row 0, block 1 row 1.
    allPlaces_.clear();
    Transform* self = transform();
    for (int block = 0; block < 2; ++block) {
        Transform* blockTrans = self->GetChild(block);
        if (!blockTrans) {
            engine::Log::Error("[Zelmo] Parking: block " + std::to_string(block) + " is missing");
            // A missing block takes up no indices, so the places of a later block get lower
            // numbers.
            continue;
        }
        for (int row = 0; row < 2; ++row) {
            if (Transform* rowTrans = blockTrans->GetChild(row))
                CollectPlacesOf(rowTrans);
        }
    }
    // The ground is scaled per parking size; lifting the places out from under it keeps them unscaled.
    parkingGround_ = self->parent();
    // The ground was stored first because after this call parent() returns the ground's own
    // parent.
    if (parkingGround_)
        self->SetParent(parkingGround_->parent(), true);
}

void Parking::CollectPlacesOf(Transform* group) {
    for (int i = 0; i < group->childCount(); ++i)
        allPlaces_.push_back(group->GetChild(i));
}

void Parking::InitParking(float fillAmount) {
    // Rounds to the nearest of nine steps: 0.3 gives 2.4, so type 2 with 10 places, while 0 gives
    // 2 places and 1 gives 32.
    int type = engine::Mathf::RoundToInt(fillAmount * 8.0f);
    if (type < 0 || type >= kTypeCount) {
        engine::Log::Error("[Zelmo] Parking: fill amount " + std::to_string(fillAmount) + " is out of range");
        type = engine::Mathf::Clamp(type, 0, kTypeCount - 1);
    }
    InitParking(static_cast<ParkingType>(type));
}

void Parking::InitParking(ParkingType type) {
    const int t = static_cast<int>(type);
    parkingType_ = type;
    // This is the nominal size from the table; entries skipped below do not lower it.
    myParkingSize = parkingSize[t];

    currentParkingOrder_.clear();
    std::string_view order = parkingTypeOrder[t];
    while (!order.empty()) {
        const std::size_t cut = order.find(';');
        const std::string_view part = order.substr(0, cut);
        int index = -1;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
        // The whole part must be a number that names a collected marker. In "3;;7" the empty
        // middle part is logged and skipped and the parsing goes on, while a single trailing ";"
        // just ends the loop.
        if (ec != std::errc() || end != part.data() + part.size() || index < 0 ||
            index >= static_cast<int>(allPlaces_.size())) {
            engine::Log::Error("[Zelmo] Parking: bad place \"" + std::string(part) + "\" in order " +
                               std::to_string(t));
        } else {
            currentParkingOrder_.push_back(index);
        }
        if (cut == std::string_view::npos)
            break;
        order.remove_prefix(cut + 1);
    }

    for (Transform* place : allPlaces_)
        place->gameObject()->SetActive(false);
    currentParkingPlacesTrans.clear();
    for (int index : currentParkingOrder_) {
        Transform* place = allPlaces_[static_cast<std::size_t>(index)];
        place->gameObject()->SetActive(true);
        currentParkingPlacesTrans.push_back(place);
    }
    currentParkingOrderIndex_ = 0;

    const float s = parkingTypeScale[t];
    if (parkingGround_)
        parkingGround_->SetLocalScale({s, 1.0f, s});
    // Two sizes use a fixed margin; the others take 90% of the ground's scale, so 0.5 gives 0.45.
    const float m = (type == ParkingType::_20 || type == ParkingType::_24) ? 0.76f : s * 0.9f;
    if (parkingMarginToScale)
        parkingMarginToScale->SetLocalScale({m, 1.0f, m});
}

Transform* Parking::GetTargetParkingPlaceTrans() const {
    if (currentParkingOrderIndex_ < static_cast<int>(currentParkingOrder_.size()))
        return allPlaces_[static_cast<std::size_t>(currentParkingOrder_[currentParkingOrderIndex_])];
    return nullptr;
}

void Parking::SwitchToNextParkingPlace() {
    ++currentParkingOrderIndex_;
}

Transform* Parking::GetTargetParkingPlaceTransAndSwitchToNext() {
    Transform* place = GetTargetParkingPlaceTrans();
    SwitchToNextParkingPlace();
    return place;
}

// With 10 places this is true from cursor 9 on, and also once the cursor has passed the end or
// when the order is empty.
bool Parking::LastParkingPlace() const {
    return currentParkingOrderIndex_ + 1 >= static_cast<int>(currentParkingOrder_.size());
}

// Switches past the end count too: with 10 places and the cursor at 12, rolling back 2 gives 10,
// where there is still no target place.
void Parking::RollbackParkingPlace(int val) {
    currentParkingOrderIndex_ -= val;
    if (currentParkingOrderIndex_ < 0)
        currentParkingOrderIndex_ = 0;
}
