// Owns the fixed pool of coins, lays out the coins of a whole level when it has loaded (the win-coin places,
// a share of the parking places that grows with the level number, and the backs of some trains), and shows
// or hides them platform by platform: after a load only the first two platforms show theirs.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace Brivo {

class Coin;

class CoinsController : public engine::Behaviour {
  public:
    static constexpr int kPlaceDrawLimit = 10001;

    // Logs "[Zelmo] CoinsController not found!" and gives null when there is none.
    static CoinsController* Instance();

    // The share of the active parking places that carry a coin at this level index.
    static float ParkingCoinShare(int levelID);
    // How many parking places carry a coin: the share of `total`, halves to the even neighbour.
    static int ParkingCoinCount(int levelID, int total);

    // The coin template; it is pool element 0 itself.
    engine::GameObject* firstCoinObject = nullptr;
    int buforLength = 100;
    std::vector<Coin*> coinsBufor;
    int buforIndex = 0;
    float coinRotDelta = 40;

    void Start() override;
    void OnDestroy() override;

    void HandleLevelLoadIsDone();
    void HandleLevelUnload();
    void EnableCoins(int chunkID);
    void DisableCoins(int chunkID);
    Coin* GetCoin();

  private:
    void SetCoinsShown(int chunkID, bool shown);
};

}  // namespace Brivo
