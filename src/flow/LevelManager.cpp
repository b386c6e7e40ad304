/*
 * Loads the levels scene, starts the run in it and follows progress through the level's chunks.
 * LoadLevel saves the level number and starts LoadLevelCor, which brings the scene in, raises the
 * hooks and ends at the main menu or in a run. NextChunk moves the count on and reports the win to
 * GameManager, whose OnGameWin comes back to HandleGameWin for the result screen. The stored
 * number is the record of the current level, and loadingLevel keeps a second load from starting
 * during the first.
 */
#include "flow/LevelManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/BonusEffectController.h"
#include "screens/ResultScreenController.h"
#include "screens/ShopManager.h"

namespace Brivo {

namespace {

constexpr float kStepWait = 0.1f;
// Progress per real second, so an indicator or fill animation takes 1 / 4 = 0.25 s.
constexpr float kIndicatorSpeed = 4.0f;
// Last chunk for which NextChunk starts the indicator animation.
constexpr int kLastIndicatorChunk = 3;
constexpr const char* kLevelKey = "currentLevelID";

}  // namespace

LevelManager* LevelManager::Instance() {
    return engine::Singleton<LevelManager>::Get("LevelManager");
}

int LevelManager::currentLevelID() {
    // A negative stored value plays as level 0; Awake logs it.
    return std::max(0, engine::ObscuredPrefs::GetInt(kLevelKey, 0));
}

void LevelManager::SetCurrentLevelID(int levelID) {
    engine::ObscuredPrefs::SetInt(kLevelKey, levelID);
}

int LevelManager::NextLevelID(int levelID) {
    // The highest int stays where it is, because adding 1 would overflow.
    return levelID < std::numeric_limits<int>::max() ? levelID + 1 : levelID;
}

long long LevelManager::ShownLevelNumber(int levelID) {
    // Widened before the addition: level 0 is shown as 1, and the highest int still gets a correct
    // number.
    return static_cast<long long>(levelID) + 1;
}

void LevelManager::Awake() {
    // Must be read before ResetChunkIndicators sets the scales to zero; PopInChunkIndicator grows
    // the indicators back to this size.
    if (!chunkIndicators.empty() && chunkIndicators.front())
        chunkIndicatorsTransScale1 = chunkIndicators.front()->transform()->localScale();
    if (const int stored = engine::ObscuredPrefs::GetInt(kLevelKey, 0); stored < 0)
        engine::Log::Error("LevelManager: the stored level " + std::to_string(stored) +
                           " is not a level; playing level 0");
    // The first load starts while the main scene is still being made: its OnLevelLoadStarts fires before the
    // components that subscribe in Start have done so.
    LoadLevel(currentLevelID());
    if (GameManager* game = GameManager::Instance())
        game->OnGameWin.Add(this, &LevelManager::HandleGameWin);
    ResetChunkIndicators();
}

void LevelManager::OnDestroy() {
    if (GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false))
        game->OnGameWin.Remove(this, &LevelManager::HandleGameWin);
}

void LevelManager::LoadLevel(int levelID) {
    // Comes before anything is written, so a request refused during a load leaves the saved level
    // and the text alone.
    if (loadingLevel)
        return;
    if (engine::Text* text = levelTxt.get())
        text->text = "Level " + std::to_string(ShownLevelNumber(levelID));
    SetCurrentLevelID(levelID);
    // A save point: the level reached is on disk before the level is played.
    engine::ObscuredPrefs::Save();
    // Set before the routine starts, which uses the chunk number to decide what to prepare.
    currentLevelChunkID = 0;
    StartRoutine("LoadLevelCor", LoadLevelCor());
}

