/*
 * Keeps the shop's cars: which are unlocked, which are switched on for play, and the paged slider
 * they are drawn from for coins. Unlocks and switches are stored per car in ObscuredPrefs;
 * unlockedCarIDsMask copies the unlocks, and because prices, page counts and draws read the mask,
 * UpdateUnlockedItems must run after an unlock. Update turns drags into a slider factor, from
 * which UpdatePageMarker derives page, price and buttons. A purchase runs from ButtonBuyRandom
 * through LotteryRandomCor to Unlock behind blockShopButtons, and a stored pending car lets Init
 * finish an interrupted draw.
 */
#include "screens/ShopManager.h"

#include <cmath>
#include <string>

#include "cars/CarsCannon.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/SaveScope.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/FallingBallSfxManager.h"
#include "presentation/GuiSwitch.h"
#include "presentation/ScaleAnim.h"
#include "scoring/CurrencyManager.h"
#include "screens/ResultScreenAnim.h"
#include "screens/ResultScreenController.h"
#include "screens/ScreenRefs.h"
#include "services/PluginsBinding.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;
using ClipType = FallingBallSfxManager::ClipType;

// Bounds on the random retries: a search with no matching car ends in an error log instead of
// looping forever.
constexpr int kLockedDrawLimit = 100001;
constexpr int kUnlockedDrawLimit = 10001;
// The upper bound is exclusive, so a draw has 20 to 29 blinks.
constexpr int kMinBlinks = 20;
constexpr int kMaxBlinksExclusive = 30;
// Added after each blink from a start of 1, so the 20th blink plays at 1 + 19 * 0.05 = 1.95.
constexpr float kPitchStep = 0.05f;
constexpr float kFinalBlinkWait = 0.033f;
constexpr float kFinalBlinkPitch = 6;
constexpr float kAfterUnlockWait = 0.1f;
constexpr float kSwitchCheckDelay = 0.2f;
constexpr float kUnaffordableCoinAlpha = 0.4f;
// Pages above LEGENDARY are never drawn from.
constexpr int kLastDrawnPage = 2;

// Car 7 is stored under "c7". Players' saves hold these keys, so another prefix would make their
// unlocked cars read as locked.
std::string UnlockKey(int carID) {
    return "c" + std::to_string(carID);
}

// Car 7's switch is stored under "sis7"; as with the unlock key, a changed prefix would lose the
// stored choices.
std::string SwitchKey(int carID) {
    return "sis" + std::to_string(carID);
}

void SetTextShown(const engine::Ref<engine::Text>& text, bool shown) {
    if (engine::Text* t = text.get())
        t->SetEnabled(shown);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get())
        o->SetActive(active);
}

void PlayBlink(float pitch) {
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(ClipType::lotteryBlink, 1, pitch);
}

}  // namespace

const char* ToString(ShopPage page) {
    switch (page) {
        case ShopPage::COMMON:
            return "COMMON";
        case ShopPage::RARE:
            return "RARE";
        case ShopPage::LEGENDARY:
            return "LEGENDARY";
        case ShopPage::SPECIAL:
            return "SPECIAL";
    }
    // Reached when the slider has more pages than the enum has values, since UpdatePageMarker
    // casts the page index without a check.
    return "unknown";
}

ShopManager* ShopManager::Instance() {
    return engine::Singleton<ShopManager>::Get("ShopManager");
}

// Init may already have run through UpdateUnlockedItems or Unlock, which call it on demand. The
// component then turns itself off, and Show turns it on again for as long as the shop is open.
void ShopManager::Start() {
    if (!initialized)
        Init();
    SetEnabled(false);
}

