/*
 * Carries a run from the tap on the main menu to its win or loss. Update polls the pointer and
 * goes through ButtonTapToPlay to LevelStartRun, which LevelManager also calls when a load ends in
 * an automatic start. GameOver and GameWin close the run, and the flags they set block a second
 * ending until a continue, a reload or a finished level load clears them. Loading itself is left
 * to LevelManager, after a wait under the loading screen.
 */
#include "flow/GameManager.h"

#include <algorithm>

#include "flow/BoardManager.h"
#include "flow/LevelManager.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Szlaban.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "presentation/FallingBallSfxManager.h"
#include "presentation/Vibration.h"
#include "scoring/CurrencyManager.h"
#include "screens/ContinueGameController.h"
#include "screens/ShopManager.h"
#include "services/EventManager.h"
#include "services/GameAds.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

// Seconds between two searches for the lowest ball.
constexpr float kActiveBallInterval = 0.5f;
// Real seconds the loading screen is up before the next level is requested.
constexpr float kNextLevelDelay = 0.75f;

// A run starts only while no train is passing the crossing of the level's first platform.
bool FirstBarrierIsGreen() {
    const ScenePrefabsManager* layout =
        engine::Singleton<ScenePrefabsManager>::Get("ScenePrefabsManager", false);
    // Whatever is missing on the way to the barrier (layout, first platform, its szlaban or the
    // component on it) counts as not green, so the tap doesn't start a run.
    if (!layout || layout->levelPlatforms.empty() || !layout->levelPlatforms.front())
        return false;
    const engine::GameObject* barrierObject = layout->levelPlatforms.front()->szlaban;
    const Szlaban* barrier = barrierObject ? barrierObject->GetComponent<Szlaban>() : nullptr;
    return barrier && barrier->IsGreen();
}

}  // namespace

GameManager* GameManager::Instance() {
    return engine::Singleton<GameManager>::Get("GameManager");
}

void GameManager::Awake() {
    engine::Time::SetTimeScale(1);
    engine::Time::SetTargetFrameRate(60);
}

void GameManager::Start() {
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &GameManager::HandleLevelLoadIsDone);
}

void GameManager::OnDestroy() {
    // Undoes the subscription made in Start, so that LevelManager doesn't keep a handler of a
    // destroyed object.
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &GameManager::HandleLevelLoadIsDone);
}

void GameManager::HandleLevelLoadIsDone() {
    gameOver = false;
    gameWin = false;
}

void GameManager::LevelStartRun() {
    LevelManager* levels = LevelManager::Instance();
    // Coins and misses go back to 0 only at the start of a new level; in other cases, such as a
    // continue in mid-level, the run goes on with the counts it had.
    if (levels && levels->StartOfNewLevelWithChunk0()) {
        if (CurrencyManager* currency = CurrencyManager::Instance()) {
            currency->currentCoins = 0;
            currency->currentMisses = 0;
        }
        if (EventManager* events = EventManager::Instance())
            events->TrackEvent(EventManager::Event::level_start);
    }
    // Set before the board switch and OnGameRun, so listeners of either already see a running
    // game.
    gameIsRunning = true;
    engine::Time::SetTimeScale(1);
    BoardManager::Show(Board::gameplay);
    OnGameRun.Invoke();
}

void GameManager::GameOver() {
    // The first ending counts: a loss reported after a win, or twice, changes nothing and raises
    // no hook. GameWin has the same guard, so these two methods never leave both flags set.
    if (gameWin || gameOver)
        return;
    gameIsRunning = false;
    gameOver = true;
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(FallingBallSfxManager::ClipType::loose);
    if (FallingBallSfxManager::vibrationEnabled())
        Vibration::PlayDefaultVibe();
    // Before the board shows: the popup reads it while it is being shown.
    if (ContinueGameController* popup = ContinueGameController::Instance()) {
        const GameAds* ads = GameAds::Instance();
        // Written on each loss, so without GameAds the countdown is switched off instead of
        // keeping the value from the loss before.
        popup->showCountDown = ads && ads->GetReloadedRewarded();
    }
    BoardManager::Show(Board::continueGamePopup);
    OnGameOver.Invoke();
}

void GameManager::GameWin() {
    if (gameWin || gameOver)
        return;
    // No board is shown here. OnGameWin reaches LevelManager::HandleGameWin, which brings up the
    // result screen a moment later.
    gameWin = true;
    gameIsRunning = false;
    OnGameWin.Invoke();
    if (EventManager* events = EventManager::Instance())
        events->TrackEvent(EventManager::Event::level_end);
}

void GameManager::ContinueLevelAfterGameOver() {
    // Lets one press through: LevelStartRun makes gameplay the current board, so a repeated call
    // ends here. The level is not reloaded; clearing both flags is what allows the resumed run to
    // end again.
    if (!BoardManager::IsCurrent(Board::continueGamePopup))
        return;
    gameOver = false;
    gameWin = false;
    OnGameContinue.Invoke();
    LevelStartRun();
}

void GameManager::ReloadLevelAfterGameOver(float delay) {
    // Once the routine has switched to loadingScreen, further calls are turned away here.
    if (!BoardManager::IsCurrent(Board::continueGamePopup))
        return;
    StartRoutine("ReloadLevelAfterGameOverCor", ReloadLevelAfterGameOverCor(delay));
}

