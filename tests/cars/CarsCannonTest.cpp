/*
 * Plays the cannon in a complete World: loading and the menu, filling the queue, the timing of
 * shots, crashes and continuing, near misses, and sending parked cars on to the next platform.
 * Touches are set with Press, Release or Tap and show their effect as the world is stepped,
 * through the counters of the cannon, the states of the cars and the current board. ShotFrames and
 * RecordExit boil a run down to frames and times that a table can compare. Table tests build a new
 * World for every row, so queue, clock and counters start afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CarsTestKit.h"
#include "level/Train.h"
#include "platform/core/Input.h"
#include "platform/physics/Collider.h"
#include "scoring/CurrencyManager.h"
#include "scoring/NearMissAnimManager.h"

namespace cars::test {
namespace {

using Brivo::Car;
using Board = Brivo::BoardManager::Board;

// Holds just the error capture; the tests create their worlds themselves, so the capture outlives
// them.
class CannonTest : public testing::Test {
  protected:
    ErrorCapture errors;
};

// Frames (counted from the start of the run) in which the cannon shot a car.
std::vector<int> ShotFrames(World& w, const std::vector<std::pair<int, bool>>& input, int frames) {
    std::vector<int> shots;
    // parkedCars goes up as a car is shot, not when it arrives, which is why its growth can be
    // read as shots.
    int parked = w.cannon->parkedCars;
    std::size_t next = 0;
    for (int f = 1; f <= frames; ++f) {
        // Input is applied before the step, so a press listed for frame 1 can shoot in frame 1.
        // The list must be sorted by frame, because next just moves forward and would stall at an
        // entry that is already past.
        for (; next < input.size() && input[next].first == f; ++next)
            input[next].second ? w.Press() : w.Release();
        w.Step();
        // Adds the frame once for every new car, so two shots in one frame would show up as a
        // repeated number.
        for (int n = parked; n < w.cannon->parkedCars; ++n)
            shots.push_back(f);
        parked = w.cannon->parkedCars;
    }
    return shots;
}

TEST_F(CannonTest, StartRoutineShowsLoadingThenMenuAndAllowsInputLater) {
    World w;
    struct Mark {
        double t;
        Board board;
        bool allowInput;
    };
    // Nominally the menu shows at 1.2 s and input follows at 1.8 s; each wait ends on the first frame past
    // it.
    const std::vector<Mark> marks{
        {0.05, Board::loadingScreen, false}, {1.15, Board::loadingScreen, false},
        {1.25, Board::mainMenu, false},      {1.75, Board::mainMenu, false},
        {1.95, Board::mainMenu, true},
    };
    double now = 0;
    // The marks give times from the start, so the world is stepped by the difference from the mark
    // before, for example 1.10 s from 0.05 to 1.15.
    for (const Mark& m : marks) {
        w.StepSeconds(m.t - now);
        now = m.t;
        EXPECT_EQ(w.boards->currentBoard, m.board) << "at " << m.t;
        EXPECT_EQ(w.cannon->allowInput, m.allowInput) << "at " << m.t;
    }
    // The pool has 50 cars by default, and firstCarObject itself serves as the first of them.
    ASSERT_EQ(w.cannon->carsBufor.size(), 50u);
    EXPECT_EQ(w.cannon->carsBufor[0]->gameObject(), w.cannon->firstCarObject);
    // A fresh install has only car 0 switched on.
    for (const Car* car : w.cannon->carsBufor)
        EXPECT_EQ(car->carID, 0);
}

TEST_F(CannonTest, LoadFillsTheQueueInSlotsBehindTheSpawnPoint) {
    World w;
    // Two seconds is past the whole start routine, which allows input at about 1.8 s.
    w.StepSeconds(2.0);
    ASSERT_EQ(w.cannon->carsQueue.size(), 10u);
    const engine::Transform* spawn = w.PlatformAt(0)->carSpawnPoint;
    for (int i = 0; i < 10; ++i) {
        const Car* car = w.cannon->carsQueue[static_cast<std::size_t>(i)];
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car, w.cannon->carsBufor[static_cast<std::size_t>(i)]);
        // Slots lie 5.5 units apart straight behind the spawn point, so slot 3 is 16.5 units back.
        // Slot 0 is the spawn point itself.
        const engine::Vector3 expected =
            spawn->position() - spawn->forward() * (5.5f * static_cast<float>(i));
        EXPECT_LT(engine::Vector3::Distance(car->transform()->position(), expected), 1e-3f) << "slot " << i;
        EXPECT_EQ(car->state, Car::State::lerpToQueuePos);
    }
    EXPECT_NE(w.cannon->CurrentSzlaban(), nullptr);
    EXPECT_EQ(w.cannon->NextCameraTarget(), w.PlatformAt(1)->transform());
    // Four is one past the last platform. With no platform left, the barrier and the camera target
    // must be null, and LastChunk must be true.
    Brivo::LevelManager::currentLevelChunkID = 4;
    EXPECT_EQ(w.cannon->CurrentSzlaban(), nullptr);
    EXPECT_EQ(w.cannon->CurrentCameraTarget(), nullptr);
    EXPECT_TRUE(w.cannon->LastChunk());
}

TEST_F(CannonTest, InputStepTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> input;  // frame, pressed (true) or released (false)
        int frames;
        std::vector<int> shots;
    };
    // 0.15 s is nine frames at 60 a second: the next shot leaves nine frames on, however the float game
    // time rounds. A press inside the interval fires then too, once, however often it was repeated.
    const std::vector<Case> cases{
        {"a tap shoots at once", {{1, true}, {2, false}}, 30, {1}},
        {"a press 0.05 s after a shot fires 0.10 s later",
         {{1, true}, {2, false}, {4, true}, {5, false}},
         30,
         {1, 10}},
        {"a second early press replaces the schedule",
         {{1, true}, {2, false}, {4, true}, {5, false}, {7, true}, {8, false}},
         30,
         {1, 10}},
        {"a held touch shoots every interval", {{1, true}}, 40, {1, 10, 19, 28, 37}},
        {"releasing stops the held shots", {{1, true}, {13, false}}, 40, {1, 10}},
        {"no shot before the run", {}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.StartRun();
        // The level's own lots have two places and would end a held touch after two shots. Ten
        // places leave room for the five shots of the longest row.
        w.UseParking(Parking::ParkingType::_10);
        EXPECT_EQ(ShotFrames(w, c.input, c.frames), c.shots);
    }
}

TEST_F(CannonTest, HeldTouchKeepsItsNineFramesLateInALongSession) {
    // Half an hour of game time on the menu, in the longest steps the clock allows: the float game time is
    // coarser there, and the interval must still end on the ninth frame.
    World w;
    // 5400 steps of a third of a second make 1800 s. Around that value neighbouring floats are
    // about 0.00012 s apart, so adding up the interval can land slightly off a frame boundary.
    for (int i = 0; i < 5400; ++i) {
        w.e.simulatedClock()->Advance(1.0 / 3);
        w.e.Frame();
    }
    // Confirms that the clock took the long steps in full; with shorter ones the test would run at
    // a fine float time and prove little. The ten seconds of slack allow for rounding.
    ASSERT_GT(engine::Time::time(), 1790.0f);
    w.StartRun();
    w.UseParking(Parking::ParkingType::_10);
    // The same frames as for a held touch right after the start.
    EXPECT_EQ(ShotFrames(w, {{1, true}}, 40), (std::vector<int>{1, 10, 19, 28, 37}));
}

TEST_F(CannonTest, ReleaseClosesTheBarrierAndResetsThePitch) {
    World w;
    w.StartRun();
    w.UseParking(Parking::ParkingType::_10);
    w.Press();
    w.StepSeconds(0.5);
    Brivo::Szlaban* barrier = w.cannon->CurrentSzlaban();
    ASSERT_NE(barrier, nullptr);
    EXPECT_TRUE(barrier->isOpen);
    // The pitch rises by 0.025 for every car shot. Half a second of holding gives four shots, so
    // it should be about 1.1 here.
    EXPECT_FLOAT_EQ(w.cannon->shootCarPitch, 1 + 0.025f * static_cast<float>(w.cannon->parkedCars));
    // The release takes effect with the next step, which closes the barrier and puts the pitch
    // back to 1.
    w.Release();
    w.Step();
    EXPECT_FALSE(barrier->isOpen);
    EXPECT_FLOAT_EQ(w.cannon->shootCarPitch, 1);
}

TEST_F(CannonTest, ShotIntoTheLastPlaceStopsTheHeldTouch) {
    World w;
    w.StartRun();  // level 1 has two places on every platform
    w.Press();
    // 0.4 s is 24 frames, enough for a third shot in frame 19 if the lot had room for it.
    w.StepSeconds(0.4);
    EXPECT_EQ(w.cannon->parkedCars, 2);
    EXPECT_FALSE(w.cannon->allowInput);
    // The touch is still down, but with input closed it must not add a car.
    w.StepSeconds(0.3);
    EXPECT_EQ(w.cannon->parkedCars, 2);
}

TEST_F(CannonTest, PoolExhaustionLeavesTheSlotEmptyWithItsMessage) {
    World w;
    // Set before the first step, so that the pool is created with 12 cars instead of 50.
    w.cannon->buforLength = 12;
    w.StepSeconds(2.0);
    // Ten queued; two free cars are left, then none.
    ASSERT_NE(w.cannon->GetCarNotQueuedAndNotUsed(), nullptr);
    // Marks the cars outside the queue as used and the queued ones as unused. After that no car is
    // both unqueued and unused, which is what GetCarNotQueuedAndNotUsed looks for.
    for (Car* car : w.cannon->carsBufor)
        car->used = !w.cannon->IsInQueue(car);
    EXPECT_EQ(w.cannon->GetCarNotQueuedAndNotUsed(), nullptr);
    EXPECT_TRUE(errors.Saw("[Zelmo] GetCarNotQueued ::: BŁĄD: All cars in bufor are in queue?!"));
}

// A train piece the test holds, to crash cars into.
struct TrainPiece {
    // The Train sits on the holder and the collider on its child. The collider is disabled so that
    // contacts come from the calls in the tests and not from the physics step. Needs a World that
    // already exists.
    explicit TrainPiece(bool live) {
        holder = engine::GameObject::Create("Trains");
        train = holder->AddComponent<Train>();
        train->enabledTrain = live;
        piece = engine::GameObject::Create("Wagon", holder->transform());
        box = piece->AddComponent<engine::BoxCollider>();
        box->SetEnabled(false);
    }
    void Hit(Car* car) const {
        // Builds the contact by hand and calls the car's handler directly, so the moment of the
        // crash doesn't depend on where the objects stand.
        engine::Collision contact{box, holder, nullptr};
        car->OnCollisionEnter(contact);
    }
    // Plain pointers without a destructor: the objects stay in the scene when a TrainPiece goes
    // out of scope.
    engine::GameObject* holder;
    engine::GameObject* piece;
    Train* train;
    engine::BoxCollider* box;
};

TEST_F(CannonTest, ContinueAfterTwoCrashesHandsTheirPlacesOutAgain) {
    World w;
    w.StartRun();
    w.UseParking(Parking::ParkingType::_10);
    Parking* parking = w.ParkingAt(0);
    // The taps are 0.2 s apart, longer than the interval of 0.15 s, so none has to wait for its
    // shot.
    for (int i = 0; i < 4; ++i) {
        w.Tap();
        w.StepSeconds(0.2);
    }
    // The first two have parked; the last two are still driving when a train takes them.
    ASSERT_EQ(w.cannon->parkedCars, 4);
    const TrainPiece train(true);
    // Limits the crashes to two cars that are still driving; the ones already parked have to keep
    // their places.
    int hit = 0;
    for (Car* car : w.cannon->carsBufor) {
        if (car->used && car->state == Car::State::forward && hit < 2) {
            train.Hit(car);
            ++hit;
        }
    }
    ASSERT_EQ(hit, 2);
    EXPECT_EQ(w.cannon->crashedCars, 2);
    EXPECT_TRUE(w.game->gameOver);
    EXPECT_TRUE(w.boards->CurrentBoardIs(Board::continueGamePopup));
    EXPECT_FALSE(w.cannon->allowInput);
    // Index 2 is the first place that belonged to a crashed car. It is noted before the level
    // continues, to compare it with what is handed out next.
    const engine::Transform* thirdPlace = parking->currentParkingPlacesTrans[2];

    w.game->ContinueLevelAfterGameOver();
    // The two crashed cars are taken off the count, 4 - 2 = 2, and the crash count starts again
    // from zero.
    EXPECT_EQ(w.cannon->crashedCars, 0);
    EXPECT_EQ(w.cannon->parkedCars, 2);
    // GetParkedCars returns 1 while the field holds 2, so the two can't be used in place of each
    // other.
    EXPECT_EQ(w.cannon->GetParkedCars(), 1);
    EXPECT_EQ(parking->GetTargetParkingPlaceTrans(), thirdPlace);
    EXPECT_FALSE(w.cannon->allowInput);
    // Input stays closed right after continuing and has to be back about a second later.
    w.StepSeconds(1.05);
    EXPECT_TRUE(w.cannon->allowInput);
}

// Starts the run and shoots the first car into a 10-place lot; with drivingForward clear, the car is put to
// drifting into its place instead. Null when the shot did not leave.
Car* ShootFirstCar(World& w, bool drivingForward) {
    w.StartRun();
    w.UseParking(Parking::ParkingType::_10);
    w.Tap();
    w.Step();
    // The queue is filled in pool order, so the first car shot is entry 0.
    Car* car = w.cannon->carsBufor[0];
    if (!car->used)
        return nullptr;
    // Overwrites the state without stepping the world. Callers have to use the car before the next
    // step, which could change the state again.
    if (!drivingForward)
        car->state = Car::State::lerpPositionAndRotationToParkingPlace;
    return car;
}

TEST_F(CannonTest, CrashCountsOnlyLiveTrainsWhileDrivingForward) {
    struct Case {
        const char* name;
        bool live;
        bool drivingForward;
        bool crashes;
    };
    // The first row is a real crash, and the other two each take away one of its conditions.
    const std::vector<Case> cases{
        {"live train, forward", true, true, true},
        {"train already exploded", false, true, false},
        {"car already drifting into its place", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Car* car = ShootFirstCar(w, c.drivingForward);
        ASSERT_NE(car, nullptr);
        TrainPiece(c.live).Hit(car);
        EXPECT_EQ(w.cannon->crashedCars, c.crashes ? 1 : 0);
        EXPECT_EQ(w.game->gameOver, c.crashes);
        // A crashed car is taken out of the scene by deactivating its object.
        EXPECT_EQ(car->gameObject()->activeSelf(), !c.crashes);
    }
}

// A car driving straight through a live train's near-miss volume is paid a near miss 0.1 s later, unless that
// car crashes into the train in between; other states and dead trains pay nothing.
TEST_F(CannonTest, GrazingALiveTrainPaysANearMissThatACrashCancels) {
    struct Case {
        const char* name;
        bool live;
        bool drivingForward;
        bool crashAfterGraze;
        int misses;
    };
    const std::vector<Case> cases{
        {"graze", true, true, false, 1},
        {"graze, then crash 0.05 s later", true, true, true, 0},
        {"graze of an exploded train", false, true, false, 0},
        {"graze while drifting into the place", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // Pays out the near misses, so it has to be in the scene before the car grazes the train.
        auto* currency =
            engine::GameObject::Create("CurrencyManager")->AddComponent<Brivo::CurrencyManager>();
        engine::GameObject::Create("NearMissAnimManager")->AddComponent<Brivo::NearMissAnimManager>();
        Car* car = ShootFirstCar(w, c.drivingForward);
        ASSERT_NE(car, nullptr);
        // The row is judged by the difference from here, whatever was counted before the graze.
        const int before = currency->currentMisses;
        const TrainPiece train(c.live);
        // Calls the trigger handler directly with the train's collider, as though the car had
        // entered its volume.
        car->OnTriggerEnter(*train.box);
        if (c.crashAfterGraze) {
            // Halfway through the delay of 0.1 s: the near miss is pending but not yet paid when
            // the crash comes.
            w.StepSeconds(0.05);
            train.Hit(car);
        }
        // Goes past the end of the delay in either kind of row, so a payment that was due has been
        // made by now.
        w.StepSeconds(0.15);
        EXPECT_EQ(currency->currentMisses - before, c.misses);
    }
}

// When each parked car left its place, in seconds after the transit began.
struct ExitRecord {
    std::vector<double> departures;
    // Counts cars that went from waiting in their place to the queue without driving out first.
    int straightToQueue = 0;
    // Seconds the transit took; stays at -1 if none ended while recording.
    double transit = -1;
};

ExitRecord RecordExit(World& w) {
    ExitRecord r;
    // A car counts as leaving in either of the two exit states, but it must also be enabled, since
    // a disabled car may still hold an old state.
    const auto leaving = [](const Car* c) {
        return c->enabled() &&
               (c->state == Car::State::lerpRotationToExit || c->state == Car::State::exitForwardToExitPoint);
    };
    // The states before the first step, so that a car already on its way isn't taken for a new
    // departure.
    std::vector<bool> wasLeaving, wasParked;
    for (const Car* car : w.cannon->carsBufor) {
        wasLeaving.push_back(leaving(car));
        wasParked.push_back(car->waitForExit);
    }
    double t = 0;
    bool inTransit = w.game->transitionToAnotherPlatform;
    // Gives up after eight seconds, leaving transit at -1, so a transit that doesn't end fails the
    // test instead of hanging it.
    for (int f = 0; f < 60 * 8; ++f) {
        w.Step();
        t += World::kFrame;
        const bool transit = w.game->transitionToAnotherPlatform;
        // Restarts the clock as the transit begins. If it is already running when the recording
        // starts, time counts from that call.
        if (transit && !inTransit)
            t = 0;
        for (std::size_t i = 0; i < w.cannon->carsBufor.size(); ++i) {
            const Car* car = w.cannon->carsBufor[i];
            // Counts the change from not leaving to leaving. Going on from the turn to the
            // straight drive keeps leaving true, so a car is recorded once.
            if (leaving(car) && !wasLeaving[i])
                r.departures.push_back(t);
            if (wasParked[i] && !car->waitForExit && car->state == Car::State::lerpToQueuePos)
                ++r.straightToQueue;
            wasLeaving[i] = leaving(car);
            wasParked[i] = car->waitForExit;
        }
        // The first frame after the transit gives its length and ends the record.
        if (!transit && inTransit) {
            r.transit = t;
            break;
        }
        inTransit = transit;
    }
    return r;
}

TEST_F(CannonTest, ExitSequenceTable) {
    struct Case {
        const char* name;
        Parking::ParkingType type;
        int cars;
        int departures;
        int straight;
        double minTransit;
    };
    // Departures are 0.33 s apart, so seven take 7 x 0.33 = 2.31 s and set the length of the
    // transit. Two would need 0.66 s, and there the minimum of 1.5 s decides.
    const std::vector<Case> cases{
        {"ten parked: seven drive, three go straight on", Parking::ParkingType::_10, 10, 7, 3, 7 * 0.33},
        {"two parked: the transit still lasts 1.5 s", Parking::ParkingType::_2, 2, 2, 0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.StartRun();
        w.UseParking(c.type);
        w.Press();
        // The last car is shot and parks; the record starts before the transit does.
        while (w.cannon->parkedCars < c.cars)
            w.Step();
        // Ends the touch that shot the cars, so that it isn't carried over to the next platform.
        w.Release();
        const ExitRecord r = RecordExit(w);
        // ASSERT, because the loop over the gaps means little if the number of departures is
        // wrong.
        ASSERT_EQ(static_cast<int>(r.departures.size()), c.departures);
        EXPECT_EQ(r.straightToQueue, c.straight);
        for (std::size_t i = 1; i < r.departures.size(); ++i)
            EXPECT_NEAR(r.departures[i] - r.departures[i - 1], 0.33, 1.5 * World::kFrame)
                << "departure " << i;
        // The transit ends on a whole frame, so it may be up to one frame under the nominal time
        // and less than three over.
        EXPECT_GE(r.transit, c.minTransit - World::kFrame);
        EXPECT_LT(r.transit, c.minTransit + 3 * World::kFrame);
        // The cannon has moved on to the second platform and takes input again.
        EXPECT_EQ(Brivo::LevelManager::currentLevelChunkID, 1);
        EXPECT_TRUE(w.cannon->allowInput);
        // The next queue is refilled.
        for (const Car* car : w.cannon->carsQueue)
            EXPECT_NE(car, nullptr);
    }
}

TEST_F(CannonTest, LastPlatformOnlyAdvancesTheChunkAndWins) {
    World w;
    w.StartRun();
    // Three is the last platform, as 4 is already past the end. The index is set by hand instead
    // of playing through the earlier ones.
    Brivo::LevelManager::currentLevelChunkID = 3;
    int wins = 0;
    w.game->OnGameWin.Add(&wins, std::function<void()>([&wins] { ++wins; }));
    // Called directly and with no car parked, so the transit starts here, before the record does.
    w.cannon->ExitAllCars(nullptr);
    const ExitRecord r = RecordExit(w);
    EXPECT_TRUE(r.departures.empty());
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(Brivo::LevelManager::currentLevelChunkID, 4);
    // The minimum of 1.5 s holds even with no departures.
    EXPECT_NEAR(r.transit, 1.5, 2 * World::kFrame);
    // Unlike after an ordinary platform, input stays closed once the level is won.
    EXPECT_FALSE(w.cannon->allowInput);
    EXPECT_EQ(w.cannon->GetParkedCars(), w.cannon->parkedCars);
}

}  // namespace
}  // namespace cars::test