void ShopManager::Init() {
    initialized = true;
    if (engine::Button* button = buyRandomButton.get())
        buyRandomButtonScaleAnim = button->gameObject()->GetComponent<ScaleAnim>();
    // Taken before UpdatePageMarker starts rewriting the image, which builds the coin's colour
    // from this copy.
    if (const engine::Image* coin = pageUnlockRandomCoinImage.get())
        coinColor_ = coin->color;

    // Spreads the pages evenly over 0 to 1: four pages get 0, 0.333, 0.667 and 1. A single page
    // keeps 0, which also avoids a division by zero.
    const std::size_t pages = sliderTransPoss.size();
    pageFactors.assign(pages, 0.0f);
    for (std::size_t i = 0; pages > 1 && i < pages; ++i)
        pageFactors[i] = (1.0f / static_cast<float>(pages - 1)) * static_cast<float>(i);

    // The slider's children are the pages and their children the cars, so the count is the sum
    // over the pages. It fixes the valid car ids as 0 to shopItemsCount - 1 and the size of the
    // lists below.
    shopItemsCount = 0;
    for (int p = 0; sliderTrans && p < sliderTrans->childCount(); ++p)
        shopItemsCount += sliderTrans->GetChild(p)->childCount();
    const auto count = static_cast<std::size_t>(shopItemsCount);
    sliderImages.assign(count, nullptr);
    sliderImageeSelections.assign(count, nullptr);
    shopSwitches.assign(count, nullptr);

    // The position in sliderItemsInOrderID is the car id. A missing item or part leaves a null
    // entry, which later lookups through At pass over.
    for (int i = 0; i < shopItemsCount && i < static_cast<int>(sliderItemsInOrderID.size()); ++i) {
        engine::GameObject* item = sliderItemsInOrderID[static_cast<std::size_t>(i)].get();
        if (!item)
            continue;
        const auto index = static_cast<std::size_t>(i);
        shopSwitches[index] = item->GetComponentInChildren<GuiSwitch>(true);
        if (engine::Transform* picture = item->transform()->Find("Item"))
            sliderImages[index] = picture->gameObject()->GetComponent<engine::Image>();
        if (engine::Transform* field = item->transform()->Find("Bg"))
            sliderImageeSelections[index] = field->gameObject()->GetComponent<engine::Image>();
        if (engine::Image* image = sliderImages[index].get(); image && index < shopItemSprites.size())
            image->sprite = shopItemSprites[index];
    }

    // Settled before the switches are read, because ApplyStoredSwitch hides the switch of a car
    // that still counts as locked.
    CompletePendingUnlock();
    for (int i = 0; i < shopItemsCount; ++i)
        ApplyStoredSwitch(i);
    // Paints every car as locked, the unlocked ones included. UpdateUnlockedItems repaints only
    // the unlocked ones and relies on this pass for the rest.
    for (int i = 0; i < shopItemsCount; ++i)
        MarkImageOnSliderAsLocked(i);
}

void ShopManager::ApplyStoredSwitch(int carID) {
    GuiSwitch* sw = At(shopSwitches, carID);
    if (!sw)
        return;
    // With nothing stored, car 0 reads as on and the others as off, so a new player starts with
    // one car to play.
    if (engine::ObscuredPrefs::GetInt(SwitchKey(carID), carID == 0 ? 1 : 0) == 1)
        sw->Enable();
    else
        sw->Disable(false);
    // A locked car shows no switch; Unlock makes the object active again.
    if (!IsUnlocked(carID))
        sw->gameObject()->SetActive(false);
}

// A draw commits its car together with the coins it took; a run that ended before the car was unlocked
// hands it over now.
void ShopManager::CompletePendingUnlock() {
    if (!engine::ObscuredPrefs::HasKey(kPendingUnlockKey))
        return;
    const int carID = engine::ObscuredPrefs::GetInt(kPendingUnlockKey, -1);
    // Deleted even when the id turns out unusable, so an id that no longer fits the list is
    // dropped once instead of being tried at each start.
    engine::ObscuredPrefs::DeleteKey(kPendingUnlockKey);
    // Leaves out the -1 default, ids past the list, and car 0, which is unlocked without a key.
    if (carID > 0 && carID < shopItemsCount) {
        engine::Log::Info("[Zelmo] ShopManager: the interrupted draw unlocks car " + std::to_string(carID));
        // Written straight to the store rather than through Unlock: Init is still running, and its
        // next loop applies both keys to the switch.
        engine::ObscuredPrefs::SetInt(UnlockKey(carID), 1);
        engine::ObscuredPrefs::SetInt(SwitchKey(carID), 1);
    }
    engine::ObscuredPrefs::Save();
}

