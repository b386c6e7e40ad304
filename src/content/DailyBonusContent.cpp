/*
 * Reads the row of daily rewards, checks it, and builds the board that shows it together with the
 * manager that runs it. The same table feeds both, so index i means the same reward in the
 * manager's value lists and in its lists of tiles, ticks, highlights and coin labels. Siblings
 * draw in the order they are created, which is why highlights, tiles, ticks and the helper image
 * are made in that sequence. The BoardManager object has to exist under the managers before the
 * build, because the finished board is entered in its list at the end.
 */
#include "content/DailyBonusContent.h"

#include <algorithm>
#include <string>

#include "content/UiBuilder.h"
#include "flow/BoardAnim.h"
#include "flow/BoardManager.h"
#include "flow/GuiImageAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Tuning.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/RotateLocal.h"
#include "screens/DailyBonusManager.h"

namespace content {

using namespace engine;

namespace {

using Board = Brivo::BoardManager::Board;
using Direction = Brivo::GuiRectAnim::AnimDirection;

constexpr Color kPanel = Color::Hex(0xFFF8EE);
constexpr Color kInk = Color::Hex(0x3D3A4B);
constexpr Color kSoftInk = Color::Hex(0x7A7590);
constexpr Color kAccent = Color::Hex(0xF06292);
constexpr Color kTile = Color::white();
constexpr Color kClaimedTile = Color::Hex(0xE6E1EC);
constexpr Color kGold = Color::Hex(0xFFC93C);
constexpr Color kDimmer{0.13f, 0.12f, 0.2f, 0.55f};
constexpr Vector2 kTileSize{200, 270};
// 28 units more than the tile both ways, which leaves a gold rim of 14 units showing on each side
// of the tile drawn over it.
constexpr Vector2 kHighlightSize{228, 298};

// A week of rising coins, with the two special cars on the third and the last day.
const DailyBonusTable& BuiltInTable() {
    // The two lists run in parallel: index 2, for example, pays 150 coins and unlocks car 22,
    // while a 0 in the second list means coins alone.
    static const DailyBonusTable table{{100, 150, 150, 250, 300, 400, 500}, {0, 0, 22, 0, 0, 0, 23}};
    return table;
}

// The lengths are compared before the loop because it indexes both lists with one counter. Any
// length above zero passes, so the row need not be seven long. Car ids must lie below carCount,
// since they later index the car pictures.
bool Usable(const DailyBonusTable& t, int carCount) {
    if (t.rewardCoins.empty() || t.rewardCoins.size() != t.rewardCar.size())
        return false;
    for (std::size_t i = 0; i < t.rewardCoins.size(); ++i)
        if (t.rewardCoins[i] < 0 || t.rewardCar[i] < 0 || t.rewardCar[i] >= carCount)
            return false;
    return true;
}

// Centres each row on the panel with a step of 226, which leaves 26 units between tiles 200 wide.
// With seven rewards, tile 0 is in a row of four and gets x = (0 - 1.5) * 226 = -339 at y 230;
// tile 4 is column 0 of a row of three and gets x = (0 - 1) * 226 = -226 at y -80.
Vector2 TilePosition(int i, int count) {
    // Four in the upper row, the rest below.
    const int row = i < 4 ? 0 : 1;
    const int inRow = row == 0 ? std::min(count, 4) : count - 4;
    const int column = row == 0 ? i : i - 4;
    return {(static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * 226.0f,
            row == 0 ? 230.0f : -80.0f};
}

}  // namespace

DailyBonusTable LoadDailyBonusTable(int carCount) {
    // The lists are read under separate keys, so a change to just one of them can leave the
    // lengths unequal; the check below then rejects the pair as a whole and never mixes it with
    // built-in values.
    DailyBonusTable t{Tuning::GetInts("dailyBonus.rewardCoins", BuiltInTable().rewardCoins),
                      Tuning::GetInts("dailyBonus.rewardCar", BuiltInTable().rewardCar)};
    if (Usable(t, carCount))
        return t;
    Log::Error(
        "daily bonus table: 'rewardCoins' and 'rewardCar' must be lists of equal length, coins >= 0 and "
        "cars from 0 to " +
        std::to_string(carCount - 1) + "; the built-in row is used");
    return BuiltInTable();
}

void BuildDailyBonus(Transform* canvas, Transform* managers,
                     const std::vector<std::shared_ptr<const Sprite>>& carPictures) {
    // The sprites are static, so a second build of the board reuses them instead of making them
    // again.
    static const auto panelSprite = Sprite::RoundedRectangle("panel", 0.12f);
    static const auto tileSprite = Sprite::RoundedRectangle("tile", 0.14f);
    static const auto pill = Sprite::RoundedRectangle("pill", 0.5f);
    static const auto coin = Sprite::Icon("coin");
    static const auto star = Sprite::Icon("star");
    // The number of pictures serves as the number of cars, so a car id accepted from the tuning
    // data is also a valid index into carPictures below.
    const DailyBonusTable table = LoadDailyBonusTable(static_cast<int>(carPictures.size()));

    GameObject* root = Element("Board_dailyBonus", canvas, {0, 0}, {1080, 1920});
    PlaceAfterSibling(root, "Board_waitForPM");
    auto* board = root->AddComponent<Brivo::BoardAnim>();
    // Far larger than the 1080 by 1920 board, so the dimming still reaches the edges when the
    // visible area is wider or taller than that.
    GameObject* dimmer = Element("Dimmer", root->transform(), {0, 0}, {2400, 4000});
    AddImage(dimmer, kDimmer);
    auto* fade = dimmer->AddComponent<Brivo::GuiImageAnim>();
    fade->hideImmediatelyAtAwake = true;
    board->guiImageAnims.emplace_back(fade);

    auto* bonus = GameObject::Create("DailyBonusManager", managers)->AddComponent<Brivo::DailyBonusManager>();
    bonus->rewardCoinsValue = table.rewardCoins;
    bonus->rewardUnlockCarIDValue = table.rewardCar;

    GameObject* panel = Element("Panel", root->transform(), {0, 40}, {980, 1240});
    AddImage(panel, kPanel, panelSprite);
    board->guiRectAnims.emplace_back(AddSlide(panel, Direction::up));
    GameObject* header = Element("Header", panel->transform(), {0, 550}, {920, 110});
    AddImage(header, kAccent, pill);
    Label("Title", header->transform(), {0, 0}, {880, 90}, "DAILY BONUS", 64, Color::white(), true)->shadow =
        true;
    Label("Caption", panel->transform(), {0, 440}, {880, 60}, "A new reward every day", 42, kSoftInk);

    const int count = static_cast<int>(table.rewardCoins.size());
    // Sized up front and filled by index, because a reward without coins gets no label; its slot
    // keeps the default value and later labels still match their rewards.
    bonus->rewardTexts.resize(static_cast<std::size_t>(count));
    // The highlights first, so that every tile draws over the rays of its neighbours' highlight.
    for (int i = 0; i < count; ++i) {
        GameObject* selection = Element("Selection" + std::to_string(i), panel->transform(),
                                        TilePosition(i, count), kHighlightSize);
        AddImage(selection, kGold, tileSprite);
        // Rays turning slowly behind the next reward.
        GameObject* rays = Element("Rays", selection->transform(), {0, 0}, {420, 420});
        // The rays are 420 across and reach past their own tile, so they must not catch touches
        // meant for what lies around them.
        AddImage(rays, Color(1, 0.86f, 0.4f, 0.55f), star)->raycastTarget = false;
        rays->AddComponent<Brivo::RotateLocal>()->rotateSpeed = {0, 0, 40};
        bonus->selections.emplace_back(selection);
    }
    // Each reward gets two faces at the same place and size: the tile, and after it the tick,
    // which covers the tile completely while it is visible.
    for (int i = 0; i < count; ++i) {
        const Vector2 at = TilePosition(i, count);
        const std::string day = "DAY " + std::to_string(i + 1);
        GameObject* tile = Element("Reward" + std::to_string(i), panel->transform(), at, kTileSize);
        AddImage(tile, kTile, tileSprite);
        Label("Day", tile->transform(), {0, 105}, {190, 50}, day, 38, kInk, true);
        const int car = table.rewardCar[static_cast<std::size_t>(i)];
        const int coins = table.rewardCoins[static_cast<std::size_t>(i)];
        // The car picture takes the place of the coin icon, but the amount is still printed when
        // there is one: the built-in third day shows car 22 and "150".
        if (car > 0) {
            GameObject* picture = Element("Car", tile->transform(), {0, 10}, {180, 150});
            Image* image = AddImage(picture, Color::white(), carPictures[static_cast<std::size_t>(car)]);
            image->preserveAspect = true;
            image->raycastTarget = false;
        } else {
            GameObject* icon = Element("CoinIcon", tile->transform(), {0, 10}, {110, 110});
            AddImage(icon, kGold, coin)->raycastTarget = false;
        }
        if (coins > 0) {
            bonus->rewardTexts[static_cast<std::size_t>(i)] =
                Label("Coins", tile->transform(), {0, -90}, {190, 56}, std::to_string(coins), 46, kInk, true);
        }
        bonus->rewards.emplace_back(tile);

        GameObject* tick = Element("Tick" + std::to_string(i), panel->transform(), at, kTileSize);
        AddImage(tick, kClaimedTile, tileSprite);
        Label("Day", tick->transform(), {0, 105}, {190, 50}, day, 38, kSoftInk, true);
        Label("Check", tick->transform(), {0, -10}, {190, 150}, "\u2713", 140, Color::Hex(0x66BB6A), true);
        bonus->checkTicks.emplace_back(tick);
    }
    // Created after the tiles and ticks so that it draws over them, and closed to touches so that
    // it cannot block them.
    GameObject* helper = Element("GetAnimHelper", panel->transform(), {0, 0}, kHighlightSize);
    Image* helperImage = AddImage(helper, Color::white(), tileSprite);
    helperImage->raycastTarget = false;
    bonus->getAnimHelperImage = helperImage;

    // A child of the root, not of the panel, so that it slides separately: the panel is given the
    // up direction, the button the down direction.
    Button* claim = AddButton("ButtonGet", root->transform(), {0, -420}, {480, 160}, Color::Hex(0x66BB6A));
    Label("Label", claim->transform(), {0, 0}, {440, 100}, "CLAIM", 72, Color::white(), true)->shadow = true;
    claim->onClick.Add(bonus, &Brivo::DailyBonusManager::ButtonGet);
    board->controllsAnims.emplace_back(AddSlide(claim->gameObject(), Direction::down));

    // Without a BoardManager the board is still built but stays unlisted, and the error is logged.
    if (auto* boards = managers->Find("BoardManager")
                           ? managers->Find("BoardManager")->gameObject()->GetComponent<Brivo::BoardManager>()
                           : nullptr) {
        // The slot is addressed by enum value, so the list needs its full length first. If it
        // already has that length, the resize leaves the other boards' entries in place.
        boards->boards.resize(Brivo::BoardManager::kBoardCount);
        boards->boards[static_cast<std::size_t>(Board::dailyBonus)] = board;
    } else {
        Log::Error("[Zelmo] daily bonus content: no BoardManager");
    }
}

}  // namespace content
