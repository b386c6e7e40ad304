/*
 * Runs the car pool through a cycle of queue, shot, parking and exit. StartCor builds the pool and
 * subscribes to the level and game events, whose handlers reset the queue and open or shut
 * allowInput. Update turns pointer input into ShootCar, which sends the car in slot 0 to the
 * parking's current place. The car that takes the last place triggers ExitAllCars when it parks,
 * and ExitAllCarsCor then switches the chunk and restocks the queue. Positions are looked up
 * through currentScenePrefabsManager and the static chunk number, so both must be current before
 * cars are placed.
 */
#include "cars/CarsCannon.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "cars/Car.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/GuiRectAnim.h"
#include "flow/LevelManager.h"
#include "level/CarOrganizer.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Szlaban.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/SkidMarks.h"
#include "platform/ui/Text.h"
#include "presentation/FallingBallSfxManager.h"
#include "presentation/PlatformParticles.h"
#include "presentation/Vibration.h"
#include "scoring/CoinsController.h"
#include "scoring/ComboController.h"
#include "screens/DailyBonusManager.h"
#include "screens/ShopManager.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

// StartCor's waits, in real seconds. With kMainMenuDelay they add up to 0.1 + 1.1 + 0.1 + 0.5 =
// 1.8 s before input opens when no daily bonus is shown.
constexpr float kFirstStepWait = 0.1f;
constexpr float kAfterMenuWait = 0.1f;
constexpr float kInputAfterMenu = 0.5f;
constexpr float kInputAfterLoad = 1.0f;
constexpr float kPitchStep = 0.025f;
constexpr int kMaxExitDepartures = 7;

void ShowBoard(Board board) {
    if (BoardManager* boards = BoardManager::Instance())
        boards->ShowBoard(board);
}

}  // namespace

CarsCannon* CarsCannon::Instance() {
    return engine::Singleton<CarsCannon>::Get("CarsCannon");
}

int CarsCannon::currentChunk() {
    return LevelManager::currentLevelChunkID;
}

void CarsCannon::Start() {
    StartRoutine("StartCor", StartCor());
}

engine::Routine CarsCannon::StartCor() {
    ShowBoard(Board::loadingScreen);

    carsBufor.clear();
    if (!firstCarObject) {
        engine::Log::Error("[Zelmo] CarsCannon: no car template");
    } else {
        carsBufor.reserve(static_cast<std::size_t>(buforLength > 0 ? buforLength : 0));
        for (int i = 0; i < buforLength; ++i) {
            // Element 0 is the template itself and the rest are copies of it. All copies are made
            // before the Init loop below, so they are taken from a car this method has not yet
            // initialised or disabled.
            engine::GameObject* object =
                i == 0 ? firstCarObject : engine::Instantiate(firstCarObject, transform());
            Car* car = object ? object->GetComponent<Car>() : nullptr;
            if (!car) {
                engine::Log::Error("[Zelmo] CarsCannon: the car template has no Car");
                break;
            }
            carsBufor.push_back(car);
        }
    }
    if (!skidMarks)
        skidMarks = engine::FindObjectOfType<engine::SkidMarks>(true);
    for (Car* car : carsBufor) {
        if (!car->skidMarks)
            car->skidMarks = skidMarks;
        car->Init();
        car->Disable(true);
    }
    // Gives the queue its number of slots, all empty. The other methods only overwrite slots and
    // never resize the vector, so a null entry means a free slot.
    carsQueue.assign(static_cast<std::size_t>(carsQueueCount > 0 ? carsQueueCount : 0), nullptr);

    if (LevelManager* levels = LevelManager::Instance()) {
        levels->OnLevelLoadStarts.Add(this, &CarsCannon::HandleLevelLoadStarts);
        levels->OnLevelLoadIsDone.Add(this, &CarsCannon::HandleLevelLoadIsDone);
        levels->OnLevelUnload.Add(this, &CarsCannon::HandleLevelUnload);
        // The level manager asks after each chunk whether the level is done; an answer already given stays.
        if (!levels->lastChunkPassed)
            levels->lastChunkPassed = [self = engine::Ref<CarsCannon>(this)] {
                return self && self->LastChunk();
            };
    }
    if (GameManager* game = GameManager::Instance()) {
        game->OnStartTransitToAnotherPlatform.Add(this, &CarsCannon::HandleStartTransitToAnotherPlatform);
        game->OnGameContinue.Add(this, &CarsCannon::HandleGameContinue);
        game->OnGameOver.Add(this, &CarsCannon::HandleGameOver);
        game->OnGameWin.Add(this, &CarsCannon::HandleGameWin);
    }

    co_await engine::WaitForSecondsRealtime(kFirstStepWait);
    HandleLevelLoadStarts();
    co_await engine::WaitForSecondsRealtime(kMainMenuDelay);
    ShowBoard(Board::mainMenu);
    co_await engine::WaitForSecondsRealtime(kAfterMenuWait);
    // When the daily bonus opens, its claim is what allows input.
    BoardManager* boards = BoardManager::Instance();
    if (boards && boards->CurrentBoardIs(Board::mainMenu)) {
        DailyBonusManager* bonus = DailyBonusManager::Instance();
        if (bonus && bonus->TryToShowDailyBonus()) {
            startRoutineDone_ = true;
            co_return;
        }
    }
    co_await engine::WaitForSecondsRealtime(kInputAfterMenu);
    allowInput = true;
    startRoutineDone_ = true;
}