// Asks the store and not the mask, so an unlock counts as soon as its key is written. Car 0 needs
// no key.
bool ShopManager::IsUnlocked(int carID) const {
    return carID == 0 || engine::ObscuredPrefs::GetInt(UnlockKey(carID), 0) == 1;
}

// A car without a switch in the scene counts as off.
bool ShopManager::IsSwitchedOn(int carID) const {
    const GuiSwitch* sw = At(shopSwitches, carID);
    return sw && sw->switchEnabled;
}

bool ShopManager::AnySwitchOn() const {
    for (int i = 0; i < static_cast<int>(shopSwitches.size()); ++i)
        if (IsSwitchedOn(i))
            return true;
    return false;
}

void ShopManager::StoreSwitch(int carID, bool on) {
    engine::ObscuredPrefs::SetInt(SwitchKey(carID), on ? 1 : 0);
    engine::ObscuredPrefs::Save();
}

void ShopManager::Unlock(int carID) {
    // The range check below needs the number of cars, which Init sets.
    if (!initialized)
        Init();
    if (carID < 0 || carID >= shopItemsCount) {
        engine::Log::Error("[Zelmo] ShopManager: there is no car " + std::to_string(carID) + " to unlock");
        return;
    }
    // Joins the saves made below, including the one in StoreSwitch, so the unlock and its switch
    // are committed together.
    engine::SaveScope unlock;
    engine::ObscuredPrefs::SetInt(UnlockKey(carID), 1);
    if (GuiSwitch* sw = At(shopSwitches, carID)) {
        // The object was made inactive while the car was locked, so it comes back before the
        // switch is turned on. A new car thus joins the choice at once.
        sw->gameObject()->SetActive(true);
        sw->Enable();
        StoreSwitch(carID, true);
    }
    UpdateUnlockedItems();
    engine::ObscuredPrefs::Save();
}

void ShopManager::UpdateUnlockedItems() {
    if (!initialized)
        Init();
    // The mask is allocated once, and entries only ever turn true here: a car doesn't become
    // locked again while the shop lives.
    if (!maskCreated_) {
        unlockedCarIDsMask.assign(static_cast<std::size_t>(shopItemsCount), false);
        maskCreated_ = true;
    }
    int count = 0;
    for (int i = 0; i < shopItemsCount; ++i) {
        if (!IsUnlocked(i))
            continue;
        MarkImageOnSliderAsUnlocked(i);
        ++count;
        unlockedCarIDsMask[static_cast<std::size_t>(i)] = true;
    }
    // With 3 cars unlocked and 24 sprites the buttons read "3/24". The total comes from the sprite
    // list and the count from the slider's items, so the two lists have to match in length.
    const std::string counter = std::to_string(count) + "/" + std::to_string(shopItemSprites.size());
    for (const auto& text : shopButtonTexts)
        SetText(text, counter);
}

// Takes the first locked car by id, not the cheapest: with cars 0 and 1 unlocked and 2 locked, the
// answer is carsPrices[2]. A price of 0, which is also what IntAt gives past the end of the list,
// means the car can't be bought; returned as it is, it would make any balance look sufficient.
int ShopManager::GetCoinValueTriggerToOpenShop() {
    if (!maskCreated_)
        UpdateUnlockedItems();
    for (int i = 0; i < static_cast<int>(unlockedCarIDsMask.size()); ++i) {
        if (unlockedCarIDsMask[static_cast<std::size_t>(i)])
            continue;
        const int price = IntAt(carsPrices, i);
        return price == 0 ? kNoTrigger : price;
    }
    return kNoTrigger;
}

