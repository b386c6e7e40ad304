/*
 * Decides whether a reward is due, lays out the row of tiles and pays the claim.
 * TryToShowDailyBonus compares today with the stored day and opens the board through
 * ShowDailyBonus. ButtonGet pays the current slot, stores the new count and day, and only then
 * starts GetAnimCor, which fades the highlight and returns to backBoard. The slot is not stored:
 * it is worked out from the count each time, so layout and payment agree.
 */
#include "screens/DailyBonusManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "cars/CarsCannon.h"
#include "platform/core/GameObject.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/SaveScope.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/CurrencyManager.h"
#include "screens/ScreenRefs.h"
#include "screens/ShopManager.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

constexpr float kBeforeFade = 0.1f;
constexpr float kFadeSpeed = 4;
constexpr float kBeforeBack = 0.5f;
constexpr float kBeforeInput = 0.5f;

// Takes null, so a tile may lack its tick, reward or selection object.
void SetActive(engine::GameObject* object, bool active) {
    if (object)
        object->SetActive(active);
}

}  // namespace

DailyBonusManager* DailyBonusManager::Instance() {
    return engine::Singleton<DailyBonusManager>::Get("DailyBonusManager");
}

int DailyBonusManager::dailyBonusRewardIndex() {
    return engine::ObscuredPrefs::GetInt(kRewardIndexKey, 0);
}

void DailyBonusManager::SetDailyBonusRewardIndex(int index) {
    engine::ObscuredPrefs::SetInt(kRewardIndexKey, index);
}

std::optional<engine::LocalDate> DailyBonusManager::lastBonusDay() {
    if (!engine::ObscuredPrefs::HasKey(kLastDayKey))
        return std::nullopt;
    return engine::LocalDate::FromNumber(engine::ObscuredPrefs::GetInt(kLastDayKey, 0));
}

// The longer list sets the length of the row: 7 coin values and 5 car ids make 7 rewards.
int DailyBonusManager::rewardCount() const {
    return static_cast<int>(std::max(rewardCoinsValue.size(), rewardUnlockCarIDValue.size()));
}

int DailyBonusManager::NextRewardSlot() const {
    const int count = rewardCount();
    const int index = dailyBonusRewardIndex();
    // With 7 rewards, a count of 9 gives slot 2. An empty row gives 0 without reaching the modulo,
    // which would divide by zero, and a negative count also gives 0.
    return count > 0 && index > 0 ? index % count : 0;
}

void DailyBonusManager::Start() {
    InitDailyBonus();
}

bool DailyBonusManager::TryToShowDailyBonus() {
    BoardManager* boards = BoardManager::Instance();
    if (!boards || rewardCount() == 0 || blockButton || boards->CurrentBoardIs(Board::dailyBonus))
        return false;
    const engine::LocalDate today = engine::Calendar::Today();
    const std::optional<engine::LocalDate> last = lastBonusDay();
    if (!last) {
        // The first day of play: the row starts tomorrow. Nothing is earned here, so the day goes to the
        // file with the next save point rather than costing a commit of its own at start-up.
        engine::ObscuredPrefs::SetInt(kLastDayKey, today.ToNumber());
        return false;
    }
    // Only a later day counts: turning the clock back gives nothing.
    if (!(today > *last))
        return false;
    ShowDailyBonus();
    return true;
}

void DailyBonusManager::InitDailyBonus() {
    const int next = NextRewardSlot();
    if (engine::Image* image = getAnimHelperImage.get())
        image->SetEnabled(false);
    for (int i = 0; i < static_cast<int>(rewardTexts.size()); ++i)
        if (engine::Text* text = At(rewardTexts, i))
            text->text = std::to_string(IntAt(rewardCoinsValue, i));
    // With next at 2, tiles 0 and 1 show ticks, tile 2 shows its reward and the selection, and
    // later tiles show only their rewards. When the row wraps to slot 0, all the ticks go.
    for (int i = 0; i < rewardCount(); ++i) {
        SetActive(At(checkTicks, i), i < next);
        SetActive(At(rewards, i), i >= next);
        SetActive(At(selections, i), i == next);
    }
}