engine::Routine CarsCannon::EnableAllowInputCor() {
    co_await engine::WaitForSecondsRealtime(kInputAfterLoad);
    allowInput = true;
}

// After closing the barrier on a release, looks at a press first, then a hold, then a release. A
// hold repeats shots at the pace of shotInterval, and a release ends the run by resetting the
// pitch and the combo.
void CarsCannon::Update() {
    GameManager* game = GameManager::Instance();
    if (!game || game->transitionToAnotherPlatform)
        return;
    // Stands before the allowInput test so that letting go closes the barrier even while input is
    // shut, for instance after the shot at the last place.
    if (engine::Input::GetPointerUp()) {
        if (Szlaban* barrier = CurrentSzlaban())
            barrier->Close();
    }
    if (!allowInput || !game->gameIsRunning)
        return;
    const float now = engine::Time::time();
    if (engine::Input::GetPointerDown()) {
        if (ShotIntervalOver(now)) {
            ShootCar();
        } else {
            // An early press is kept: it fires as soon as the interval allows, unless another press replaces
            // it.
            CancelInvoke("ShootCar");
            // With a shot at 10.00 s the next is due at 10.15, so a press at 10.10 waits 0.049 s.
            // The delay cannot be negative: this branch means that at least the tolerance is left
            // of the interval.
            Invoke("ShootCar", nextShowTime - now - kShotTimeTolerance, [this] { ShootCar(); });
        }
        return;
    }
    if (engine::Input::GetPointer() && ShotIntervalOver(now)) {
        ShootCar();
        return;
    }
    if (engine::Input::GetPointerUp()) {
        shootCarPitch = 1;
        if (ComboController* combo = ComboController::Instance())
            combo->ResetCombo();
    }
}

