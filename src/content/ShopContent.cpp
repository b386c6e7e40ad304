/*
 * Builds the shop board, the table of pages and prices behind it and the pictures of the cars.
 * BuildShop loads the table, lays out the header, page slider and bottom buttons while storing
 * them in ShopManager, and then hands over the table and pictures. The car id ties it together:
 * page ranges, prices, slider items and pictures are all indexed by it. The main menu's button,
 * the GameManager and the BoardManager are found by name, so they must exist beforehand to be
 * connected.
 */
#include "content/ShopContent.h"

#include <algorithm>
#include <string>

#include "content/CarContent.h"
#include "content/ScoringContent.h"
#include "content/UiBuilder.h"
#include "flow/BoardAnim.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/GuiImageAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Tuning.h"
#include "platform/render/MeshSet.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "presentation/ButtonShine.h"
#include "presentation/GuiSwitch.h"
#include "presentation/ScaleAnim.h"
#include "screens/ShopManager.h"

namespace content {

using namespace engine;

namespace {

using Board = Brivo::BoardManager::Board;
using Direction = Brivo::GuiRectAnim::AnimDirection;

// Also the length that each per-page list must have; CoversEveryCar and FourOr turn down lists of
// any other length.
constexpr int kPages = 4;
constexpr float kPageWidth = 1080;
constexpr int kColumns = 3;
constexpr Vector2 kItemSize{300, 260};
// The distance between item centres, not the gap. Items of 300 by 260 are left with 30 between
// columns and 10 between rows, and three columns take 2 * 330 + 300 = 960 of the page's 1080.
constexpr Vector2 kItemSpacing{330, 270};
constexpr Vector2 kPictureSize{250, 210};

constexpr Color kPanel = Color::Hex(0xFFF8EE);
constexpr Color kInk = Color::Hex(0x3D3A4B);
constexpr Color kSoftInk = Color::Hex(0x7A7590);
constexpr Color kAccent = Color::Hex(0xBA68C8);
constexpr Color kBackdrop = Color::Hex(0xF3E9F7);
constexpr Color kUnlockButton = Color::Hex(0x66BB6A);
constexpr Color kVideoButton = Color::Hex(0x4FC3F7);
constexpr Color kGold = Color::Hex(0xFFC93C);

// The built-in table: twelve common cars (the first free), eight rare, two legendary, and the two special
// cars that only the daily bonus gives.
const ShopTable& BuiltInTable() {
    // Each maximum is one past the page's last id, so 0 and 12 mean cars 0 to 11. After the two id
    // lists come the unlock prices and the multipliers by page. The empty list is carsPrices,
    // which LoadShopTable works out. The last list holds pairs of curve time and value: 0 gives
    // 0.05, 0.55 gives 0.09, 0.8 gives 0.16 and 1 gives 0.38.
    static const ShopTable table{{0, 12, 20, 22},
                                 {12, 20, 22, 24},
                                 {1000, 2500, 5000, 0},
                                 {1, 2, 3, 3},
                                 {},
                                 {0, 0.05f, 0.55f, 0.09f, 0.8f, 0.16f, 1, 0.38f}};
    return table;
}

// Accepts only ranges that join without gap or overlap: the first starts at 0, each later one
// starts where the one before ended, and the last ends at carCount. A page may be empty, except
// the first, which must hold car 0. For the built-in pages next runs through 0, 12, 20, 22 and 24,
// so they pass only for 24 cars.
bool CoversEveryCar(const ShopTable& t, int carCount) {
    if (t.pageMinID.size() != kPages || t.pageMaxID.size() != kPages)
        return false;
    int next = 0;
    for (int p = 0; p < kPages; ++p) {
        const int lo = t.pageMinID[static_cast<std::size_t>(p)],
                  hi = t.pageMaxID[static_cast<std::size_t>(p)];
        if (lo != next || hi < lo)
            return false;
        next = hi;
    }
    return next == carCount && t.pageMaxID[0] > 0;
}

// A list of the wrong length is replaced as a whole and not padded, because later code indexes it
// by page number. The key is used only in the log message.
std::vector<int> FourOr(std::vector<int> values, const std::vector<int>& builtIn, const char* key) {
    if (values.size() == kPages)
        return values;
    Log::Error(std::string("shop table: '") + key +
               "' needs one value per page; the built-in values are used");
    return builtIn;
}

}  // namespace

// Reads each list from the tuning values with the built-in one as its default, then checks it. The
// two page lists are accepted or replaced together, since a minimum list from one source and a
// maximum list from another could leave gaps. Prices and multipliers are each checked alone, so
// one bad list does not discard the others.
ShopTable LoadShopTable(int carCount) {
    const ShopTable& builtIn = BuiltInTable();
    ShopTable t;
    t.pageMinID = Tuning::GetInts("shop.pageMinID", builtIn.pageMinID);
    t.pageMaxID = Tuning::GetInts("shop.pageMaxID", builtIn.pageMaxID);
    if (!CoversEveryCar(t, carCount)) {
        Log::Error("shop table: the pages must cover cars 0 to " + std::to_string(carCount - 1) +
                   " in order; the built-in pages are used");
        t.pageMinID = builtIn.pageMinID;
        t.pageMaxID = builtIn.pageMaxID;
        // The built-in pages end at 24, so the last one is fitted to the real number of cars: 30
        // cars make it 22 to 30, and 23 make it 22 to 23. The max keeps its end from falling below
        // its start.
        t.pageMaxID.back() = std::max(carCount, t.pageMinID.back());
    }
    t.pageUnlockRandomPrice =
        FourOr(Tuning::GetInts("shop.pageUnlockRandomPrice", builtIn.pageUnlockRandomPrice),
               builtIn.pageUnlockRandomPrice, "pageUnlockRandomPrice");
    t.pageMultiplier = FourOr(Tuning::GetInts("shop.pageMultiplier", builtIn.pageMultiplier),
                              builtIn.pageMultiplier, "pageMultiplier");
    t.lotteryTimes = Tuning::GetFloats("shop.lotteryTimes", builtIn.lotteryTimes);
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    t.carsPrices.assign(static_cast<std::size_t>(std::max(carCount, 0)), 0);
    // Each car takes the price of its page, except car 0, which is free. With the built-in table
    // cars 1 to 11 get 1000, 12 to 19 get 2500, 20 and 21 get 5000, and 22 and 23 get 0. The
    // second test on id keeps the write inside carsPrices.
    for (int p = 0; p < kPages; ++p)
        for (int id = t.pageMinID[static_cast<std::size_t>(p)];
             id < t.pageMaxID[static_cast<std::size_t>(p)] && id < carCount; ++id)
            t.carsPrices[static_cast<std::size_t>(id)] =
                id == 0 ? 0 : t.pageUnlockRandomPrice[static_cast<std::size_t>(p)];
    return t;
}

// Returns one picture for each skin in id order, so the index is the car id. A body that is not
// found is logged and gets a picture of an empty mesh set, which keeps later pictures from moving
// down an index. A null template takes the same path for every skin.
std::vector<std::shared_ptr<const Sprite>> CarSkinPictures(GameObject* carTemplate) {
    std::vector<std::shared_ptr<const Sprite>> pictures;
    const Transform* bodies = carTemplate ? carTemplate->transform()->Find("CarParent/Body") : nullptr;
    // Seen from the front left, a little from above.
    const PictureView view{-145, 22, 0.02f};
    for (std::size_t id = 0; id < CarSkinCount(); ++id) {
        const std::string name = "Body" + std::to_string(id);
        const Transform* body = bodies ? bodies->Find(name) : nullptr;
        if (!body)
            Log::Error("[Zelmo] shop content: the car template has no " + name);
        pictures.push_back(Sprite::Picture(
            "CarSkin" + std::to_string(id),
            body ? MeshSet::FromObject(*body->gameObject()) : std::make_shared<MeshSet>(), view));
    }
    return pictures;
}

namespace {

struct Sprites {
    std::shared_ptr<const Sprite> panel = Sprite::RoundedRectangle("panel", 0.12f);
    std::shared_ptr<const Sprite> field = Sprite::RoundedRectangle("field", 0.16f);
    std::shared_ptr<const Sprite> pill = Sprite::RoundedRectangle("pill", 0.5f);
    std::shared_ptr<const Sprite> circle = Sprite::Circle("circle");
    std::shared_ptr<const Sprite> coin = Sprite::Icon("coin");
};

// One car on the slider: its field ("Bg"), its picture ("Item") and its switch.
GameObject* BuildItem(int id, Transform* page, Vector2 position, const Sprites& s) {
    // The button's own image is clear and only gives it an area to press. The visible field is a
    // separate child, so it can be recoloured apart from the button.
    Button* button = AddButton("Button_ItemOnSlider:" + std::to_string(id), page, position, kItemSize,
                               Color::clear(), s.field);
    GameObject* item = button->gameObject();
    GameObject* field = Element("Bg", item->transform(), {0, 0}, kItemSize);
    AddImage(field, Color::white(), s.field);
    GameObject* picture = Element("Item", item->transform(), {0, 24}, kPictureSize);
    // Made without a sprite; BuildShop hands the car pictures to ShopManager separately, by car
    // id.
    Image* image = AddImage(picture, Color::black());
    image->raycastTarget = false;
    image->preserveAspect = true;

    GameObject* switchObject = Element("Switch", item->transform(), {0, -96}, {112, 48});
    AddImage(switchObject, Color::white(), s.pill);
    // The handle starts at the same place as disablePos, so the switch looks off until it is set.
    // At either end it reaches 30 + 20 = 50 from the middle, 6 short of the track's edge.
    GameObject* handle = Element("Handle", switchObject->transform(), {-30, 0}, {40, 40});
    AddImage(handle, Color::white(), s.circle);
    auto* sw = switchObject->AddComponent<Brivo::GuiSwitch>();
    sw->disablePos = {-30, 0};
    sw->enablePos = {30, 0};
    sw->size0 = {40, 40};
    sw->size1 = {58, 36};
    sw->transScale0 = {1, 1, 1};
    sw->transScale1 = {1.06f, 1.06f, 1};
    // The handle stretches as it travels and settles round at both ends.
    sw->animScaleFactor = AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
    return item;
}

// A shine that sweeps across a button of `size`: a slanted band, clipped to the button, that rests just past
// its right edge between sweeps.
GameObject* AddShine(Transform* button, Vector2 size) {
    // The clipping holder is narrower than the button by 0.4 of its height, which keeps the band
    // off the rounded ends: 580 by 170 gives 580 - 68 = 512.
    GameObject* holder = Element("Shine", button, {0, 0}, {size.x - size.y * 0.4f, size.y});
    holder->AddComponent<RectMask>();
    // For a width of 580 the band rests at 290 + 40 = 330. Its tilt makes it reach about 57 to
    // each side, so its left end is near 273, still beyond the holder's edge at 256 and therefore
    // clipped away. A smaller margin would let a corner show at rest.
    const float travel = size.x * 0.5f + 40;
    // The extra height makes up for the tilt: 170 * 1.3 = 221, which at 20 degrees still stands
    // about 208 tall, so the band's ends stay outside the clip during a sweep.
    GameObject* band = Element("Band", holder->transform(), {travel, 0}, {40, size.y * 1.3f});
    band->transform()->SetLocalEulerAngles({0, 0, -20});
    AddImage(band, Color(1, 1, 1, 0.4f))->raycastTarget = false;
    auto* shine = holder->AddComponent<Brivo::ButtonShine>();
    shine->pos0 = {-travel, 0, 0};
    shine->pos1 = {travel, 0, 0};
    return holder;
}

}  // namespace

// The table is loaded first because the slider's layout depends on it, and ShopManager is created
// before the widgets because they are stored in it and bound to it as they are made. The canvas
// and managers are used without a test, so neither may be null.
std::vector<std::shared_ptr<const Sprite>> BuildShop(Transform* canvas, Transform* managers,
                                                     GameObject* carTemplate) {
    const Sprites s;
    const auto carCount = static_cast<int>(CarSkinCount());
    const ShopTable table = LoadShopTable(carCount);

    GameObject* root = Element("Board_shop", canvas, {0, 0}, {1080, 1920});
    PlaceAfterSibling(root, "Board_continueGamePopup");
    auto* board = root->AddComponent<Brivo::BoardAnim>();
    // Far larger than the 1080 by 1920 board, so that a window of other proportions is still
    // covered to its edges.
    GameObject* backdrop = Element("Backdrop", root->transform(), {0, 0}, {2400, 4000});
    AddImage(backdrop, kBackdrop);
    // Hidden from the start, like every board's dimmer, so the launch shows no flash of it.
    auto* fade = backdrop->AddComponent<Brivo::GuiImageAnim>();
    fade->hideImmediatelyAtAwake = true;
    // The board reaches its moving parts through its lists: images here, panels in guiRectAnims
    // and buttons in controllsAnims. A new part has to join one of them to come and go with the
    // board.
    board->guiImageAnims.emplace_back(fade);

    GameObject* shopObject = GameObject::Create("ShopManager", managers);
    auto* shop = shopObject->AddComponent<Brivo::ShopManager>();

    // Top: the back button, the title and the balance.
    GameObject* header = Element("Header", root->transform(), {0, 840}, {1020, 150});
    AddImage(header, kAccent, s.pill);
    board->guiRectAnims.emplace_back(AddSlide(header, Direction::up));
    Label("Title", header->transform(), {0, 0}, {500, 100}, "SHOP", 80, Color::white(), true)->shadow = true;
    AddCoinDisplay(header->transform(), {360, 0});
    // Made on the root, although it lies over the left end of the header, so that it can slide
    // apart from it.
    Button* back = AddButton("ButtonSliderBack", root->transform(), {-400, 840}, {170, 110}, kPanel);
    Label("Label", back->transform(), {0, 0}, {160, 80}, "BACK", 42, kAccent, true);
    back->onClick.Add(shop, &Brivo::ShopManager::ButtonSliderBack);
    board->controllsAnims.emplace_back(AddSlide(back->gameObject(), Direction::left));

    // The page's name, multiplier and dots.
    GameObject* info = Element("PageInfo", root->transform(), {0, 640}, {900, 220});
    board->guiRectAnims.emplace_back(AddSlide(info, Direction::up));
    shop->pageLabelTxt = Label("PageLabel", info->transform(), {0, 50}, {800, 90}, "COMMON", 72, kInk, true);
    shop->pageMultiplierTxt =
        Label("PageMultiplier", info->transform(), {0, -20}, {800, 60}, "MULTIPLIER X1", 42, kSoftInk, true);
    for (int p = 0; p < kPages; ++p) {
        // Four dots 60 apart, centred, at x = -90, -30, 30 and 90. pageIndicators gets the larger
        // inner mark, which covers its dot when shown, so index p marks page p.
        const Vector2 at{-90.0f + 60.0f * static_cast<float>(p), -85};
        GameObject* dot = Element("PageDot" + std::to_string(p), info->transform(), at, {26, 26});
        AddImage(dot, Color::Hex(0xD7CCE0), s.circle);
        GameObject* current = Element("Current", dot->transform(), {0, 0}, {40, 40});
        AddImage(current, kAccent, s.circle);
        shop->pageIndicators.emplace_back(current);
    }

    // The slider: four pages side by side, the items of each in a grid of three columns.
    GameObject* holder = Element("SliderHolder", root->transform(), {0, -60}, {kPageWidth, 1120});
    board->guiRectAnims.emplace_back(AddSlide(holder, Direction::right));
    // Pages beside the one in view are clipped away, however wide the window.
    holder->AddComponent<RectMask>();
    // The holder carries the board's slide and the mask, while the slider inside it moves from
    // page to page. Putting both on one object would have the two movements set the same position,
    // and the clip would travel with the pages.
    GameObject* slider = Element("Slider", holder->transform(), {0, 0}, {kPageWidth, 1120});
    shop->sliderTrans = slider->transform();
    // Sized beforehand because the items are written by car id and not appended.
    shop->sliderItemsInOrderID.resize(static_cast<std::size_t>(carCount));
    for (int p = 0; p < kPages; ++p) {
        // Moving the slider left by the page's own offset brings that page into view: page 2 lies
        // at 2160, and the slider at -2160 puts it at 0.
        shop->sliderTransPoss.push_back({-kPageWidth * static_cast<float>(p), 0, 0});
        GameObject* page = Element("Page" + std::to_string(p), slider->transform(),
                                   {kPageWidth * static_cast<float>(p), 0}, {kPageWidth, 1120});
        const int first = table.pageMinID[static_cast<std::size_t>(p)];
        const int count = table.pageMaxID[static_cast<std::size_t>(p)] - first;
        // Rounds up, so a partly filled row counts: 8 cars give (8 + 2) / 3 = 3 rows, and an empty
        // page gives 0.
        const int rows = (count + kColumns - 1) / kColumns;
        for (int k = 0; k < count; ++k) {
            // inRow is the length of this row, which lets a short last row be centred. On a page
            // of 8 cars, k = 6 and 7 fall in row 2 with inRow = 2 and get x = -165 and 165, while
            // a full row gets -330, 0 and 330.
            const int row = k / kColumns, inRow = std::min(kColumns, count - row * kColumns);
            const float x =
                (static_cast<float>(k % kColumns) - static_cast<float>(inRow - 1) * 0.5f) * kItemSpacing.x;
            // Rows are centred too, with the first at the top. Twelve cars make four rows at y =
            // 405, 135, -135 and -405; the outer items end at 535, inside the page's half height
            // of 560.
            const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kItemSpacing.y;
            const int id = first + k;
            GameObject* item = BuildItem(id, page->transform(), {x, y}, s);
            // The id is captured by value, because the loop's variable is gone by the time of a
            // click. The shop is captured as a pointer, so ShopManager must still exist whenever
            // an item can be pressed.
            item->GetComponent<Button>()->onClick.Add(
                shop, std::function<void()>([shop, id] { shop->Button_ItemOnSlider(id); }));
            shop->sliderItemsInOrderID[static_cast<std::size_t>(id)] = item;
        }
    }
    // A drag across the whole row of pages moves the factor from 0 to 1, following the finger.
    shop->sliderMoveFactor = -1.0f / (kPageWidth * static_cast<float>(kPages - 1));

    // Bottom: the random unlock with its price, and the coins for a video.
    GameObject* buyPanel = Element("BuyPanel", root->transform(), {-170, -760}, {600, 190});
    board->controllsAnims.emplace_back(AddSlide(buyPanel, Direction::down));
    GameObject* unlockHolder = Element("UnlockRandom", buyPanel->transform(), {0, 0}, {600, 190});
    // ShopManager gets this holder and not the panel around it, so switching the holder off leaves
    // the panel and its slide as they are.
    shop->unlockRandomButtonObject = unlockHolder;
    Button* buy = AddButton("ButtonBuyRandom", unlockHolder->transform(), {0, 0}, {580, 170}, kUnlockButton);
    buy->onClick.Add(shop, &Brivo::ShopManager::ButtonBuyRandom);
    shop->buyRandomButton = buy;
    buy->gameObject()->AddComponent<Brivo::ScaleAnim>()->minScale = 0.92f;
    shop->buyRandomButtonShine = AddShine(buy->transform(), {580, 170});
    shop->pageUnlockRandomButtonLabelTxt =
        Label("Label", buy->transform(), {0, 40}, {540, 60}, "UNLOCK RANDOM", 44, Color::white(), true);
    GameObject* coin = Element("CoinIcon", buy->transform(), {-90, -30}, {60, 60});
    shop->pageUnlockRandomCoinImage = AddImage(coin, kGold, s.coin);
    shop->pageUnlockRandomCoinImage->raycastTarget = false;
    // The shadow is a second text 4 to the right and 4 below the price. Both go to ShopManager,
    // and a new price has to be written to both.
    shop->pageUnlockRandomShadowButtonTxt =
        Label("PriceShadow", buy->transform(), {34, -34}, {240, 70}, "0", 58, Color(0, 0, 0, 0.25f), true);
    shop->pageUnlockRandomButtonTxt =
        Label("Price", buy->transform(), {30, -30}, {240, 70}, "0", 58, Color::white(), true);

    // Shares the bottom row with the unlock panel, which spans x = -470 to 130. This button spans
    // 160 to 500, leaving 30 between them.
    Button* video = AddButton("ButtonWatchAd", root->transform(), {330, -760}, {340, 170}, kVideoButton);
    video->onClick.Add(shop, &Brivo::ShopManager::ButtonWatchAd);
    shop->videoForCoinsButton = video;
    board->controllsAnims.emplace_back(AddSlide(video->gameObject(), Direction::down));
    shop->videoForCoinsButtonShine = AddShine(video->transform(), {340, 170});
    Label("Label", video->transform(), {0, 40}, {320, 60}, "FREE", 44, Color::white(), true);
    GameObject* videoCoin = Element("CoinIcon", video->transform(), {-60, -30}, {56, 56});
    AddImage(videoCoin, kGold, s.coin)->raycastTarget = false;
    // Built from the constant in ShopManager, so the label changes along with it.
    Label("Amount", video->transform(), {30, -30}, {200, 64},
          "+" + std::to_string(Brivo::ShopManager::kCoinsForVideo), 54, Color::white(), true);

    // These ranges come from the same table that placed the items, so the manager's idea of a page
    // matches what is on it. Replacing them afterwards would not move the items.
    shop->pageMinID = table.pageMinID;
    shop->pageMaxID = table.pageMaxID;
    shop->pageUnlockRandomPrice = table.pageUnlockRandomPrice;
    shop->pageMultiplier = table.pageMultiplier;
    shop->carsPrices = table.carsPrices;
    shop->lotteryTimes = AnimationCurve::FromPairs(table.lotteryTimes);
    shop->shopItemSprites = CarSkinPictures(carTemplate);
    shop->enabledFieldColor = Color::white();
    shop->disabledFieldColor = Color::Hex(0xD9D3E0);
    shop->lotteryBlinkFieldColor = Color::Hex(0xFFD54F);
    shop->lotteryBlinkItemColor = Color::Hex(0xFFF3C4);

    // The main menu's shop button opens the shop and shows how many cars are unlocked.
    if (Transform* menuButton = canvas->Find("Board_mainMenu/ButtonShowShop")) {
        // Gives null when there is no GameManager under the managers. The button then gets no
        // click from here, but the counter below is still added.
        if (auto* game = managers->Find("GameManager")
                             ? managers->Find("GameManager")->gameObject()->GetComponent<Brivo::GameManager>()
                             : nullptr)
            menuButton->gameObject()->GetComponent<Button>()->onClick.Add(
                game, &Brivo::GameManager::ButtonShowShop);
        Transform* label = menuButton->Find("Label");
        // Moved up to make room for the counter under it. A button without a label is accepted.
        if (label)
            label->SetLocalPosition({0, 18, 0});
        // Begins at 1 because car 0 is free, and goes into shopButtonTexts so that ShopManager can
        // reach it.
        shop->shopButtonTexts.emplace_back(Label("ShopCounter", menuButton, {0, -38}, {200, 44},
                                                 "1/" + std::to_string(carCount), 34, Color::white(), true));
    } else {
        Log::Error("[Zelmo] shop content: the main menu has no shop button");
    }

    if (auto* boards = managers->Find("BoardManager")
                           ? managers->Find("BoardManager")->gameObject()->GetComponent<Brivo::BoardManager>()
                           : nullptr) {
        // Gives the list its full length before the shop's slot is written by index, however many
        // boards have been entered so far. Entries already within that length are kept.
        boards->boards.resize(Brivo::BoardManager::kBoardCount);
        boards->boards[static_cast<std::size_t>(Board::shop)] = board;
    }
    // The caller gets its own list, but the shared pointers in it lead to the same pictures the
    // shop uses, so they need not be made twice.
    return shop->shopItemSprites;
}

}  // namespace content
