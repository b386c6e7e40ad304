/*
 * Builds the widgets of a continue popup, a result screen and a rating prompt on boards that must
 * already be on the canvas. BuildScreens makes one set of sprites and passes it to three builders,
 * each of which finds its board, creates a controller under the managers and then fills in the
 * widgets. Texts, images and slides reach a controller through pointers stored in its fields,
 * while button clicks are bound to its methods. The GameManager must already be under the managers
 * too, or the result screen's shop button gets no click handler.
 */
#include "content/ScreensContent.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "content/UiBuilder.h"
#include "content/UiConfetti.h"
#include "flow/GameManager.h"
#include "flow/GuiRectAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/ContinueGameController.h"
#include "screens/RateMeController.h"
#include "screens/ResultPageParticleController.h"
#include "screens/ResultScreenAnim.h"
#include "screens/ResultScreenController.h"
#include "screens/TapToNextButton.h"

namespace content {

using namespace engine;

namespace {

using Brivo::GuiRectAnim;
using Direction = GuiRectAnim::AnimDirection;

constexpr Color kInk = Color::Hex(0x3D3A4B);
constexpr Color kSoftInk = Color::Hex(0x7A7590);
constexpr Color kRowTint = Color::Hex(0xF3EEF8);
constexpr Color kVideo = Color::Hex(0x66BB6A);
constexpr Color kQuiet = Color::Hex(0xA39DB5);
constexpr Color kGold = Color::Hex(0xFFD54F);
constexpr Color kDeepGold = Color::Hex(0xF9A825);
constexpr Color kApricot = Color::Hex(0xFFB74D);
constexpr Color kTimer = Color::Hex(0xFF7043);
constexpr Color kPeriwinkle = Color::Hex(0x7986CB);
constexpr Color kMint = Color::Hex(0x81C784);
// Slide gives this speed to each panel and button it animates, so one change here alters the pace
// of all of them.
constexpr float kPanelSpeed = 1.0f;

// The initialisers run each time an object of this type is made, so BuildScreens makes one and
// passes it by reference instead of letting each builder ask for the shapes again.
struct Sprites {
    std::shared_ptr<const Sprite> panel = Sprite::RoundedRectangle("screenPanel", 0.12f);
    std::shared_ptr<const Sprite> pill = Sprite::RoundedRectangle("screenPill", 0.5f);
    std::shared_ptr<const Sprite> circle = Sprite::Circle("screenCircle");
    std::shared_ptr<const Sprite> ring = Sprite::Ring("screenRing", 0.22f);
    std::shared_ptr<const Sprite> coin = Sprite::Icon("coin");
    std::shared_ptr<const Sprite> star = Sprite::Icon("star");
    std::shared_ptr<const Sprite> lock = Sprite::Icon("lock");
};

// Looks up a slash-separated path and logs it when nothing is there. A null canvas gives the same
// null result and the same log line, so callers need to test only the returned pointer.
Transform* Find(Transform* canvas, const std::string& path) {
    Transform* found = canvas ? canvas->Find(path) : nullptr;
    if (!found)
        Log::Error("[Zelmo] screens content: no " + path + " on the canvas");
    return found;
}

// Returns the animation and not the object, because the controllers' fields hold the animation
// through which a part is shown and hidden.
GuiRectAnim* Slide(GameObject* go, Direction direction) {
    auto* anim = go->AddComponent<GuiRectAnim>();
    anim->myDirection = direction;
    anim->speed = kPanelSpeed;
    // Hidden from the start, and inactive while hidden: neither drawn nor clickable.
    anim->hideImmediatelyAtAwake = true;
    anim->disableObjectOnHide = true;
    return anim;
}

// The handler's name only names the object here. The caller must still bind the click with
// onClick.Add, keeping name and method in step by hand, and must add the label as a child.
Button* MakeButton(std::string handlerName, Transform* parent, Vector2 position, Vector2 size, Color color,
                   const Sprites& s) {
    GameObject* go = Element(std::move(handlerName), parent, position, size);
    AddImage(go, color, s.pill);
    return go->AddComponent<Button>();
}

// A row of a statistics list: the name on the left, the value on the right; gives the value's text.
Text* StatRow(const std::string& name, Transform* parent, float y, float width, const std::string& label,
              const Sprites& s, Color tint = kRowTint) {
    // Both texts are placed from the row's centre, so they follow its width. At width 760 the
    // caption is centred at -380 + 250 = -130 and spans -350 to 90, and the value is centred at
    // 380 - 150 = 230 and spans 120 to 340. That leaves 30 units between the two boxes; a much
    // narrower row would make them overlap.
    GameObject* row = Element(name, parent, {0, y}, {width, 84});
    AddImage(row, tint, s.pill);
    Text* caption =
        Label("Label", row->transform(), {-width * 0.5f + 250, 0}, {440, 60}, label, 42, kSoftInk);
    caption->alignment = Text::HorizontalAlignment::Left;
    Text* value = Label("Value", row->transform(), {width * 0.5f - 150, 0}, {220, 64}, "0", 54, kInk, true);
    value->alignment = Text::HorizontalAlignment::Right;
    return value;
}

// Both lookups run before the test, so each missing path gets its own log line. Nothing is created
// until both are found, which means a failure leaves neither a controller nor a half-filled board.
void BuildContinuePopup(Transform* managers, Transform* canvas, const Sprites& s) {
    Transform* board = Find(canvas, "Board_continueGamePopup");
    Transform* panel = Find(canvas, "Board_continueGamePopup/Panel");
    if (!board || !panel)
        return;
    // The controller is made before the widgets, since their pointers are stored in it as they are
    // built and the buttons need it as the target of their clicks.
    auto* popup =
        GameObject::Create("ContinueGameController", managers)->AddComponent<Brivo::ContinueGameController>();
    // A panel without a Title is accepted, but a Title that is there must carry a Text, because
    // the component is used without a test.
    if (Transform* title = panel->Find("Title"))
        title->gameObject()->GetComponent<Text>()->text = "CRASHED!";

    popup->levelTxt = Label("LevelTxt", panel, {0, 320}, {600, 80}, "Level 1", 64, kInk, true);
    popup->parkedTxt = Label("ParkedTxt", panel, {0, 245}, {700, 64}, "Completed 0%", 48, kSoftInk, true);
    // Four marks 130 apart, centred on the panel, at x = -195, -65, 65 and 195. Only the inner dot
    // of each goes into chunks, from left to right, so index i belongs to the mark named with the
    // same number and the pale circle behind it is not in the list.
    for (int i = 0; i < 4; ++i) {
        GameObject* mark = Element("Chunk" + std::to_string(i), panel,
                                   {-195.0f + 130.0f * static_cast<float>(i), 150}, {84, 84});
        AddImage(mark, Color::Hex(0xE6E0EC), s.circle)->raycastTarget = false;
        GameObject* lit = Element("Lit", mark->transform(), {0, 0}, {60, 60});
        Image* dot = AddImage(lit, kApricot, s.circle);
        dot->raycastTarget = false;
        popup->chunks.emplace_back(dot);
    }

    // The slide is on the parent object, so the track, ring and star move as one. The timer covers
    // y from 70 down to -230 and the statistics panel from -15 to -325, so they share much of the
    // board; each has a slide of its own, which lets one be shown without the other.
    GameObject* timer = Element("TimerCircle", board, {0, -80}, {300, 300});
    popup->timerCircle = Slide(timer, Direction::left);
    AddImage(Element("Track", timer->transform(), {0, 0}, {300, 300}), Color::Hex(0xEDE4F5), s.ring);
    Image* ring = AddImage(Element("Ring", timer->transform(), {0, 0}, {300, 300}), kTimer, s.ring);
    // The radial fill lets the ring show a part of the circle. Only this image is handed over as
    // gameoverPopupTimer; the track of the same size is left without a fill method, as the
    // background.
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->raycastTarget = false;
    popup->gameoverPopupTimer = ring;
    AddImage(Element("Star", timer->transform(), {0, 0}, {150, 150}), kGold, s.star)->raycastTarget = false;

    // The rows are children of the sliding panel and come along with it. They are 84 high and 100
    // apart, which leaves 16 between them, and the outer ones end 142 from the centre, inside the
    // panel's half height of 155.
    GameObject* stats = Element("StatsPanel", board, {0, -170}, {760, 310});
    popup->statsPanel = Slide(stats, Direction::right);
    popup->parkedCarsValue = StatRow("Parked", stats->transform(), 100, 760, "CARS PARKED", s);
    popup->missesValue = StatRow("Misses", stats->transform(), 0, 760, "NEAR MISSES", s);
    popup->coinsValue = StatRow("Coins", stats->transform(), -100, 760, "COINS", s);

    Button* resume = MakeButton("Button_Resume", board, {0, -355}, {640, 140}, kVideo, s);
    resume->onClick.Add(popup, &Brivo::ContinueGameController::Button_Resume);
    Label("Label", resume->transform(), {0, 18}, {600, 70}, "CONTINUE", 62, Color::white(), true)->shadow =
        true;
    Label("Caption", resume->transform(), {0, -40}, {600, 40}, "WATCH A VIDEO", 32, Color::white());
    // The controller gets the slide of the button and not the Button itself. Restart has its own
    // slide below, so the two can appear at different moments.
    popup->continueButton = Slide(resume->gameObject(), Direction::down);

    Button* restart = MakeButton("Button_Restart", board, {0, -600}, {440, 120}, kQuiet, s);
    restart->onClick.Add(popup, &Brivo::ContinueGameController::Button_Restart);
    Label("Label", restart->transform(), {0, 0}, {400, 70}, "RESTART", 54, Color::white(), true);
    popup->noThanxButton = Slide(restart->gameObject(), Direction::down);
}

struct ResultParts {
    Brivo::ResultScreenController* controller = nullptr;
    Brivo::ResultScreenAnim* anim = nullptr;
};

// One pulse of the count: a little bump over a third of a second, back to the widget's own size.
float LoopPulse(float t) {
    const float third = 1.0f / 3.0f;
    // Half a sine wave: the size is 1 at t = 0, peaks at 1.12 at t = 1/6 and is back at 1 at t =
    // 1/3. Clamp01 holds the phase at its end, so a later time stays at size 1 instead of dipping
    // below it as the sine turns negative.
    return 1.0f + 0.12f * std::sin(Mathf::PI * Mathf::Clamp01(t / third));
}

// The final swell: up to a third larger and back.
float FinalSwell(float t) {
    // The same half wave spread over t from 0 to 1, with its peak of 1.3 at t = 0.5. Times past 1
    // stay at the widget's own size.
    return 1.0f + 0.3f * std::sin(Mathf::PI * Mathf::Clamp01(t));
}

// Puts two components on one holder: the controller takes the clicks and the count texts, and the
// animation takes the parts that move. Like the continue popup, it makes nothing unless both the
// board and its panel are found.
void BuildResultScreen(Transform* managers, Transform* canvas, const Sprites& s) {
    Transform* board = Find(canvas, "Board_resultScreen");
    Transform* panel = Find(canvas, "Board_resultScreen/Panel");
    if (!board || !panel)
        return;
    GameObject* holder = GameObject::Create("ResultScreenController", managers);
    auto* result = holder->AddComponent<Brivo::ResultScreenController>();
    auto* anim = holder->AddComponent<Brivo::ResultScreenAnim>();
    result->resultScreenAnim = anim;
    // Plain functions from time to scale factor serve as the curves. Both begin and end at 1, so a
    // widget is not left enlarged when its animation has run through; a replacement should keep
    // those ends.
    anim->scaleUpLoopAnim = LoopPulse;
    anim->scaleUpAnim = FinalSwell;

    result->levelTxt = Label("LevelTxt", panel, {0, 470}, {600, 80}, "Level 1", 64, kInk, true);
    Label("ScoreCaption", panel, {0, 385}, {400, 50}, "SCORE", 42, kSoftInk, true);
    Text* score = Label("ScoreTxt", panel, {0, 285}, {640, 150}, "0", 140, kDeepGold, true);
    score->outline = true;
    score->outlineColor = Color::Hex(0xFFFFFF);
    // The score starts from the points counter as the screen opens and counts up from there.
    result->pointsTxt = score;
    // The controller's pointsTxt and the animation's scoreTxt are the same Text, so what one
    // writes replaces what the other wrote. scoreTrans takes the object that carries it.
    anim->scoreTxt = score;
    anim->scoreTrans.emplace_back(score->gameObject());

    result->carsCountTxt = StatRow("Cars", panel, 140, 780, "CARS", s, Color::Hex(0xFFF3D6));
    result->nearMissesCountTxt = StatRow("Misses", panel, 35, 780, "NEAR MISSES", s, Color::Hex(0xFFF3D6));
    Text* coins = StatRow("Coins", panel, -70, 780, "COINS", s, Color::Hex(0xFFF3D6));
    // StatRow returns the value's text, so the row itself is reached through the text's parent.
    // The icon lies inside the caption's box, to the right of a short left-aligned word; a longer
    // caption would run into it.
    GameObject* coinIcon = Element("CoinIcon", coins->transform()->parent(), {-165, 0}, {60, 60});
    AddImage(coinIcon, kGold, s.coin)->raycastTarget = false;
    anim->coinsTxt = coins;
    // The number and its icon go into the same list so that they are treated as one group.
    anim->coinsTrans.emplace_back(coins->gameObject());
    anim->coinsTrans.emplace_back(coinIcon);

    GameObject* confetti = Element("ResultParticles", board, {0, 0}, {1080, 1920});
    confetti->AddComponent<UiConfetti>()->Build(
        48, {kGold, kApricot, kMint, kPeriwinkle, Color::Hex(0xFF8A80), Color::Hex(0x4FC3F7)});
    anim->resultScreenParticles = confetti->AddComponent<Brivo::ResultPageParticleController>();
    // Switched off only after both components are added and built, so the particles are ready but
    // do not show until the object is activated.
    confetti->SetActive(false);

    GameObject* badge = Element("BestScore", board, {300, 400}, {320, 96});
    AddImage(badge, Color::Hex(0xFF8A80), s.pill);
    AddImage(Element("Star", badge->transform(), {-120, 0}, {64, 64}), kGold, s.star)->raycastTarget = false;
    // Centred 25 to the right of the badge's middle to leave room for the star at the left end.
    Label("Label", badge->transform(), {25, 0}, {240, 60}, "NEW BEST!", 44, Color::white(), true);
    anim->bestScoreAnim = Slide(badge, Direction::right);

    // This offer and the new item panel below have the same place and size, so only one of them
    // can be read at a time. Both start hidden by their slides.
    GameObject* offer = Element("DoubleCoinsOffer", board, {0, -320}, {820, 250});
    AddImage(offer, Color::Hex(0xFFF0C2), s.panel);
    Label("Caption", offer->transform(), {0, 72}, {760, 60}, "DOUBLE YOUR COINS!", 46, kInk, true);
    Button* doubleCoins =
        MakeButton("Button_DoubleCoinsForVideo", offer->transform(), {0, -40}, {600, 124}, kVideo, s);
    doubleCoins->onClick.Add(result, &Brivo::ResultScreenController::Button_DoubleCoinsForVideo);
    AddImage(Element("CoinIcon", doubleCoins->transform(), {-215, 0}, {76, 76}), kGold, s.coin)
        ->raycastTarget = false;
    // Two texts with the same string make the drop shadow, the dark one 4 to the right and 5 below
    // the white one. The controller gets both, because a new amount has to be written to both or
    // the old digits would show behind the new ones.
    result->doubleCoinsButtonValueTxtShadow = Label("ValueShadow", doubleCoins->transform(), {-66, -5},
                                                    {220, 80}, "300", 70, Color::Hex(0x2E7D32), true);
    result->doubleCoinsButtonValueTxt =
        Label("Value", doubleCoins->transform(), {-70, 0}, {220, 80}, "300", 70, Color::white(), true);
    Label("Watch", doubleCoins->transform(), {170, 0}, {220, 50}, "WATCH", 40, Color::white(), true);
    result->showDoubleCoinsObject = Slide(offer, Direction::left);

    GameObject* item = Element("NewItemPanel", board, {0, -320}, {820, 250});
    AddImage(item, Color::Hex(0xF1E4F7), s.panel);
    Label("Caption", item->transform(), {0, 72}, {760, 60}, "NEW CAR AVAILABLE!", 46, kInk, true);
    // The lock is the picture the image starts with. The controller gets the image and can change
    // it, and preserveAspect keeps a picture of other proportions from being stretched to the
    // square.
    Image* itemImage =
        AddImage(Element("ItemImage", item->transform(), {-260, -35}, {130, 130}), kInk, s.lock);
    itemImage->preserveAspect = true;
    itemImage->raycastTarget = false;
    result->newItemImage = itemImage;
    Button* shop =
        MakeButton("ButtonShowShop", item->transform(), {90, -35}, {460, 110}, Color::Hex(0xBA68C8), s);
    Label("Label", shop->transform(), {0, 0}, {420, 60}, "OPEN SHOP", 50, Color::white(), true);
    // This click goes to the GameManager and not to the result controller. Without a GameManager
    // under the managers the button is still built, but no handler is bound and nothing is logged.
    if (Transform* game = managers->Find("GameManager"))
        shop->onClick.Add(game->gameObject()->GetComponent<Brivo::GameManager>(),
                          &Brivo::GameManager::ButtonShowShop);
    result->newItemObject = Slide(item, Direction::right);

    // The slot slides; the button inside it is raised above the banner strip as it starts to show.
    GameObject* slot = Element("NextButton", board, {0, 0}, {600, 200});
    // Slide and raise are on two objects so that they do not both set the position of one
    // transform. The button starts at the resting height defined by TapToNextButton, which keeps
    // the layout and that component in agreement.
    Button* next = MakeButton("Button_HideResultScreen", slot->transform(),
                              {0, Brivo::TapToNextButton::kRestingY}, {540, 150}, kMint, s);
    next->onClick.Add(result, &Brivo::ResultScreenController::Button_HideResultScreen);
    Label("Label", next->transform(), {0, 0}, {500, 90}, "NEXT", 80, Color::white(), true)->shadow = true;
    next->gameObject()->AddComponent<Brivo::TapToNextButton>();
    anim->hideResultScreenButton = Slide(slot, Direction::down);
}

// Needs only the panel, so it looks up a single path. The controller gets no widget pointers: its
// two button handlers are its only link to what is built here, and the stars and texts are fixed
// decoration.
void BuildRateMe(Transform* managers, Transform* canvas, const Sprites& s) {
    Transform* panel = Find(canvas, "Board_rateMePopup/Panel");
    if (!panel)
        return;
    auto* rateMe = GameObject::Create("RateMeController", managers)->AddComponent<Brivo::RateMeController>();
    // Five stars 140 apart, from x = -280 to 280, with 20 between them. They are not raycast
    // targets and have no handlers, so touching a star chooses nothing; only the two buttons
    // answer.
    for (int i = 0; i < 5; ++i)
        AddImage(Element("Star" + std::to_string(i), panel, {-280.0f + 140.0f * static_cast<float>(i), 230},
                         {120, 120}),
                 kGold, s.star)
            ->raycastTarget = false;
    Label("Question", panel, {0, 70}, {820, 80}, "Enjoying Brivo?", 64, kInk, true);
    Label("Ask", panel, {0, -15}, {820, 60}, "Tell us with five stars!", 44, kSoftInk);
    Button* yes = MakeButton("Button_YES", panel, {0, -190}, {560, 140}, kPeriwinkle, s);
    yes->onClick.Add(rateMe, &Brivo::RateMeController::Button_YES);
    Label("Label", yes->transform(), {0, 0}, {520, 80}, "RATE NOW", 64, Color::white(), true)->shadow = true;
    Button* no = MakeButton("Button_NO", panel, {0, -360}, {420, 110}, kQuiet, s);
    no->onClick.Add(rateMe, &Brivo::RateMeController::Button_NO);
    Label("Label", no->transform(), {0, 0}, {400, 60}, "NOT NOW", 48, Color::white(), true);
}

}  // namespace

// The sprite set lives for this call and serves all three builders. They do not depend on each
// other, so a missing board stops only its own part.
void BuildScreens(Transform* managers, Transform* canvas) {
    const Sprites sprites;
    BuildContinuePopup(managers, canvas, sprites);
    BuildResultScreen(managers, canvas, sprites);
    BuildRateMe(managers, canvas, sprites);
}

}  // namespace content