void CarsCannon::ShootCar() {
    // Starts the interval before anything can fail, so a shot without a place or a car also uses
    // it up, and a held pointer retries only once per interval.
    nextShowTime = engine::Time::time() + shotInterval;
    Platform* platform = CurrentPlatform();
    Parking* parking = platform ? platform->parking : nullptr;
    engine::Transform* place = nullptr;
    try {
        if (!parking)
            throw std::runtime_error("the current platform has no parking");
        place = parking->GetTargetParkingPlaceTrans();
    } catch (const std::exception& ex) {
        engine::Log::Error(std::string("[Zelmo] exception: ") + ex.what() +
                           ", currentLevelChunkID = " + std::to_string(currentChunk()));
        place = nullptr;
    }
    if (!place)
        return;
    Car* car = GetFirstCarFromQueue();
    if (Szlaban* barrier = CurrentSzlaban())
        barrier->Open();
    if (!car) {
        engine::Log::Error("[Zelmo] CarsCannon: no car in the first queue slot");
        return;
    }
    car->Go(SpawnPoint(), place, carsSpeed);
    // Asked before SwitchToNextParkingPlace, while the place just handed out is still the current
    // one. Shutting input here stops Update from shooting while the last car is on its way; the
    // transit waits until that car has parked.
    if (parking->LastParkingPlace()) {
        allowInput = false;
        car->OnCarPark.Add(this, &CarsCannon::ExitAllCars);
    }
    parking->SwitchToNextParkingPlace();
    ++parkedCars;
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(FallingBallSfxManager::ClipType::shootCar, 1.0f, shootCarPitch);
    // The first shot of a run plays at 1.0, the second at 1.025 and the fifth at 1.1, until a
    // release, a win or a game over sets the pitch back to 1.
    shootCarPitch += kPitchStep;
    if (ComboController* combo = ComboController::Instance())
        combo->AddCombo();
    if (FallingBallSfxManager::vibrationEnabled())
        Vibration::PlaySlightVibe();
}

Car* CarsCannon::GetFirstCarFromQueue() {
    if (carsQueue.empty())
        return nullptr;
    Car* result = carsQueue[0];
    // Chosen while the outgoing car still sits in slot 0 and so counts as queued; a search after
    // the shift could hand the same car back as its own replacement.
    Car* spare = GetCarNotQueuedAndNotUsed();
    engine::Transform* spawn = SpawnPoint();
    const engine::Quaternion rot = spawn ? spawn->rotation() : engine::Quaternion::identity();
    const int n = static_cast<int>(carsQueue.size());
    for (int i = 0; i < n; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const engine::Vector3 pos = QueueSlotPosition(spawn, i);
        if (i + 1 < n) {
            carsQueue[slot] = carsQueue[slot + 1];
            if (carsQueue[slot])
                carsQueue[slot]->SetInQueue(pos, rot, i, false, true);
        } else {
            carsQueue[slot] = spare;
            if (spare)
                spare->SetInQueue(pos, rot, i, true, false);
        }
    }
    return result;
}

void CarsCannon::FillQueueIfNeed() {
    engine::Transform* spawn = SpawnPoint();
    if (!spawn)
        return;
    // New cars start behind the whole queue: with 10 slots 5.5 units apart, the last slot lies
    // 49.5 units back and this point 11 * 5.5 = 60.5.
    const engine::Vector3 behind = QueueSlotPosition(spawn, carsQueueCount + 1);
    for (std::size_t i = 0; i < carsQueue.size(); ++i) {
        if (carsQueue[i])
            continue;
        Car* car = GetCarNotQueuedAndNotUsed();
        if (!car)
            return;
        car->transform()->SetPosition(behind);
        carsQueue[i] = car;
        car->SetInQueue(QueueSlotPosition(spawn, static_cast<int>(i)), spawn->rotation(), static_cast<int>(i),
                        false, false);
    }
}

void CarsCannon::AddToNextQueue(Car* car, int chunkID) {
    if (!car || IsInQueue(car))
        return;
    const auto empty = std::find(carsQueue.begin(), carsQueue.end(), nullptr);
    if (empty == carsQueue.end()) {
        car->Disable(true);
        return;
    }
    const Platform* platform = PlatformAt(chunkID);
    engine::Transform* spawn = platform ? platform->carSpawnPoint : nullptr;
    if (!spawn) {
        engine::Log::Error("[Zelmo] CarsCannon: no spawn point on chunk " + std::to_string(chunkID));
        car->Disable(true);
        return;
    }
    const int k = static_cast<int>(empty - carsQueue.begin());
    *empty = car;
    car->SetInQueue(QueueSlotPosition(spawn, k), spawn->rotation(), k, false, false);
}

