// The car-skin shop (board `shop`): every skin on a slider of four pages dragged sideways, unlocked cars in
// colour with an on/off switch deciding whether the car may appear in play, locked ones as black silhouettes.
// A paid draw unlocks a random locked car of the page in view, shown as a lottery of blinking fields; a
// rewarded video pays 300 coins. The queue's cars draw their skins among the unlocked cars that are on.
//
// Stored (obscured store): "c" + id = 1 when car id is unlocked (car 0 always is), "sis" + id = 1 when its
// switch is on (default on for car 0 only), and, while a paid draw runs, the car it will unlock, committed
// with the spent coins so that a kill during the lottery never loses both.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/BoardManager.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
struct Sprite;
class Text;
class Transform;
}  // namespace engine

namespace Brivo {

class GuiSwitch;
class ScaleAnim;

enum class ShopPage : int { COMMON = 0, RARE = 1, LEGENDARY = 2, SPECIAL = 3 };
const char* ToString(ShopPage page);

class ShopManager : public engine::Behaviour {
  public:
    static constexpr int kCoinsForVideo = 300;
    static constexpr int kNoTrigger = 2147483647;
    static constexpr const char* kPendingUnlockKey = "lotteryCarID";

    // Logs "[Zelmo] ShopManager not found!" and gives null when there is none.
    static ShopManager* Instance();

    std::vector<int> carsPrices;
    engine::Transform* sliderTrans = nullptr;
    std::vector<engine::Ref<engine::GameObject>> sliderItemsInOrderID;
    std::vector<engine::Vector3> sliderTransPoss;
    std::vector<int> pageMinID;
    std::vector<int> pageMaxID;
    std::vector<engine::Ref<engine::Image>> sliderImages;
    std::vector<engine::Ref<engine::Image>> sliderImageeSelections;
    std::vector<std::shared_ptr<const engine::Sprite>> shopItemSprites;
    std::vector<engine::Ref<engine::Text>> shopButtonTexts;
    engine::Color enabledFieldColor = engine::Color::white();
    engine::Color disabledFieldColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color lotteryBlinkFieldColor{1, 0.85f, 0.3f, 1};
    engine::Color lotteryBlinkItemColor = engine::Color::white();
    engine::Ref<engine::Button> buyRandomButton;
    engine::Ref<ScaleAnim> buyRandomButtonScaleAnim;
    engine::Ref<engine::GameObject> buyRandomButtonShine;
    engine::Ref<engine::GameObject> videoForCoinsButtonShine;
    std::vector<engine::Ref<GuiSwitch>> shopSwitches;
    ShopPage currentShopPage = ShopPage::COMMON;
    std::vector<engine::Ref<engine::GameObject>> pageIndicators;
    std::vector<int> pageMultiplier;
    std::vector<int> pageUnlockRandomPrice;
    engine::Ref<engine::Text> pageLabelTxt;
    engine::Ref<engine::Text> pageMultiplierTxt;
    engine::Ref<engine::Text> pageUnlockRandomButtonTxt;
    engine::Ref<engine::Text> pageUnlockRandomShadowButtonTxt;
    engine::Ref<engine::Text> pageUnlockRandomButtonLabelTxt;
    engine::Ref<engine::Image> pageUnlockRandomCoinImage;
    int currentMultiplier = 0;
    int currentUnlockRandomPrice = 0;
    engine::Ref<engine::GameObject> unlockRandomButtonObject;
    engine::AnimationCurve lotteryTimes = engine::AnimationCurve::Constant(0.1f);
    int shopItemsCount = 0;
    bool initialized = false;
    std::vector<float> pageFactors;
    BoardManager::Board boardToBack = BoardManager::Board::mainMenu;
    bool blockShopButtons = false;
    float currentLerpFactor = 0;
    // Touch x at touch-down and at the last frame, in canvas units (screen pixels over the canvas scale), so
    // that a drag follows the finger at any window size.
    float mousePosStartX = 0;
    float mousePosLastX = 0;
    float sliderMoveFactor = 0.1f;
    float snapSpeed = 8;
    bool snapToPage = false;
    float currentLerpFactorSnapPos = 0;
    std::vector<bool> unlockedCarIDsMask;
    // The coins-for-video button: it takes clicks only while a video is ready to be shown.
    engine::Ref<engine::Button> videoForCoinsButton;
    // A drag longer than this (canvas units) is a slide, not a tap: the item under it is not switched.
    float tapSlop = 24;

    void Start() override;
    void Update() override;

    void Show();
    void Hide();
    void ButtonSliderBack();
    void Button_ItemOnSlider(int itemID);
    void ButtonBuyRandom();
    void ButtonWatchAd();
    void AddCoinsForVideo();
    void VideoAdFailedOrCancel();
    bool IsUnlocked(int carID) const;
    // Unlocks a car and switches it on: a save point (a caller that earns more at the same moment opens an
    // engine::SaveScope around it all).
    void Unlock(int carID);
    void UpdateUnlockedItems();
    int GetUnlockedRandomCarID(bool onlyEnabled);
    int GetCoinValueTriggerToOpenShop();
    std::shared_ptr<const engine::Sprite> GetItemSprite(int itemID) const;
    // No item is ever announced as newly unlocked by a level: always -1.
    int UnlockedNewItem() const { return -1; }
    std::vector<int> GetLockedRandomCarIDTab(int length);
    int GetLockedRandomCarIDOnCurrentPage();
    int GetLockedCarsOnCurrentPage() const;
    int GetPageIndex(float factor) const;
    void UpdatePageMarker();
    void MarkImageOnSliderAsUnlocked(int itemID);
    void MarkImageOnSliderAsLocked(int itemID);

    bool IsSwitchedOn(int carID) const;
    bool lotteryRunning() const { return lotteryRunning_; }
    bool affordable() const { return affordable_; }
    bool maskCreated() const { return maskCreated_; }
    // The car a paid draw lights, in order, as the lottery showed it (for the trace and tests).
    const std::vector<int>& lastLotteryValues() const { return values_; }

  private:
    void Init();
    void ApplyStoredSwitch(int carID);
    void CompletePendingUnlock();
    void StoreSwitch(int carID, bool on);
    bool AnySwitchOn() const;
    void SetField(int carID, engine::Color field, engine::Color picture);
    float PointerCanvasX() const;
    engine::Routine LotteryRandomCor();
    engine::Routine CheckIfAnyCarIsEnabledCor(int itemID);
    void CheckIfAnyCarIsEnabled(int itemID);

    std::vector<int> values_;
    engine::Color coinColor_ = engine::Color::white();
    bool lotteryRunning_ = false;
    bool affordable_ = false;
    bool maskCreated_ = false;
    bool dragged_ = false;
    int pendingSwitchCheck_ = -1;
};

}  // namespace Brivo
