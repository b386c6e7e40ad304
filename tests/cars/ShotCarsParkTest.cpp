// Every shot car reaches its place. The worst moments to shoot are right after a transit, when the first
// cars of the queue are still gliding in: from behind the queue, or from the previous platform's organiser,
// off the road's axis, turned, and at first right beside the organiser's volume. With the trains switched
// off nothing crashes, so on every lot size every shot must park within a bounded time and the level be won.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CarsTestKit.h"
#include "level/CarOrganizer.h"
#include "level/Train.h"

namespace cars::test {
namespace {

using Brivo::Car;

// The longest way, from the previous platform's organiser to a back corner of the widest lot and into the
// place, takes under three seconds.
constexpr double kParkWithin = 4.0;
constexpr double kLevelWithin = 120.0;

// When the touch goes down on the platforms after the first; on the first it goes down as soon as input is
// allowed. `afterHandIn` first empties the first slot and has its car handed in by the previous platform's
// organiser, as happens to a leaving car that reaches the organiser in the last frames of a transit (a
// leaving car that arrives meanwhile may take the slot first; it too glides in from the organiser).
enum class Touch {
    heldThrough,  // down from the first frame of input and through the transits
    afterInput,   // `frames` after input is allowed again
    afterHandIn,  // `frames` after a car handed in by the organiser takes the first slot
};

struct Timing {
    const char* name;
    Touch touch;
    std::array<int, 3> frames;  // for the second, third and fourth platform
};

// A car handed in by the organiser starts its glide on the organiser's placement, beside the volume that
// caught it, and reaches its slot after about a second and a half.
const std::vector<Timing> kTimings{
    {"held through the transits", Touch::heldThrough, {0, 0, 0}},
    {"pressed a sixth, a half and a whole second after input is back", Touch::afterInput, {10, 30, 60}},
    {"handed in by the organiser, shot 0, 1 and 2 frames into its glide", Touch::afterHandIn, {0, 1, 2}},
    {"handed in by the organiser, shot 3, 5 and 8 frames into its glide", Touch::afterHandIn, {3, 5, 8}},
    {"handed in by the organiser, shot 12, 24 and 48 frames into its glide",
     Touch::afterHandIn,
     {12, 24, 48}},
};

struct LevelRecord {
    int shots = 0;
    int parked = 0;
    // Per platform, shots of a car that was more than 0.5 from the spawn point, still gliding to its slot.
    std::array<int, 4> shotsOffSlot{};
    double slowestPark = 0;
    std::vector<std::string> faults;
    bool won = false;
};

void SwitchTrainsOff(World& w) {
    for (int chunk = 0; Brivo::Platform* platform = w.PlatformAt(chunk); ++chunk)
        for (const engine::Ref<Train>& train : platform->trains1)
            if (train)
                train->enabledTrain = false;
}

// The organiser's catch of a leaving car, made with the car waiting in the first slot: it leaves the slot,
// stands at the organiser and is glided to it, which hands it to the first free slot.
void HandInThroughOrganizer(World& w, int chunk) {
    Car* car = w.cannon->carsQueue.front();
    const Brivo::Platform* previous = w.PlatformAt(chunk - 1);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(previous, nullptr);
    auto* organizer = previous->carOrganizer->GetComponent<Brivo::CarOrganizer>();
    ASSERT_NE(organizer, nullptr);
    w.cannon->carsQueue.front() = nullptr;
    car->transform()->SetPositionAndRotation(organizer->Trans()->position(), organizer->Trans()->rotation());
    car->LerpToTransform(organizer->Trans(), chunk);
}

// Watches every pool car: a shot is a car that starts to drive forward, a park its OnCarPark hook.
class ShotRecorder {
  public:
    ShotRecorder(World& w, LevelRecord& r) : w_(w), r_(r) {
        for (Car* car : w_.cannon->carsBufor)
            car->OnCarPark.Add(this, std::function<void(Car*)>([this](Car* c) { Parked(*c); }));
    }
    ~ShotRecorder() {
        for (Car* car : w_.cannon->carsBufor)
            car->OnCarPark.RemoveAll(this);
    }
    ShotRecorder(const ShotRecorder&) = delete;
    ShotRecorder& operator=(const ShotRecorder&) = delete;