// Handler for the car shot at the last place; it takes itself off that car, so it runs once per
// platform. A null car only skips the removal.
void CarsCannon::ExitAllCars(Car* car) {
    if (car)
        car->OnCarPark.Remove(this, &CarsCannon::ExitAllCars);
    const int c = currentChunk();
    // Objects are enabled two platforms ahead: leaving platform 0 of 5 enables platform 2, while
    // leaving platform 3 enables nothing, since 5 is out of range.
    if (c + 2 < PlatformCount()) {
        if (Platform* later = PlatformAt(c + 2))
            later->EnableObjects();
        if (CoinsController* coins = CoinsController::Instance())
            coins->EnableCoins(c + 2);
    }
    if (GameManager* game = GameManager::Instance())
        game->StartTransitToAnotherPlatform();
    Platform* platform = CurrentPlatform();
    if (platform && !platform->IsLastChunk()) {
        if (PlatformParticles* fireworks = platform->platformParticles)
            fireworks->ShowParticles();
        if (engine::Text* text = wowTxtText.get(); text && !wowTxts.empty())
            text->text =
                wowTxts[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(wowTxts.size())))];
        if (GuiRectAnim* anim = wowTxtAnim.get())
            anim->Show();
    }
    // The slots must be empty before the coroutine starts, as AddToNextQueue and FillQueueIfNeed
    // fill only null ones, and a car still listed would keep counting as queued.
    ClearCarsQueue();
    StartRoutine("ExitAllCarsCor", ExitAllCarsCor(c));
}

// Sends off the cars waiting for exit one by one, then ends the transit no sooner than
// maxEndTransitDelay after it began. The argument is the chunk being left; currentChunk() is read
// afresh after the switch.
engine::Routine CarsCannon::ExitAllCarsCor(int c) {
    int counter = 0;
    const float start = engine::Time::unscaledTime();
    // From the last platform there is no next spawn point to drive towards, so no car is sent off
    // and only the chunk is switched.
    if (c + 1 >= PlatformCount()) {
        SwitchToNextChunk();
    } else {
        const Platform* platform = PlatformAt(c);
        CarOrganizer* organizer = platform && platform->carOrganizer
                                      ? platform->carOrganizer->GetComponent<CarOrganizer>()
                                      : nullptr;
        engine::Transform* exitPlacement = organizer ? organizer->Trans() : nullptr;
        const int countLimit = kMaxExitDepartures;
        SwitchToNextChunk();
        while (true) {
            const Platform* next = PlatformAt(currentChunk());
            const CarOrganizer* nextOrganizer =
                next && next->carOrganizer ? next->carOrganizer->GetComponent<CarOrganizer>() : nullptr;
            const engine::Vector3 from =
                nextOrganizer ? nextOrganizer->transform()->position() : engine::Vector3::zero();
            Car* car = GetClosestCarWaitingForExit(from);
            if (!car)
                break;
            if (counter < countLimit) {
                const Platform* following = PlatformAt(c + 1);
                car->GoToExit(exitPlacement, following ? following->carSpawnPoint : nullptr);
                ++counter;
                co_await engine::WaitForSecondsRealtime(exitCarsInterval);
            } else {
                ++counter;
                car->Disable(true);
                AddToNextQueue(car, currentChunk());
            }
        }
    }
    // Tops up the time spent on departures: 3 cars at 0.33 s take about 0.99 s and leave 0.51 s to
    // wait, while 7 take about 2.31 s and leave none.
    const float wait = maxEndTransitDelay - (engine::Time::unscaledTime() - start);
    if (wait > 0)
        co_await engine::WaitForSecondsRealtime(wait);
    GameManager* game = GameManager::Instance();
    if (game)
        game->EndTransitToAnotherPlatform();
    const int chunk = currentChunk();
    if (chunk >= 1) {
        if (Platform* before = PlatformAt(chunk - 1))
            before->DisableObjects();
        if (CoinsController* coins = CoinsController::Instance())
            coins->DisableCoins(chunk - 1);
    }
    if (!game || !game->gameWin)
        FillQueueIfNeed();
    if (chunk <= 3) {
        allowInput = true;
        if (engine::Input::GetPointer()) {
            if (Szlaban* barrier = CurrentSzlaban())
                barrier->Open();
        }
    }
    if (GuiRectAnim* anim = wowTxtAnim.get())
        anim->Hide();
}