engine::Routine GameManager::ReloadLevelAfterGameOverCor(float delay) {
    BoardManager::Show(Board::loadingScreen);
    // Real time, so a time scale of 0 can't hold up the restart. The flags stay as they are during
    // the wait, so a late GameOver or GameWin is still ignored.
    co_await engine::WaitForSecondsRealtime(delay);
    gameOver = false;
    gameWin = false;
    if (LevelManager* levels = LevelManager::Instance())
        levels->ReloadLevel();
    // Follows the request to reload, not its end: LevelManager's load goes on over later frames.
    OnGameRestart.Invoke();
}

void GameManager::LoadNextLevel() {
    RestartRoutine("LoadNextLevelCor", LoadNextLevelCor());
}

engine::Routine GameManager::LoadNextLevelCor() {
    // gameWin stays true during the wait and the load; HandleLevelLoadIsDone clears it when the
    // new level is in.
    BoardManager::Show(Board::loadingScreen);
    co_await engine::WaitForSecondsRealtime(kNextLevelDelay);
    if (LevelManager* levels = LevelManager::Instance())
        levels->LoadNextLevel();
}

void GameManager::StartTransitToAnotherPlatform() {
    transitionToAnotherPlatform = true;
    OnStartTransitToAnotherPlatform.Invoke();
}

void GameManager::EndTransitToAnotherPlatform() {
    transitionToAnotherPlatform = false;
    OnEndTransitToAnotherPlatform.Invoke();
}

bool GameManager::IsInTapToPlayZone(engine::Vector2 p, float w, float h) {
    // On a screen 500 wide and 1000 high, any x counts for y below 200 and for y between 300 and
    // 480, while from 200 to 300 x must be under 350. A touch at (400, 250) therefore starts
    // nothing, nor does one at y = 480 or higher.
    const bool zone1 = p.y > 0.3f * h && p.y < 0.48f * h;
    const bool zone2 = p.y < 0.2f * h;
    const bool zone3 = p.y >= 0.2f * h && p.y <= 0.3f * h && p.x < 0.7f * w;
    return zone1 || zone2 || zone3;
}

void GameManager::Update() {
    // LevelManager sets allowTapToDrive when it loads chunk 0. Until then this method only
    // refreshes the active ball, and stops doing that after a win.
    if (!allowTapToDrive) {
        if (!gameWin && engine::Time::time() >= nextActiveBallUpdateTime) {
            nextActiveBallUpdateTime = engine::Time::time() + kActiveBallInterval;
            UpdateActiveBall();
        }
        return;
    }
    // A held pointer, not only a fresh press: a finger kept in a zone starts the run once the guard allows.
    if (!engine::Input::GetPointer() || !BoardManager::IsCurrent(Board::mainMenu))
        return;
    // Runs each frame while the finger is down, so a start refused because of the barrier is tried
    // again on the next frame. Once a run begins, mainMenu is no longer current and the polling
    // ends.
    if (IsInTapToPlayZone(engine::Input::pointerPosition(), static_cast<float>(engine::Screen::width()),
                          static_cast<float>(engine::Screen::height())))
        ButtonTapToPlay();
}

void GameManager::ButtonShowShop() {
    if (ShopManager* shop = ShopManager::Instance())
        shop->Show();
}

void GameManager::ButtonTapToPlay() {
    // Callers other than Update arrive without its checks, so the guard and the board are tested
    // again.
    if (!allowTapToDrive || !BoardManager::IsCurrent(Board::mainMenu) || !FirstBarrierIsGreen())
        return;
    LevelStartRun();
}

void GameManager::AddBall(engine::GameObject* ball) {
    if (ball)
        balls.emplace_back(ball);
}

void GameManager::RemoveBall(engine::GameObject* ball) {
    // Sweeps out empty references too, so passing null still tidies the list.
    std::erase_if(balls, [ball](const engine::Ref<engine::GameObject>& b) { return !b || b.get() == ball; });
    if (activeBall_.get() == ball)
        activeBall_.Reset();
}

void GameManager::PrepareStartWithOneBall() {
    // Empty references go first, or the cut to one entry could keep a dead one: [empty, A, B]
    // becomes [A, B] and then [A].
    std::erase_if(balls, [](const engine::Ref<engine::GameObject>& b) { return !b; });
    if (balls.size() > 1)
        balls.resize(1);
    activeBall_ = balls.empty() ? engine::Ref<engine::GameObject>() : balls.front();
}

bool GameManager::IsAnyBallInGame() const {
    return std::any_of(balls.begin(), balls.end(), [](const auto& b) { return static_cast<bool>(b); });
}

bool GameManager::IsLastBallInGame() const {
    // Counts live references, since the list can still hold empty ones that size() would include.
    return std::count_if(balls.begin(), balls.end(), [](const auto& b) { return static_cast<bool>(b); }) == 1;
}

// The active ball is the lowest live ball: the one furthest down the fall.
void GameManager::UpdateActiveBall() {
    engine::GameObject* lowest = nullptr;
    for (const auto& ball : balls) {
        engine::GameObject* b = ball.get();
        // The strict comparison keeps the earlier ball when two are equally low; with no live ball
        // the result is null.
        if (b && (!lowest || b->transform()->position().y < lowest->transform()->position().y))
            lowest = b;
    }
    activeBall_.Reset(lowest);
}

}  // namespace Brivo