std::shared_ptr<const engine::Sprite> ShopManager::GetItemSprite(int itemID) const {
    if (itemID < 0 || itemID >= static_cast<int>(shopItemSprites.size()))
        return nullptr;
    return shopItemSprites[static_cast<std::size_t>(itemID)];
}

// The field is the image found under "Bg", the picture the one under "Item". Either may be
// missing.
void ShopManager::SetField(int carID, engine::Color field, engine::Color picture) {
    if (engine::Image* image = At(sliderImages, carID))
        image->color = picture;
    if (engine::Image* image = At(sliderImageeSelections, carID))
        image->color = field;
}

void ShopManager::MarkImageOnSliderAsUnlocked(int itemID) {
    SetField(itemID, enabledFieldColor, engine::Color::white());
}

void ShopManager::MarkImageOnSliderAsLocked(int itemID) {
    SetField(itemID, disabledFieldColor, engine::Color::black());
}

// Finds the page whose factor is nearest; on a tie the lower page wins, since the comparison is
// strict. With four pages, 0.4 is 0.067 from page 1 and 0.267 from page 2, so it gives 1. Factors
// below 0 or above 1 fall to the end pages, and an empty list gives 0.
int ShopManager::GetPageIndex(float factor) const {
    int best = 0;
    for (int i = 1; i < static_cast<int>(pageFactors.size()); ++i) {
        if (std::fabs(pageFactors[static_cast<std::size_t>(i)] - factor) <
            std::fabs(pageFactors[static_cast<std::size_t>(best)] - factor))
            best = i;
    }
    return best;
}

// The upper id is exclusive: a page from 0 to 8 holds cars 0 to 7. A page with no range in the
// lists gets 0 to 0 and counts nothing. A result of 0 hides the buy button and makes
// ButtonBuyRandom refuse.
int ShopManager::GetLockedCarsOnCurrentPage() const {
    const int page = static_cast<int>(currentShopPage);
    if (page > kLastDrawnPage)
        return 0;
    int locked = 0;
    for (int id = IntAt(pageMinID, page); id < IntAt(pageMaxID, page); ++id)
        if (id >= 0 && id < static_cast<int>(unlockedCarIDsMask.size()) &&
            !unlockedCarIDsMask[static_cast<std::size_t>(id)])
            ++locked;
    return locked;
}

// Derives the page and all that depends on it from currentLerpFactor, the balance and the mask.
// ButtonBuyRandom charges the price left here, so this has to run again whenever one of the three
// has changed.
void ShopManager::UpdatePageMarker() {
    const int page = GetPageIndex(currentLerpFactor);
    currentShopPage = static_cast<ShopPage>(page);
    for (int i = 0; i < static_cast<int>(pageIndicators.size()); ++i)
        SetActive(pageIndicators[static_cast<std::size_t>(i)], i == page);
    currentMultiplier = IntAt(pageMultiplier, page);
    currentUnlockRandomPrice = IntAt(pageUnlockRandomPrice, page);
    SetText(pageLabelTxt, ToString(currentShopPage));
    SetText(pageMultiplierTxt, "MULTIPLIER X" + std::to_string(currentMultiplier));
    SetText(pageUnlockRandomButtonTxt, std::to_string(currentUnlockRandomPrice));
    SetText(pageUnlockRandomShadowButtonTxt, std::to_string(currentUnlockRandomPrice));

    const CurrencyManager* currency = CurrencyManager::Instance();
    affordable_ = currency && currency->coinsValue >= currentUnlockRandomPrice;
    if (engine::Button* button = buyRandomButton.get())
        button->interactable = affordable_;
    SetTextShown(pageUnlockRandomButtonTxt, affordable_);
    SetTextShown(pageUnlockRandomButtonLabelTxt, affordable_);
    // The coin keeps its own colour; only its alpha tells.
    if (engine::Image* coin = pageUnlockRandomCoinImage.get())
        coin->color = {coinColor_.r, coinColor_.g, coinColor_.b, affordable_ ? 1.0f : kUnaffordableCoinAlpha};
    if (ScaleAnim* pulse = buyRandomButtonScaleAnim.get()) {
        if (affordable_)
            pulse->Enable();
        else
            pulse->Disable();
    }
    // The two shines alternate: the draw is highlighted when it can be paid for, the video for
    // coins when it can't.
    SetActive(buyRandomButtonShine, affordable_);
    SetActive(videoForCoinsButtonShine, !affordable_);
    SetActive(unlockRandomButtonObject, GetLockedCarsOnCurrentPage() > 0);
}

