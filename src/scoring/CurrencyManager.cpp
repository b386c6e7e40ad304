/*
 * Holds the coin balance in memory and writes it to the store at chosen moments. Start subscribes
 * to the game and level events that save the balance or clear the level's coin count, then loads
 * the stored value. Changes go through AddCoin and SpendCoint, which raise OnCoinsChange with the
 * new balance.
 */
#include "scoring/CurrencyManager.h"

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Singleton.h"
#include "platform/store/ObscuredPrefs.h"

namespace Brivo {

CurrencyManager* CurrencyManager::Instance() {
    return engine::Singleton<CurrencyManager>::Get("CurrencyManager", false);
}

void CurrencyManager::Start() {
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &CurrencyManager::ResetCoinsInCurrentGame);
    if (GameManager* game = GameManager::Instance()) {
        game->OnGameRestart.Add(this, &CurrencyManager::ResetCoinsInCurrentGame);
        game->OnGameOver.Add(this, &CurrencyManager::SaveCoins);
        game->OnGameWin.Add(this, &CurrencyManager::SaveCoins);
    }
    // Loaded quietly: the display reads the balance when it starts.
    coinsValue = engine::ObscuredPrefs::GetInt(kCoinsKey, 0);
}

void CurrencyManager::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &CurrencyManager::ResetCoinsInCurrentGame);
    if (GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false)) {
        game->OnGameRestart.Remove(this, &CurrencyManager::ResetCoinsInCurrentGame);
        game->OnGameOver.Remove(this, &CurrencyManager::SaveCoins);
        game->OnGameWin.Remove(this, &CurrencyManager::SaveCoins);
    }
}

// A gameplay pickup is not written until the game is won or lost. With a balance of 50, picking up
// 10 gives 60 in memory and adds 10 to currentCoins, while the store still holds 50; outside
// gameplay the 60 is saved before listeners hear of it.
void CurrencyManager::AddCoin(int value, bool inGameplay) {
    coinsValue += value;
    if (inGameplay) {
        currentCoins += value;
    } else {
        SaveCoins();
    }
    OnCoinsChange.Invoke(coinsValue);
}

void CurrencyManager::SpendCoint(int value) {
    coinsValue -= value;
    OnCoinsChange.Invoke(coinsValue);
    SaveCoins();
}

void CurrencyManager::AddNearMiss(int value) {
    currentMisses += value;
}

// A save point: the balance is committed to the file at once.
void CurrencyManager::SaveCoins() {
    engine::ObscuredPrefs::SetInt(kCoinsKey, coinsValue);
    engine::ObscuredPrefs::Save();
}

// Clears only the level's count; coins already added to the balance stay there.
void CurrencyManager::ResetCoinsInCurrentGame() {
    currentCoins = 0;
}

}  // namespace Brivo
