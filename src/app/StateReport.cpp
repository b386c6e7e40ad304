/*
 * Takes a snapshot of the running game as one TraceFields tree. Build looks up the managers by
 * name and adds a fallback value where a lookup gives null, so the top-level keys stay the same
 * from one snapshot to the next. The exceptions are continuePopup and resultScreen, which appear
 * while their board is current and their controller exists. The helpers either return nested
 * objects or append to the fields passed in, and nothing is kept between calls.
 */
#include "app/StateReport.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <string>

#include "cars/Car.h"
#include "cars/CarsCannon.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/GuiRectAnim.h"
#include "flow/LevelManager.h"
#include "level/ScenePrefabsManager.h"
#include "level/Szlaban.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "presentation/FallingBallCamera.h"
#include "presentation/FallingBallColorManager.h"
#include "scoring/Coin.h"
#include "scoring/CoinsController.h"
#include "scoring/CurrencyManager.h"
#include "scoring/PointsManager.h"
#include "screens/ContinueGameController.h"
#include "screens/DailyBonusManager.h"
#include "screens/ResultScreenAnim.h"
#include "screens/ResultScreenController.h"
#include "screens/ShopManager.h"

namespace app {

namespace {

// Per chunk: placed coins not yet picked up, how many of them are shown, how many are worth 10.
std::vector<TraceFields> CoinsByChunk(const Brivo::CoinsController* coins) {
    std::vector<TraceFields> chunks;
    if (!coins)
        return chunks;
    // The list must reach the highest chunk with a used coin and also cover platforms without
    // coins. With used coins in chunks 0 and 3 the count is 3 + 1 = 4; if the layout has 6
    // platforms it rises to 6, and chunks 1, 2, 4 and 5 report placed 0.
    int chunkCount = 0;
    for (const Brivo::Coin* coin : coins->coinsBufor)
        if (coin->used)
            chunkCount = std::max(chunkCount, coin->chunkID + 1);
    if (const ScenePrefabsManager* layout =
            engine::Singleton<ScenePrefabsManager>::Get("ScenePrefabsManager", false))
        chunkCount = std::max(chunkCount, static_cast<int>(layout->levelPlatforms.size()));
    // The whole buffer is scanned once per chunk, so coins need not be grouped by chunkID.
    for (int chunk = 0; chunk < chunkCount; ++chunk) {
        int placed = 0, shown = 0, x10 = 0;
        for (const Brivo::Coin* coin : coins->coinsBufor) {
            if (!coin->used || coin->chunkID != chunk)
                continue;
            ++placed;
            // shown and x10 are counted separately, so a hidden coin worth 10 raises x10 but not
            // shown.
            shown += coin->gameObject()->activeSelf() ? 1 : 0;
            x10 += coin->x10 ? 1 : 0;
        }
        TraceFields entry;
        entry.Add("chunk", chunk).Add("placed", placed).Add("shown", shown).Add("x10", x10);
        chunks.push_back(std::move(entry));
    }
    return chunks;
}

// The car cannon's switches and counters, the current platform's barrier light, and every pool car.
void AddCannonFields(TraceFields& f) {
    const Brivo::CarsCannon* cannon = engine::Singleton<Brivo::CarsCannon>::Get("CarsCannon", false);
    // The barrier is reached through the cannon, so without a cannon both are null. A false
    // barrierGreen therefore means not green, no barrier or no cannon.
    const Brivo::Szlaban* barrier = cannon ? cannon->CurrentSzlaban() : nullptr;
    f.Add("allowInput", cannon && cannon->allowInput);
    f.Add("barrierGreen", barrier && barrier->IsGreen());
    f.Add("parkedCars", cannon ? cannon->parkedCars : 0);
    f.Add("crashedCars", cannon ? cannon->crashedCars : 0);
    std::vector<TraceFields> cars;
    if (cannon) {
        // Unused cars are listed too, in buffer order, so an index in the array matches the index
        // in carsBufor; the used field tells them apart.
        for (const Brivo::Car* car : cannon->carsBufor) {
            const engine::Vector3 p = car->transform()->position();
            TraceFields c;
            c.Add("state", Brivo::Car::ToString(car->state));
            c.Add("used", car->used);
            c.Add("waitForExit", car->waitForExit);
            c.Add("enabled", car->enabled());
            c.AddNumbers("position", {p.x, p.y, p.z});
            cars.push_back(std::move(c));
        }
    }
    // Added outside the check, so that without a cannon the key is still there, with an empty
    // array.
    f.AddArray("cars", std::move(cars));
}

// A missing reference counts as not shown, so callers can pass scene references without checking
// them.
bool Shown(const engine::Ref<Brivo::GuiRectAnim>& anim) {
    const Brivo::GuiRectAnim* a = anim.get();
    return a && a->show;
}

// What the continue popup shows: the percent, the countdown ring's fill, which of its parts are shown and
// the lit platform markers.
TraceFields ContinuePopupFields(const Brivo::ContinueGameController& popup) {
    TraceFields f;
    f.Add("percent", popup.percent());
    const engine::Image* ring = popup.gameoverPopupTimer.get();
    f.Add("countdownFill", ring ? ring->fillAmount : 0.0f);
    f.Add("continueShown", Shown(popup.continueButton));
    f.Add("noThanksShown", Shown(popup.noThanxButton));
    f.Add("statsShown", Shown(popup.statsPanel));
    // TraceFields has no array of booleans, so the JSON text is built by hand. The size is above 1
    // once a value follows the bracket, which puts a comma before the second and later values:
    // lit, unlit and missing markers give [true,false,false], and no markers give [].
    std::string markers = "[";
    for (const auto& marker : popup.chunks)
        markers +=
            std::string(markers.size() > 1 ? "," : "") + (marker && marker->enabled() ? "true" : "false");
    f.AddRaw("markers", markers + "]");
    return f;
}

// What the result screen shows: the points counted so far, the offer's value and which panels are shown.
TraceFields ResultScreenFields(const Brivo::ResultScreenController& result) {
    TraceFields f;
    const Brivo::PointsManager* points = Brivo::PointsManager::Instance();
    // The best score and next button animations are reached through this object, which may be
    // null, so both are read behind a check of anim.
    const Brivo::ResultScreenAnim* anim = result.resultScreenAnim.get();
    f.Add("points", points ? points->points : 0);
    f.Add("offerValue", result.doubleCoinsButtonValue);
    f.Add("doubleCoinsShown", Shown(result.showDoubleCoinsObject));
    f.Add("newItemShown", Shown(result.newItemObject));
    f.Add("bestScoreShown", anim && Shown(anim->bestScoreAnim));
    f.Add("nextShown", anim && Shown(anim->hideResultScreenButton));
    return f;
}

// The shop's page, slider factor, price and whether it can be paid, the unlocked cars and switched-on cars
// as strings of 0 and 1 by car ID, whether a draw runs; the daily bonus's count and last day.
void AddShopFields(TraceFields& f) {
    const Brivo::ShopManager* shop = engine::Singleton<Brivo::ShopManager>::Get("ShopManager", false);
    // The character at position id belongs to that car: with 4 items and cars 0 and 2 unlocked,
    // unlockedCars is 1010. Without a shop the loop does not run and both strings stay empty,
    // which differs from a shop with everything locked.
    std::string unlocked, switches;
    for (int id = 0; shop && id < shop->shopItemsCount; ++id) {
        unlocked += shop->IsUnlocked(id) ? '1' : '0';
        switches += shop->IsSwitchedOn(id) ? '1' : '0';
    }
    f.Add("shopPage", shop ? Brivo::ToString(shop->currentShopPage) : "none");
    f.Add("shopFactor", shop ? shop->currentLerpFactor : 0.0f);
    f.Add("shopPrice", shop ? shop->currentUnlockRandomPrice : 0);
    f.Add("shopAffordable", shop && shop->affordable());
    f.Add("unlockedCars", unlocked);
    f.Add("switchedOnCars", switches);
    f.Add("lotteryRunning", shop && shop->lotteryRunning());
    // The daily bonus is read through static functions, so its fields do not depend on the shop
    // being found.
    f.Add("dailyBonusIndex", Brivo::DailyBonusManager::dailyBonusRewardIndex());
    // With no recorded day the text is empty, so the key stays present.
    const std::optional<engine::LocalDate> day = Brivo::DailyBonusManager::lastBonusDay();
    f.Add("dailyBonusLastDate", day ? day->ToString() : std::string());
}

}  // namespace

TraceFields StateReport::Build() const {
    using namespace Brivo;
    TraceFields f;
    BoardManager* boards = engine::Singleton<BoardManager>::Get("BoardManager", false);
    GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false);
    f.Add("board", boards ? BoardManager::ToString(boards->CurrentBoard()) : "none");
    f.Add("level", LevelManager::currentLevelID());
    f.Add("chunk", LevelManager::currentLevelChunkID);
    f.Add("gameIsRunning", game && game->gameIsRunning);
    f.Add("gameOver", game && game->gameOver);
    f.Add("gameWin", game && game->gameWin);
    f.Add("transition", game && game->transitionToAnotherPlatform);
    f.Add("allowTapToDrive", game && game->allowTapToDrive);
    f.Add("timeScale", engine::Time::timeScale());
    auto* camera = engine::Singleton<FallingBallCamera>::Get("FallingBallCamera", false);
    f.Add("cameraState", camera ? FallingBallCamera::ToString(camera->state) : "none");
    auto* colors = engine::Singleton<FallingBallColorManager>::Get("FallingBallColorManager", false);
    // -1 marks a missing manager, since 0 would read as an index.
    f.Add("colorSet", colors ? colors->CurrentColorSetIndex() : -1);
    f.AddArray("coins", CoinsByChunk(engine::Singleton<CoinsController>::Get("CoinsController", false)));
    CurrencyManager* currency = CurrencyManager::Instance();
    f.Add("coinsValue", currency ? static_cast<int>(currency->coinsValue) : 0);
    f.Add("currentCoins", currency ? static_cast<int>(currency->currentCoins) : 0);
    f.Add("currentMisses", currency ? static_cast<int>(currency->currentMisses) : 0);
    PointsManager* points = PointsManager::Instance();
    f.Add("points", points ? points->points : 0);
    AddCannonFields(f);
    // The board test keeps out the values of a popup that is loaded but not the current board.
    if (boards && boards->CurrentBoardIs(BoardManager::Board::continueGamePopup))
        if (const auto* popup =
                engine::Singleton<ContinueGameController>::Get("ContinueGameController", false))
            f.Add("continuePopup", ContinuePopupFields(*popup));
    if (boards && boards->CurrentBoardIs(BoardManager::Board::resultScreen))
        if (const auto* result =
                engine::Singleton<ResultScreenController>::Get("ResultScreenController", false))
            f.Add("resultScreen", ResultScreenFields(*result));
    AddShopFields(f);
    return f;
}

}  // namespace app