// Converts screen pixels to canvas units, so that drag speed and tapSlop don't depend on the
// resolution: 600 pixels at a scale of 2 are 300 units. Without a canvas, or with a scale of 0,
// the raw pixels are used.
float ShopManager::PointerCanvasX() const {
    const float x = engine::Input::pointerPosition().x;
    const engine::RectTransform* rect =
        sliderTrans ? engine::RectTransform::Of(sliderTrans->gameObject()) : nullptr;
    const engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    return scale > 0 ? x / scale : x;
}

void ShopManager::Update() {
    // Done before the block check, so the video button keeps following availability during a draw
    // as well.
    if (engine::Button* video = videoForCoinsButton.get()) {
        const PluginsBinding* ads = PluginsBinding::Instance();
        video->interactable = ads && ads->IsVideoAvailable(PluginsBinding::BonusType::addCoins);
    }
    // While a draw runs the slider, the snap and the back key stand still, so the page being drawn
    // from can't change under it.
    if (blockShopButtons)
        return;
    const BoardManager* boards = BoardManager::Instance();
    const bool shopInFront = boards && boards->CurrentBoardIs(Board::shop);
    if (shopInFront) {
        const bool down = engine::Input::GetPointerDown();
        const bool up = engine::Input::GetPointerUp();
        // Both positions start at the press point, otherwise the first move would jump by the
        // distance from the previous touch. The snap stops so that it doesn't pull against the
        // finger.
        if (down) {
            mousePosStartX = mousePosLastX = PointerCanvasX();
            snapToPage = false;
            dragged_ = false;
        }
        if (up) {
            UpdatePageMarker();
            int nearest = 0;
            if (sliderTrans) {
                const engine::Vector3 at = sliderTrans->localPosition();
                for (int i = 1; i < static_cast<int>(sliderTransPoss.size()); ++i)
                    if (engine::Vector3::Distance(sliderTransPoss[static_cast<std::size_t>(i)], at) <
                        engine::Vector3::Distance(sliderTransPoss[static_cast<std::size_t>(nearest)], at))
                        nearest = i;
            }
            const std::size_t pages = sliderTransPoss.size();
            // Turns the nearest page into a factor: page 2 of four gives 2 / 3 = 0.667.
            currentLerpFactorSnapPos =
                pages > 1 ? static_cast<float>(nearest) / static_cast<float>(pages - 1) : 0.0f;
            snapToPage = true;
        } else if (!down && engine::Input::GetPointer()) {
            const float x = PointerCanvasX();
            currentLerpFactor += (x - mousePosLastX) * sliderMoveFactor;
            mousePosLastX = x;
            // Stays set after the release, so Button_ItemOnSlider ignores the tap that ends a
            // drag; the next press clears it.
            if (std::fabs(x - mousePosStartX) > tapSlop)
                dragged_ = true;
        }
    }
    // Each frame covers a share of the distance left, so the slider slows as it nears the page: a
    // snapSpeed of 10 and a frame of 0.02 s cover a fifth. Unscaled time keeps it moving when game
    // time is stopped.
    if (snapToPage) {
        currentLerpFactor = engine::Mathf::Lerp(currentLerpFactor, currentLerpFactorSnapPos,
                                                snapSpeed * engine::Time::unscaledDeltaTime());
    }
    // The position runs on a straight line from the first page to the last, so the pages must be
    // evenly spaced for the factors to match. A drag may push the factor itself outside 0 to 1;
    // only the position is clamped, and the snap brings the factor back.
    if (sliderTrans && !sliderTransPoss.empty()) {
        sliderTrans->SetLocalPosition(engine::Vector3::Lerp(sliderTransPoss.front(), sliderTransPoss.back(),
                                                            engine::Mathf::Clamp01(currentLerpFactor)));
    }
    if (shopInFront && engine::Input::GetBackKeyDown())
        Hide();
}