// Scans the pool for the least distance and keeps the first car found on a tie. Null means that no
// car is waiting, which is what ends the loop in ExitAllCarsCor.
Car* CarsCannon::GetClosestCarWaitingForExit(engine::Vector3 position) const {
    Car* closest = nullptr;
    float best = 0;
    const std::size_t n =
        std::min(carsBufor.size(), static_cast<std::size_t>(buforLength > 0 ? buforLength : 0));
    for (std::size_t i = 0; i < n; ++i) {
        Car* car = carsBufor[i];
        if (!car->waitForExit)
            continue;
        const float d = engine::Vector3::Distance(car->transform()->position(), position);
        if (!closest || d < best) {
            closest = car;
            best = d;
        }
    }
    return closest;
}

void CarsCannon::ResetAllCarsAndInitQueueAtLevelLoadIsDone() {
    const std::size_t n =
        std::min(carsBufor.size(), static_cast<std::size_t>(buforLength > 0 ? buforLength : 0));
    for (std::size_t i = 0; i < n; ++i)
        carsBufor[i]->Disable(true);
    engine::Transform* spawn = SpawnPoint();
    const engine::Quaternion rot = spawn ? spawn->rotation() : engine::Quaternion::identity();
    for (std::size_t i = 0; i < carsQueue.size(); ++i) {
        // Slots not yet reached may still hold cars of the last level, which count as queued, so
        // the search passes over them and takes another car from the pool.
        Car* car = GetCarNotQueuedAndNotUsed();
        carsQueue[i] = car;
        if (car)
            car->SetInQueue(QueueSlotPosition(spawn, static_cast<int>(i)), rot, static_cast<int>(i), true,
                            false);
    }
}

void CarsCannon::SetRandomCarBodys() {
    ShopManager* shop = ShopManager::Instance();
    const std::size_t n =
        std::min(carsBufor.size(), static_cast<std::size_t>(buforLength > 0 ? buforLength : 0));
    for (std::size_t i = 0; i < n; ++i)
        carsBufor[i]->SetCarBody(shop ? shop->GetUnlockedRandomCarID(true) : 0);
}

void CarsCannon::ClearCarsQueue() {
    std::fill(carsQueue.begin(), carsQueue.end(), nullptr);
}

// Goes over the whole pool because the car that carries the handler is not remembered. Without
// this, a last car that parks after a game over would still start the transit to the next
// platform.
void CarsCannon::ClearOnCarParkEvent() {
    for (Car* car : carsBufor)
        car->OnCarPark.Remove(this, &CarsCannon::ExitAllCars);
}

bool CarsCannon::IsInQueue(const Car* car) const {
    return std::find(carsQueue.begin(), carsQueue.end(), car) != carsQueue.end();
}

// Does not reserve the car it returns: until the caller puts it in carsQueue or it becomes used,
// the next call gives the same one.
Car* CarsCannon::GetCarNotQueuedAndNotUsed() {
    for (Car* car : carsBufor)
        if (!car->used && !IsInQueue(car))
            return car;
    engine::Log::Error("[Zelmo] GetCarNotQueued ::: BŁĄD: All cars in bufor are in queue?!");
    return nullptr;
}

// parkedCars is raised at the shot, not on parking. Until the win one is left out: after 5 shots
// this gives 4, and 5 once the game is won.
int CarsCannon::GetParkedCars() const {
    const GameManager* game = GameManager::Instance();
    return parkedCars - (game && game->gameWin ? 0 : 1);
}

int CarsCannon::PlatformCount() const {
    const ScenePrefabsManager* manager = currentScenePrefabsManager.get();
    return manager ? static_cast<int>(manager->levelPlatforms.size()) : 0;
}