engine::Routine LevelManager::LoadLevelCor() {
    if (loadingLevel)
        co_return;
    loadingLevel = true;
    if (currentLevelChunkID >= static_cast<int>(chunkIndicators.size())) {
        if (BonusEffectController* bonus = BonusEffectController::Instance())
            bonus->Show();
    }
    if (currentLevelChunkID == 0) {
        // From here on GameManager::Update watches for a tap instead of searching for the active
        // ball.
        if (GameManager* game = GameManager::Instance())
            game->allowTapToDrive = true;
    }
    std::shared_ptr<engine::AsyncOperation> load =
        engine::SceneManager::LoadSceneAsync(kLevelsScene, engine::LoadSceneMode::Additive);
    OnLevelLoadStarts.Invoke();
    while (!load->isDone)
        co_await engine::NextFrame();
    load.reset();  // let go while the level loads, not when the run has begun
    co_await engine::WaitForSecondsRealtime(kStepWait);

    // Both flags change before the hook, so a listener that unloads or loads a level from it isn't
    // turned away.
    isLevelLoaded = true;
    loadingLevel = false;
    OnLevelLoadIsDone.Invoke();
    co_await engine::WaitForSecondsRealtime(kStepWait);

    engine::GC::Collect();
    engine::Resources::UnloadUnusedAssets();
    co_await engine::WaitForSecondsRealtime(kStepWait);

    // Skips the main menu for one load only; the flag is used up here.
    if (bypassFirst) {
        bypassFirst = false;
    } else if (BoardManager* boards = BoardManager::Instance()) {
        boards->ShowBoard(BoardManager::Board::mainMenu);
    }
    GameManager* game = GameManager::Instance();
    if (currentLevelChunkID == 0 && game)
        game->PrepareStartWithOneBall();
    // Also good for one load. ReloadLevel sets it, so a restart waits at the main menu for a tap.
    // Otherwise LevelStartRun follows at once and replaces the menu just shown with gameplay.
    if (dontStartLevelAutomatically) {
        dontStartLevelAutomatically = false;
    } else if (game) {
        game->LevelStartRun();
    }
    SetFillForChunk(currentLevelChunkID);
    co_await PopInChunkIndicator();
}

void LevelManager::SetFillForChunk(int chunk) {
    if (chunk < 0 || chunk >= static_cast<int>(levelStepsFillTriggers.size())) {
        engine::Log::Error("[Zelmo] LevelManager has no fill value for chunk " + std::to_string(chunk));
        return;
    }
    if (engine::Image* fill = levelStepsFill.get())
        fill->fillAmount = levelStepsFillTriggers[chunk];
}

engine::Routine LevelManager::PopInChunkIndicator() {
    const int chunk = currentLevelChunkID;
    // Chunks past the end of the list share the special indicator: with 3 entries, chunk 2 takes
    // the last one and chunk 3 the special one.
    engine::GameObject* indicator = chunk < static_cast<int>(chunkIndicators.size())
                                        ? chunkIndicators[static_cast<std::size_t>(chunk)].get()
                                        : specialChunkIndicator.get();
    if (!indicator)
        co_return;
    // The object can be destroyed between two frames. The reference then turns empty and the loop
    // ends, where the plain pointer would dangle.
    engine::Ref<engine::GameObject> ref(indicator);
    indicator->SetActive(true);
    float factor = 0;
    while (ref) {
        // Unscaled time keeps the animation going at time scale 0. At 60 frames per second each
        // frame adds about 0.067, so it takes some 15 frames.
        factor += engine::Time::unscaledDeltaTime() * kIndicatorSpeed;
        ref->transform()->SetLocalScale(engine::Vector3::Lerp(vZero, chunkIndicatorsTransScale1, factor));
        if (factor >= 1)
            break;
        co_await engine::NextFrame();
    }
}

void LevelManager::UnloadLoadedLevel() {
    if (!isLevelLoaded)
        return;
    engine::SceneManager::UnloadSceneAsync(kLevelsScene);
    // Cleared before OnLevelUnload, so a listener calling this method again returns at the top.
    isLevelLoaded = false;
    engine::GC::Collect();
    engine::Resources::UnloadUnusedAssets();
    OnLevelUnload.Invoke();
}

void LevelManager::LoadNextLevel() {
    if (isLevelLoaded)
        UnloadLoadedLevel();
    // The next number is worked out from the stored one, and LoadLevel then saves it.
    LoadLevel(NextLevelID(currentLevelID()));
}