// The mask is refreshed before the marker, which counts the page's locked cars from it.
void ShopManager::Show() {
    UpdateUnlockedItems();
    UpdatePageMarker();
    SetEnabled(true);
    if (BoardManager* boards = BoardManager::Instance())
        boards->ShowBoardOver(Board::shop, boardToBack);
}

void ShopManager::Hide() {
    SetEnabled(false);
    // A last car switched off just before closing is switched back on now rather than 0.2 s later, so the
    // queue never draws from an empty choice.
    if (pendingSwitchCheck_ >= 0)
        CheckIfAnyCarIsEnabled(pendingSwitchCheck_);
    // Comes after the switch check, so the cannon picks its cars from the settled choice.
    if (CarsCannon* cannon = CarsCannon::Instance())
        cannon->SetRandomCarBodys();
    BoardManager::Show(boardToBack);
    if (boardToBack == Board::resultScreen) {
        const ResultScreenController* result = ResultScreenController::Instance();
        if (ResultScreenAnim* anim = result ? result->resultScreenAnim.get() : nullptr)
            anim->ShowNextButton();
    }
    if (PluginsBinding* ads = PluginsBinding::Instance())
        ads->ShowInterstitialAd();
}

// Refused during a draw, because Hide would turn the component off and leave the shop with the
// lottery still running.
void ShopManager::ButtonSliderBack() {
    if (blockShopButtons)
        return;
    Hide();
}

void ShopManager::Button_ItemOnSlider(int itemID) {
    if (blockShopButtons || dragged_ || itemID < 0 || itemID >= shopItemsCount || !IsUnlocked(itemID))
        return;
    GuiSwitch* sw = At(shopSwitches, itemID);
    if (!sw)
        return;
    // The new state is stored at once, even if it leaves no car on; the delayed check puts that
    // right. The pending id lets Hide run the check early when the shop closes within the delay.
    sw->Switch();
    StoreSwitch(itemID, sw->switchEnabled);
    pendingSwitchCheck_ = itemID;
    StartRoutine("CheckIfAnyCarIsEnabled", CheckIfAnyCarIsEnabledCor(itemID));
}

engine::Routine ShopManager::CheckIfAnyCarIsEnabledCor(int itemID) {
    co_await engine::WaitForSecondsRealtime(kSwitchCheckDelay);
    CheckIfAnyCarIsEnabled(itemID);
}

// Switching off the last car that is on is undone, and the switch turned back on is stored too, so the
// stored choice always holds a car that is on.
void ShopManager::CheckIfAnyCarIsEnabled(int itemID) {
    // A check for an older tap leaves a newer one waiting: with cars 3 and 5 tapped in quick
    // succession, the check for 3 doesn't clear the pending 5.
    if (pendingSwitchCheck_ == itemID)
        pendingSwitchCheck_ = -1;
    if (AnySwitchOn())
        return;
    GuiSwitch* sw = At(shopSwitches, itemID);
    if (!sw)
        return;
    sw->Enable();
    StoreSwitch(itemID, true);
}

