/*
 * Turns level parameters and random draws into a concrete platform. Initialize sets the road
 * angle, ground, rails, trains and parking in one pass; PlaceTrainsOnSlots decides which slots
 * carry a train, and the parking comes last because its size depends on the finished trains. The
 * draws share one sequence with the level layout, so adding, dropping or moving a draw shifts the
 * results of later ones, on following platforms too.
 */
#include "level/Platform.h"

#include "flow/LevelManager.h"
#include "level/CarOrganizer.h"
#include "level/MovingParking.h"
#include "level/Parking.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "presentation/PlatformParticles.h"

namespace Brivo {

namespace {
// Draws allowed per train before the slot search gives up (more trains than slots).
constexpr int kSlotSearchLimit = 10002;
}  // namespace

void Platform::Initialize(int myChunkID, int railsCount, int trainsCount, float minTrainFillAmount,
                          float maxTrainFillAmount, float minTrainSpeed, float maxTrainSpeed,
                          bool enableMovingPlatform, float parkingPlacesFillAmount) {
    chunkID_ = myChunkID;
    railsCount_ = railsCount;
    trainsCount_ = trainsCount;
    minTrainFillAmount_ = minTrainFillAmount;
    maxTrainFillAmount_ = maxTrainFillAmount;
    minTrainSpeed_ = minTrainSpeed;
    maxTrainSpeed_ = maxTrainSpeed;
    // The bobbing parking ground is only switched on by request; the level layout never makes one.
    if (enableMovingPlatform && movingParking) {
        if (MovingParking* moving = movingParking->GetComponent<MovingParking>())
            moving->Init();
    }

    const float roadAngle = engine::Random::Range(10.0f, 25.0f);
    const float roadSign = GetRandomOneMunusOne();
    if (roadOut)
        roadOut->SetLocalEulerAngles({0.0f, 180.0f + roadSign * roadAngle, 0.0f});

    // Ground sizes add up instead of replacing each other: two rails switch on sizes 0 and 1, and
    // size 0 stays on even without rails.
    for (std::size_t i = 0; i < platformSizes.size(); ++i)
        platformSizes[i]->SetActive(i == 0 || static_cast<int>(i) < railsCount);
    for (std::size_t i = 0; i < rails.size(); ++i)
        rails[i]->SetActive(static_cast<int>(i) < railsCount);

    railDirections_.assign(static_cast<std::size_t>(railsCount > 0 ? railsCount : 0), 1.0f);
    for (int r = 0; r < railsCount; ++r)
        railDirections_[static_cast<std::size_t>(r)] = GetRandomOneMunusOne();

    PlaceTrainsOnSlots(trainsCount);

    float minFill = minTrainFillAmount;
    float maxFill = maxTrainFillAmount;
    // Four or more trains are drawn shorter: a range of 0.2 to 0.6 becomes 0.066 to 0.396.
    if (trainsCount >= 4) {
        minFill = minTrainFillAmount * 0.33f;
        maxFill = maxTrainFillAmount * 0.66f;
    }
    trainFillFrom_ = minFill;
    trainFillTo_ = maxFill;

    const auto slotTaken = [this](int slot) { return takenSlots_[static_cast<std::size_t>(slot)]; };
    for (std::size_t j = 0; j < trains1.size(); ++j) {
        Train* train = trains1[j].get();
        if (!train)
            continue;
        const int rail = static_cast<int>(j);
        if (rail >= railsCount) {
            train->InitTrain(myChunkID, 0, 0, 0, -1);
            continue;
        }
        // A rail owns two slots, its own index and that index plus railsCount: with 3 rails, rail
        // 1 has slots 1 and 4. An empty slot gets fill 0 and uses up no draw.
        const float fillA = slotTaken(rail) ? engine::Random::Range(minFill, maxFill) : 0.0f;
        const float fillB = slotTaken(railsCount + rail) ? engine::Random::Range(minFill, maxFill) : 0.0f;
        if (!(fillA > 0) && !(fillB > 0)) {
            train->InitTrain(myChunkID, 0, 0, 0, -1);
            continue;
        }
        // The sign carries the direction, and both trains of a rail share this one speed.
        const float trainSpeed = railDirections_[j] * engine::Random::Range(minTrainSpeed, maxTrainSpeed);
        const int type = GetTrainType();
        train->InitTrain(myChunkID, trainSpeed, fillA, fillB, type);
    }

    bool longTrains = false;
    for (const engine::Ref<Train>& train : trains1)
        if (train && train->GetTrainsLength() > 12)
            longTrains = true;
    parkingFillAmountDrawn_ = parkingPlacesFillAmount;
    parkingFillCut_ = 1;
    // Long or numerous trains shrink the parking. A drawn amount of 0.8 would give 24 places; with
    // a cut of 0.5 it becomes 0.4, which InitParking rounds to type 3 with 14 places. The cut is
    // drawn only in this case.
    if (longTrains || trainsCount > 3) {
        parkingFillCut_ = engine::Random::Range(0.33f, 0.66f);
        parkingPlacesFillAmount *= parkingFillCut_;
    }
    parkingPlacesFillAmount_ = parkingPlacesFillAmount;

    if (parking)
        parking->InitParking(parkingPlacesFillAmount);

    if (CarOrganizer* organizer = carOrganizer ? carOrganizer->GetComponent<CarOrganizer>() : nullptr)
        organizer->myChunk = myChunkID;
}

// Marks which of the two slots per rail are taken. When trains and slots match in number, all are
// taken without a draw; otherwise each train draws until it hits a free slot. Five trains on 2
// rails fill the 4 slots, and the fifth uses up its draws and is logged, while trainsCount_ keeps
// the requested 5.
void Platform::PlaceTrainsOnSlots(int trainsCount) {
    const int slots = 2 * (railsCount_ > 0 ? railsCount_ : 0);
    takenSlots_.assign(static_cast<std::size_t>(slots), false);
    if (trainsCount == slots) {
        takenSlots_.assign(static_cast<std::size_t>(slots), true);
        return;
    }
    for (int t = 0; t < trainsCount; ++t) {
        bool placed = false;
        for (int draw = 0; draw < kSlotSearchLimit && slots > 0; ++draw) {
            const int slot = engine::Random::Range(0, slots);
            if (!takenSlots_[static_cast<std::size_t>(slot)]) {
                takenSlots_[static_cast<std::size_t>(slot)] = true;
                placed = true;
                break;
            }
        }
        if (!placed)
            engine::Log::Error("[Zelmo] wd exp (trainCountOnRails)");
    }
}

// The upper bound of the integer Range is exclusive, so types 0 to 1 are possible from level 5, 0
// to 2 from level 10 and 0 to 3 from level 15. Below level 5 nothing is drawn.
int Platform::GetTrainType() const {
    const int level = LevelManager::currentLevelID();
    if (level < 5)
        return 0;
    if (level < 10)
        return engine::Random::Range(0, 2);
    if (level < 15)
        return engine::Random::Range(0, 3);
    return engine::Random::Range(0, 4);
}

float Platform::GetRandomOneMunusOne() {
    return engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
}

// There is no separate flag: the hidden road out is the mark that SetAsLastPrefab leaves, so
// hiding that road for another reason would also make this true.
bool Platform::IsLastChunk() const {
    return roadOut && !roadOut->gameObject()->activeSelf();
}

void Platform::SetAsLastPrefab() {
    if (roadOut)
        roadOut->gameObject()->SetActive(false);
    winCoinPlaces.clear();
}

void Platform::EnableObjects() {
    for (const engine::Ref<Train>& train : trains1)
        if (train)
            train->EnableTrainObject();
}

// EnableObjects brings back only the trains; the particles and the barrier switched off here stay
// off.
void Platform::DisableObjects() {
    for (const engine::Ref<Train>& train : trains1)
        if (train)
            train->DisableTrainObject();
    if (platformParticles)
        platformParticles->gameObject()->SetActive(false);
    if (szlaban)
        szlaban->SetActive(false);
}

}  // namespace Brivo
