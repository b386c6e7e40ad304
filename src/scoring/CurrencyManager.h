// The player's coin balance, kept across runs in the obscured store under "coinsValue", and the two counters
// of the level being played: the coins picked up in it and the near misses earned in it. Pickups raise the
// balance in memory at once; the balance is committed to the store at game over, at game win, after every
// spend and after every grant made outside gameplay (each a save point).
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/store/ObscuredInt.h"

namespace Brivo {

class CurrencyManager : public engine::Behaviour {
  public:
    static constexpr const char* kCoinsKey = "coinsValue";

    // Found by type and cached; a missing manager is not reported.
    static CurrencyManager* Instance();

    engine::ObscuredInt coinsValue;
    engine::ObscuredInt currentCoins;
    engine::ObscuredInt currentMisses;
    // Raised with the new balance.
    engine::Event<int> OnCoinsChange;

    void Start() override;
    void OnDestroy() override;

    void AddCoin(int value, bool inGameplay);
    // Takes from the balance without a check: the shop makes sure it can be afforded.
    void SpendCoint(int value);
    void AddNearMiss(int value);
    void SaveCoins();
    void ResetCoinsInCurrentGame();
};

}  // namespace Brivo
