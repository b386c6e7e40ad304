// The daily bonus (board `dailyBonus`): a row of rewards, one claimed per calendar day, each paying coins, a
// car, or both. Claimed rewards show a tick, the next is highlighted, and a claim fades a highlight over the
// claimed tile before the game goes back to the board it came from.
//
// When: the game asks at two moments (the start-up on the main menu, the end of the result count). The board
// opens once per local calendar day, on the first ask of a day later than the day of the last claim; the very
// first day of play offers nothing, so a new player starts playing at once. After the last reward the row
// starts again from the first.
//
// Stored (obscured store): "dbri", the number of rewards claimed, which only grows; "dbld", the day of the
// last claim (or of the first day of play) as YYYYMMDD. A claim commits its coins, its car, the new count
// and the day in one save.
#pragma once

#include <optional>
#include <vector>

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Calendar.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Brivo {

class DailyBonusManager : public engine::Behaviour {
  public:
    static constexpr const char* kRewardIndexKey = "dbri";
    static constexpr const char* kLastDayKey = "dbld";

    // Logs "[Zelmo] DailyBonusManager not found!" and gives null when there is none.
    static DailyBonusManager* Instance();

    std::vector<engine::Ref<engine::GameObject>> rewards;
    std::vector<engine::Ref<engine::GameObject>> checkTicks;
    std::vector<engine::Ref<engine::GameObject>> selections;
    // A tile's coin text, when it has one, by reward.
    std::vector<engine::Ref<engine::Text>> rewardTexts;
    engine::Ref<engine::Image> getAnimHelperImage;
    std::vector<int> rewardCoinsValue;
    std::vector<int> rewardUnlockCarIDValue;
    BoardManager::Board backBoard = BoardManager::Board::mainMenu;
    bool blockButton = false;

    // Read and written through the store on every use.
    static int dailyBonusRewardIndex();
    static void SetDailyBonusRewardIndex(int index);
    // The day of the last claim, or of the first ask on a player's first day; none before that (or when the
    // stored value is not a date).
    static std::optional<engine::LocalDate> lastBonusDay();

    void Start() override;

    // Opens the board when today is a bonus day (see above) and answers whether it did.
    bool TryToShowDailyBonus();
    void InitDailyBonus();
    void ShowDailyBonus();
    void ButtonGet();

    // The reward the next claim pays: the stored count wrapped around the row.
    int NextRewardSlot() const;
    int rewardCount() const;
    bool claimRunning() const { return claimRunning_; }

  private:
    engine::Routine GetAnimCor(int claimed);

    bool claimRunning_ = false;
};

}  // namespace Brivo