    // Steps one frame of the platform `chunk`.
    void Step(int chunk) {
        const Brivo::Platform* platform = w_.PlatformAt(chunk);
        const engine::Vector3 spawn = platform ? platform->carSpawnPoint->position() : engine::Vector3{};
        for (const Car* car : w_.cannon->carsBufor)
            before_[car] = car->transform()->position();
        ++frame_;
        w_.Step();
        for (const Car* car : w_.cannon->carsBufor) {
            const bool driving = car->used && car->enabled() && car->state == Car::State::forward;
            if (driving && !driving_[car])
                Shot(*car, chunk, engine::Vector3::Distance(before_[car], spawn) > 0.5f);
            driving_[car] = driving;
        }
        for (auto it = pending_.begin(); it != pending_.end();) {
            if ((frame_ - it->second.frame) * World::kFrame > kParkWithin) {
                r_.faults.push_back("not parked in time: " + Describe(*it->first, it->second));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool waiting() const { return !pending_.empty(); }

  private:
    struct Pending {
        int frame = 0;
        int chunk = 0;
        const engine::Transform* place = nullptr;
    };

    std::string Describe(const Car& car, const Pending& shot) const {
        std::ostringstream out;
        const auto& pool = w_.cannon->carsBufor;
        out << "car " << std::find(pool.begin(), pool.end(), &car) - pool.begin() << " shot on platform "
            << shot.chunk + 1 << ", now " << Car::ToString(car.state) << " and "
            << engine::Vector3::Distance(car.transform()->position(), shot.place->position())
            << " from its place";
        return out.str();
    }
    void Shot(const Car& car, int chunk, bool offSlot) {
        if (const auto it = pending_.find(&car); it != pending_.end())
            r_.faults.push_back("shot again before it parked: " + Describe(car, it->second));
        pending_[&car] = {frame_, chunk, car.placeTrans};
        ++r_.shots;
        if (offSlot && chunk >= 0 && chunk < static_cast<int>(r_.shotsOffSlot.size()))
            ++r_.shotsOffSlot[static_cast<std::size_t>(chunk)];
    }
    void Parked(const Car& car) {
        const auto it = pending_.find(&car);
        if (it == pending_.end()) {
            r_.faults.push_back("a car parked that was not shot");
            return;
        }
        if (engine::Vector3::Distance(car.transform()->position(), it->second.place->position()) > 1e-3f)
            r_.faults.push_back("parked off its place: " + Describe(car, it->second));
        r_.slowestPark = std::max(r_.slowestPark, (frame_ - it->second.frame) * World::kFrame);
        ++r_.parked;
        pending_.erase(it);
    }

    World& w_;
    LevelRecord& r_;
    int frame_ = 0;
    std::map<const Car*, Pending> pending_;
    std::map<const Car*, bool> driving_;
    std::map<const Car*, engine::Vector3> before_;
};

// Plays the loaded level with every platform's lot set to `type`, the touch going down as `timing` says and
// staying down until the platform's last car is shot; the last cars are followed into their places.
LevelRecord PlayLevel(World& w, Parking::ParkingType type, const Timing& timing) {
    LevelRecord r;
    w.StartRun();
    SwitchTrainsOff(w);
    ShotRecorder recorder(w, r);
    int chunk = -1;
    int ready = -1;
    bool handedIn = false;
    bool held = false;
    const int frames = static_cast<int>(kLevelWithin / World::kFrame);
    for (int f = 0; f < frames && (!w.game->gameWin || recorder.waiting()); ++f) {
        if (Brivo::LevelManager::currentLevelChunkID != chunk) {
            chunk = Brivo::LevelManager::currentLevelChunkID;
            if (w.ParkingAt(chunk))
                w.UseParking(type);
        }
        if (!w.cannon->allowInput) {
            ready = -1;
            handedIn = false;
            if (held && timing.touch != Touch::heldThrough) {
                w.Release();
                held = false;
            }
        } else if (ready < 0) {
            if (timing.touch == Touch::afterHandIn && chunk > 0 && !handedIn) {
                HandInThroughOrganizer(w, chunk);
                handedIn = true;
            }
            if (w.cannon->carsQueue.front())
                ready = f;
        }
        const int wait = chunk > 0 && chunk < 4 ? timing.frames[static_cast<std::size_t>(chunk - 1)] : 0;
        if (!held && ready >= 0 && f - ready >= wait) {
            w.Press();
            held = true;
        }
        recorder.Step(chunk);
    }
    r.won = w.game->gameWin;
    return r;
}

// One level and one lot size per case, so that the cases run side by side.
class ShotCarsPark : public testing::TestWithParam<std::tuple<int, int>> {
  protected:
    // The small world lacks some managers the game reports missing.
    ErrorCapture errors;
};

TEST_P(ShotCarsPark, EveryShotParksInTimeAndTheLevelIsWon) {
    const auto [level, lot] = GetParam();
    for (const Timing& timing : kTimings) {
        SCOPED_TRACE(timing.name);
        World w(level);
        const LevelRecord r = PlayLevel(w, static_cast<Parking::ParkingType>(lot), timing);
        EXPECT_THAT(r.faults, testing::IsEmpty());
        EXPECT_TRUE(r.won);
        const int places = static_cast<int>(w.ParkingAt(0)->currentParkingPlacesTrans.size());
        EXPECT_EQ(r.shots, 4 * places);
        EXPECT_EQ(r.parked, r.shots);
        EXPECT_LT(r.slowestPark, kParkWithin);
        for (int chunk = 1; chunk < 4; ++chunk)
            EXPECT_GT(r.shotsOffSlot[static_cast<std::size_t>(chunk)], 0)
                << "no car shot mid-glide on platform " << chunk + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsAndLots, ShotCarsPark,
                         testing::Combine(testing::Values(0, 29), testing::Range(0, Parking::kTypeCount)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "level" + std::to_string(std::get<0>(info.param) + 1) + "_lotType" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace cars::test