void ShopManager::ButtonBuyRandom() {
    CurrencyManager* currency = CurrencyManager::Instance();
    // A balance equal to the price is enough. The block flag refuses a second press until the
    // running draw has ended.
    if (blockShopButtons || !currency || currency->coinsValue < currentUnlockRandomPrice)
        return;
    // A page with nothing left to draw takes no coins.
    if (GetLockedCarsOnCurrentPage() == 0)
        return;
    blockShopButtons = true;
    // The coins and the car they draw are committed together: the draw runs to its first wait at once and
    // records its car there.
    engine::SaveScope draw;
    currency->SpendCoint(currentUnlockRandomPrice);
    if (BoardManager* boards = BoardManager::Instance())
        boards->HideControlls();
    StartRoutine("LotteryRandomCor", LotteryRandomCor());
}

engine::Routine ShopManager::LotteryRandomCor() {
    lotteryRunning_ = true;
    const int lotteryBlinks = engine::Random::Range(kMinBlinks, kMaxBlinksExclusive);
    int carIDToUnlock = -1;
    values_.clear();
    // With a single locked car there is nothing to alternate with, and GetLockedRandomCarIDTab
    // would use up its redraws looking for a different neighbour, so the car is drawn directly and
    // the blinking is skipped.
    const bool blinking = GetLockedCarsOnCurrentPage() >= 2;
    if (blinking) {
        values_ = GetLockedRandomCarIDTab(lotteryBlinks);
        // The car won is the last one in the blink order, so the light stops on it.
        carIDToUnlock = values_.back();
    } else {
        carIDToUnlock = GetLockedRandomCarIDOnCurrentPage();
        values_.push_back(carIDToUnlock);
    }
    // Joined to the commit of the coins just spent: whatever ends the run from here, the car is not lost.
    engine::ObscuredPrefs::SetInt(kPendingUnlockKey, carIDToUnlock);
    engine::ObscuredPrefs::Save();

    if (blinking) {
        float pitch = 1.0f;
        int prevIndex = -1;
        for (int i = 0; i < lotteryBlinks; ++i) {
            // The previous car goes dark before the next lights up. Neighbours in the list differ,
            // so each blink visibly moves.
            if (prevIndex >= 0)
                SetField(prevIndex, disabledFieldColor, engine::Color::black());
            const int lit = values_[static_cast<std::size_t>(i)];
            SetField(lit, lotteryBlinkFieldColor, lotteryBlinkItemColor);
            prevIndex = lit;
            PlayBlink(pitch);
            pitch += kPitchStep;
            // The curve is read from 0 at the first blink to 1 at the last: with 25 blinks, the
            // one at i = 12 reads 12 / 24 = 0.5. At least 20 blinks keep the divisor above 0.
            co_await engine::WaitForSecondsRealtime(
                lotteryTimes.Evaluate(static_cast<float>(i) / static_cast<float>(lotteryBlinks - 1)));
        }
        // Only the field goes back; the picture keeps its blink colour through the final flashes,
        // until Unlock paints the car as unlocked.
        if (engine::Image* field = At(sliderImageeSelections, carIDToUnlock))
            field->color = disabledFieldColor;
    }
    // Three flashes of two waits each, 6 * 0.033 = about 0.2 s.
    for (int blink = 0; blink < 3; ++blink) {
        if (engine::Image* field = At(sliderImageeSelections, carIDToUnlock))
            field->color = lotteryBlinkFieldColor;
        co_await engine::WaitForSecondsRealtime(kFinalBlinkWait);
        if (engine::Image* field = At(sliderImageeSelections, carIDToUnlock))
            field->color = disabledFieldColor;
        PlayBlink(kFinalBlinkPitch);
        co_await engine::WaitForSecondsRealtime(kFinalBlinkWait);
    }
    {
        // The unlock and the removal of the pending key are committed together, so the store holds
        // either a car still owed or a car handed over.
        engine::SaveScope handOver;
        Unlock(carIDToUnlock);
        engine::ObscuredPrefs::DeleteKey(kPendingUnlockKey);
        engine::ObscuredPrefs::Save();
    }
    UpdateUnlockedItems();
    // Follows the mask update: if the page's last locked car was just drawn, the buy button
    // disappears here.
    UpdatePageMarker();
    co_await engine::WaitForSecondsRealtime(kAfterUnlockWait);
    if (BoardManager* boards = BoardManager::Instance())
        boards->ShowControlls();
    blockShopButtons = false;
    lotteryRunning_ = false;
    if (PluginsBinding* ads = PluginsBinding::Instance())
        ads->ShowInterstitialAd();
}