void DailyBonusManager::ShowDailyBonus() {
    blockButton = false;
    // Laid out before the board opens, so the row is up to date when it appears.
    InitDailyBonus();
    if (BoardManager* boards = BoardManager::Instance())
        boards->ShowBoardOver(Board::dailyBonus, backBoard);
}

void DailyBonusManager::ButtonGet() {
    if (blockButton || rewardCount() == 0)
        return;
    // Raised before anything is paid, so a second press during the claim returns at the test above
    // and cannot pay twice.
    blockButton = true;
    if (BoardManager* boards = BoardManager::Instance())
        boards->HideControlls();
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(FallingBallSfxManager::ClipType::dailyBonusReward);

    // Read before the count goes up; afterwards NextRewardSlot would name the following tile. The
    // payment and the animation both use this value.
    const int claimed = NextRewardSlot();
    const int coins = IntAt(rewardCoinsValue, claimed);
    const int carID = IntAt(rewardUnlockCarIDValue, claimed);
    // Everything the claim earns is one commit.
    {
        engine::SaveScope claim;
        // The count only grows; a count at the top of the int range goes on from the slot just paid.
        const int index = dailyBonusRewardIndex();
        // A negative count is treated as 0, matching the slot just paid: -3 pays slot 0 and stores
        // 1. The limit is tested first because adding 1 to the largest int would overflow.
        SetDailyBonusRewardIndex(index < std::numeric_limits<int>::max() ? std::max(index, 0) + 1
                                                                         : claimed + 1);
        engine::ObscuredPrefs::SetInt(kLastDayKey, engine::Calendar::Today().ToNumber());
        // An id of 0 or less means that the reward has no car.
        if (carID > 0) {
            // A car already owned (the row has come round again) keeps the switch the player chose.
            ShopManager* shop = ShopManager::Instance();
            if (shop && !shop->IsUnlocked(carID)) {
                shop->Unlock(carID);
                if (CarsCannon* cannon = CarsCannon::Instance())
                    cannon->SetRandomCarBodys();
            }
        }
        if (coins > 0) {
            if (CurrencyManager* currency = CurrencyManager::Instance())
                currency->AddCoin(coins, false);
        }
        engine::ObscuredPrefs::Save();
    }
    claimRunning_ = true;
    StartRoutine("GetAnimCor", GetAnimCor(claimed));
}

engine::Routine DailyBonusManager::GetAnimCor(int claimed) {
    engine::Image* image = getAnimHelperImage.get();
    engine::Color c = engine::Color::white(), c0 = engine::Color::clear();
    if (image) {
        if (engine::GameObject* selection = At(selections, claimed))
            image->transform()->SetPosition(selection->transform()->position());
        // Both colours keep the image's own red, green and blue, so the fade changes only its
        // opacity.
        c = engine::Color(image->color.r, image->color.g, image->color.b, 1);
        c0 = engine::Color(image->color.r, image->color.g, image->color.b, 0);
        image->color = c;
        image->SetEnabled(true);
    }
    SetActive(At(checkTicks, claimed), true);
    SetActive(At(rewards, claimed), false);
    SetActive(At(selections, claimed), false);
    co_await engine::WaitForSecondsRealtime(kBeforeFade);

    float factor = 0;
    do {
        // At 4 per second the fade takes a quarter of a second. The image is looked up again on
        // each frame, since it may have gone while the routine was waiting.
        factor += engine::Time::unscaledDeltaTime() * kFadeSpeed;
        if (engine::Image* fading = getAnimHelperImage.get())
            fading->color = engine::Color::Lerp(c, c0, factor);
        co_await engine::NextFrame();
    } while (factor < 1);

    if (engine::Image* fading = getAnimHelperImage.get())
        fading->SetEnabled(false);
    co_await engine::WaitForSecondsRealtime(kBeforeBack);
    BoardManager::Show(backBoard);
    co_await engine::WaitForSecondsRealtime(kBeforeInput);
    // Play input is allowed half a second after backBoard is requested, and claimRunning stays
    // true until then.
    if (CarsCannon* cannon = CarsCannon::Instance())
        cannon->allowInput = true;
    claimRunning_ = false;
}

}  // namespace Brivo