void LevelManager::ReloadLevel() {
    if (isLevelLoaded)
        UnloadLoadedLevel();
    // Has to be set before LoadLevel, whose routine reads and clears it.
    dontStartLevelAutomatically = true;
    ResetChunkIndicators();
    LoadLevel(currentLevelID());
}

void LevelManager::ResetChunkIndicators() {
    if (engine::Image* fill = levelStepsFill.get())
        fill->fillAmount = 0;
    for (const auto& indicator : chunkIndicators) {
        if (!indicator)
            continue;
        indicator->SetActive(false);
        // Zero scale matches the first step of the pop-in, so an indicator doesn't flash at full
        // size when activated.
        indicator->transform()->SetLocalScale(vZero);
    }
    if (engine::GameObject* special = specialChunkIndicator.get()) {
        special->SetActive(false);
        special->transform()->SetLocalScale(vZero);
    }
}

void LevelManager::NextChunk() {
    // Raised first, so lastChunkPassed and the listeners of OnLevelNextChunk see the new number.
    // Going from 2 to 3 still starts an indicator, from 3 to 4 doesn't.
    ++currentLevelChunkID;
    if (currentLevelChunkID <= kLastIndicatorChunk)
        StartRoutine("ChunkIndicatorCor", ChunkIndicatorCor());
    // The last chunk ends in a win and raises no OnLevelNextChunk. With no lastChunkPassed set,
    // the level simply goes on.
    if (lastChunkPassed && lastChunkPassed()) {
        if (GameManager* game = GameManager::Instance())
            game->GameWin();
        return;
    }
    OnLevelNextChunk.Invoke();
}

engine::Routine LevelManager::ChunkIndicatorCor() {
    SetFillForChunk(currentLevelChunkID);
    co_await PopInChunkIndicator();
}

void LevelManager::HandleGameWin() {
    // A routine, so GameWin can finish its other listeners and its event before the result screen
    // appears.
    StartRoutine("GameWinCor", GameWinCor());
}

engine::Routine LevelManager::GameWinCor() {
    co_await engine::WaitForSecondsRealtime(kStepWait);
    ResultScreenController* result = ResultScreenController::Instance();
    const ShopManager* shop = ShopManager::Instance();
    // -1 means nothing new was unlocked, which is also the answer without a shop. The item is
    // handed over before Show so that the screen has it when it opens.
    const int itemID = shop ? shop->UnlockedNewItem() : -1;
    if (itemID != -1 && result)
        result->InitNewItem(itemID);
    if (result)
        result->Show();
}

void LevelManager::SetNextChunkIndicator() {
    // The last fill value has no successor: with 4 values chunk 2 animates to the value at 3, and
    // chunk 3 does nothing. The signed cast makes an empty list give -1 instead of a huge number.
    if (currentLevelChunkID < static_cast<int>(levelStepsFillTriggers.size()) - 1)
        StartRoutine(
            "AnimateFillCor",
            AnimateFillCor(levelStepsFillTriggers[static_cast<std::size_t>(currentLevelChunkID + 1)]));
}

engine::Routine LevelManager::AnimateFillCor(float target) {
    engine::Image* fill = levelStepsFill.get();
    if (!fill)
        co_return;
    engine::Ref<engine::Image> ref(fill);
    // Read once, so each frame blends between two fixed ends: from 0.25 to 0.5 a factor of 0.4
    // gives 0.35.
    const float start = fill->fillAmount;
    float factor = 0;
    while (ref) {
        factor += engine::Time::unscaledDeltaTime() * kIndicatorSpeed;
        ref->fillAmount = engine::Mathf::Lerp(start, target, factor);
        if (factor >= 1)
            break;
        co_await engine::NextFrame();
    }
}

void LevelManager::AllowToLoadNextLevel() {
    // Loads nothing itself; it only makes gameplay the current board.
    BoardManager::Show(BoardManager::Board::gameplay);
}

}  // namespace Brivo