// Draws ids from the page's range until one is locked, which gives each locked car the same
// chance. With one locked car among ten, about ten draws are needed on average. When the limit
// runs out the last id drawn is returned though it isn't locked, so callers first make sure that
// the page has a locked car.
int ShopManager::GetLockedRandomCarIDOnCurrentPage() {
    const int page = static_cast<int>(currentShopPage);
    const int lo = IntAt(pageMinID, page), hi = IntAt(pageMaxID, page);
    int id = lo;
    for (int draw = 0; draw < kLockedDrawLimit; ++draw) {
        id = engine::Random::Range(lo, hi);
        if (id >= 0 && id < static_cast<int>(unlockedCarIDsMask.size()) &&
            !unlockedCarIDsMask[static_cast<std::size_t>(id)])
            return id;
    }
    engine::Log::Error("[Zelmo] wd wxp");
    return id;
}

// Makes the blink order. A car may appear several times, but not twice in a row as long as the
// page has two locked cars to choose from. A length of 0 or less gives an empty list, on which the
// caller may not call back().
std::vector<int> ShopManager::GetLockedRandomCarIDTab(int length) {
    std::vector<int> tab;
    tab.reserve(static_cast<std::size_t>(length > 0 ? length : 0));
    for (int i = 0; i < length; ++i) {
        int id = GetLockedRandomCarIDOnCurrentPage();
        if (i > 0) {
            int redraws = 0;
            while (id == tab.back() && redraws < kLockedDrawLimit) {
                id = GetLockedRandomCarIDOnCurrentPage();
                ++redraws;
            }
            if (id == tab.back())
                engine::Log::Error("[Zelmo] wd wxp");
        }
        tab.push_back(id);
    }
    return tab;
}

// Draws among all cars until one is unlocked and, with onlyEnabled, also switched on. When there
// are no cars or the limit runs out, car 0 is returned, which is always unlocked but may be
// switched off.
int ShopManager::GetUnlockedRandomCarID(bool onlyEnabled) {
    if (!maskCreated_)
        UpdateUnlockedItems();
    for (int draw = 0; shopItemsCount > 0 && draw < kUnlockedDrawLimit; ++draw) {
        const int id = engine::Random::Range(0, shopItemsCount);
        if (unlockedCarIDsMask[static_cast<std::size_t>(id)] && (!onlyEnabled || IsSwitchedOn(id)))
            return id;
    }
    engine::Log::Error("[Zelmo] wd wxp");
    return 0;
}

void ShopManager::ButtonWatchAd() {
    if (PluginsBinding* ads = PluginsBinding::Instance())
        ads->ShowVideo(PluginsBinding::BonusType::addCoins);
}

void ShopManager::AddCoinsForVideo() {
    blockShopButtons = false;
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->AddCoin(kCoinsForVideo, false);
    // The new balance can make the draw affordable, so the button, its texts and the shines are
    // worked out again.
    UpdatePageMarker();
}

// No coins are added, so the marker needs no update; the buttons are released and the shop board
// is shown again.
void ShopManager::VideoAdFailedOrCancel() {
    blockShopButtons = false;
    BoardManager::Show(Board::shop);
}

}  // namespace Brivo