Platform* CarsCannon::PlatformAt(int chunkID) const {
    const ScenePrefabsManager* manager = currentScenePrefabsManager.get();
    if (!manager || chunkID < 0 || chunkID >= static_cast<int>(manager->levelPlatforms.size()))
        return nullptr;
    return manager->levelPlatforms[static_cast<std::size_t>(chunkID)];
}

// True one step past the last platform: with 5 platforms, numbered 0 to 4, chunk 4 gives false and
// chunk 5 true.
bool CarsCannon::LastChunk() const {
    // Without a level layout there is no last platform to pass.
    return currentScenePrefabsManager && currentChunk() >= PlatformCount();
}

Szlaban* CarsCannon::CurrentSzlaban() const {
    const Platform* platform = CurrentPlatform();
    return platform && platform->szlaban ? platform->szlaban->GetComponent<Szlaban>() : nullptr;
}

engine::Transform* CarsCannon::CurrentCameraTarget() const {
    Platform* platform = CurrentPlatform();
    return platform ? platform->transform() : nullptr;
}

engine::Transform* CarsCannon::NextCameraTarget() const {
    Platform* platform = PlatformAt(currentChunk() + 1);
    return platform ? platform->transform() : nullptr;
}

void CarsCannon::SwitchToNextChunk() {
    if (LevelManager* levels = LevelManager::Instance())
        levels->NextChunk();
}

engine::Transform* CarsCannon::SpawnPoint() const {
    const Platform* platform = CurrentPlatform();
    return platform ? platform->carSpawnPoint : nullptr;
}

// Slot 0 lies on the spawn point and higher slots behind it, against its forward direction; slot 2
// is 11 units back at a spacing of 5.5. A null spawn point gives the origin.
engine::Vector3 CarsCannon::QueueSlotPosition(const engine::Transform* spawnPoint, int index) const {
    if (!spawnPoint)
        return engine::Vector3::zero();
    return spawnPoint->position() - spawnPoint->forward() * (queueCarDistance * static_cast<float>(index));
}

void CarsCannon::HandleLevelLoadStarts() {
    if (ShopManager* shop = ShopManager::Instance())
        shop->UpdateUnlockedItems();
    SetRandomCarBodys();
}

void CarsCannon::HandleLevelLoadIsDone() {
    parkedCars = 0;
    crashedCars = 0;
    // Must be set before the queue is laid out, since SpawnPoint finds the platform through it;
    // otherwise the cars would be placed by the previous level's layout or, on the first load, at
    // the origin.
    currentScenePrefabsManager = ScenePrefabsManager::Instance();
    ResetAllCarsAndInitQueueAtLevelLoadIsDone();
    // The first load does not open input itself, because StartCor or the daily bonus does that
    // after the menu.
    if (bypasFirst)
        bypasFirst = false;
    else
        StartRoutine("EnableAllowInputCor", EnableAllowInputCor());
}

void CarsCannon::HandleLevelUnload() {
    for (Car* car : carsBufor)
        car->Disable(true);
    if (skidMarks)
        skidMarks->Clear();
}

void CarsCannon::HandleStartTransitToAnotherPlatform() {
    allowInput = false;
}

void CarsCannon::HandleGameOver() {
    shootCarPitch = 1;
    allowInput = false;
    ClearOnCarParkEvent();
    if (ComboController* combo = ComboController::Instance())
        combo->ResetCombo();
}

void CarsCannon::HandleGameContinue() {
    // The rollback and the subtraction both need the old crashedCars, so it is zeroed last: 6
    // parked with 2 crashed leaves 4.
    if (Platform* platform = CurrentPlatform(); platform && platform->parking)
        platform->parking->RollbackParkingPlace(crashedCars);
    ClearOnCarParkEvent();
    parkedCars -= crashedCars;
    crashedCars = 0;
    StartRoutine("EnableAllowInputCor", EnableAllowInputCor());
}

void CarsCannon::HandleGameWin() {
    shootCarPitch = 1;
    if (Platform* last = PlatformAt(PlatformCount() - 1); last && last->platformParticles)
        last->platformParticles->ShowParticles();
}

}  // namespace Brivo
