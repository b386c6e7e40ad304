#include "content/MainScene.h"

#include "content/CarContent.h"
#include "content/CelebrationContent.h"
#include "content/LevelContent.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "cars/CarsCannon.h"
#include "content/DailyBonusContent.h"
#include "content/LookContent.h"
#include "content/ScoringContent.h"
#include "content/ScreensContent.h"
#include "content/ServicesContent.h"
#include "content/ShopContent.h"
#include "content/SoundBank.h"
#include "content/UiBuilder.h"
#include "flow/BoardAnim.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/GuiImageAnim.h"
#include "flow/GuiRectAnim.h"
#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/FallingBallSfxManager.h"
#include "presentation/HandAnim.h"
#include "presentation/LoadingTxtAnim.h"
#include "presentation/TapToPlayAnim.h"
#include "services/EventManager.h"
#include "services/PluginsBinding.h"

namespace content {

namespace {

using namespace engine;
using Brivo::BoardAnim;
using Brivo::GuiImageAnim;
using Brivo::GuiRectAnim;
using Board = Brivo::BoardManager::Board;
using Direction = GuiRectAnim::AnimDirection;

constexpr Color kPanel = Color::Hex(0xFFF8EE);
constexpr Color kInk = Color::Hex(0x3D3A4B);
constexpr Color kSoftInk = Color::Hex(0x7A7590);
constexpr Color kDimmer{0.13f, 0.12f, 0.2f, 0.55f};

// One accent colour per board, indexed by the board value.
constexpr std::array<Color, Brivo::BoardManager::kBoardCount> kAccent = {
    Color::Hex(0xFF8A80),  // mainMenu: coral
    Color::Hex(0xFFB74D),  // continueGamePopup: apricot
    Color::Hex(0xBA68C8),  // shop: lilac
    Color::Hex(0x4FC3F7),  // loadingScreen: sky
    Color::Hex(0x81C784),  // gameplay: mint
    Color::Hex(0xFFD54F),  // resultScreen: butter
    Color::Hex(0x90A4AE),  // waitForPM: slate
    Color::Hex(0xF06292),  // dailyBonus: pink
    Color::Hex(0x7986CB),  // rateMePopup: periwinkle
    Color::Hex(0x4DB6AC),  // loadingAd: teal
};

struct Sprites {
    std::shared_ptr<const Sprite> panel = Sprite::RoundedRectangle("panel", 0.12f);
    std::shared_ptr<const Sprite> pill = Sprite::RoundedRectangle("pill", 0.5f);
    std::shared_ptr<const Sprite> circle = Sprite::Circle("circle");
    std::shared_ptr<const Sprite> ring = Sprite::Ring("ring", 0.25f);
    std::shared_ptr<const Sprite> star = Sprite::Icon("star");
    std::shared_ptr<const Sprite> hand = Sprite::Icon("hand");
};

GuiRectAnim* Slide(GameObject* go, Direction direction, float speed = 0.5f) {
    auto* anim = go->AddComponent<GuiRectAnim>();
    anim->myDirection = direction;
    anim->speed = speed;
    return anim;
}

// A rounded panel that slides, with a coloured header strip.
GameObject* Panel(std::string name, Transform* parent, Vector2 position, Vector2 size, Color accent,
                  const Sprites& s) {
    GameObject* panel = Element(std::move(name), parent, position, size);
    AddImage(panel, kPanel, s.panel);
    GameObject* header = Element("Header", panel->transform(), {0, size.y * 0.5f - 70}, {size.x - 60, 100});
    AddImage(header, accent, s.pill);
    return panel;
}

// A button object named after the handler its click calls.
Button* MakeButton(std::string handlerName, Transform* parent, Vector2 position, Vector2 size, Color color,
                   const Sprites& s) {
    GameObject* go = Element(std::move(handlerName), parent, position, size);
    AddImage(go, color, s.pill);
    return go->AddComponent<Button>();
}

struct BoardParts {
    GameObject* root = nullptr;
    BoardAnim* anim = nullptr;
};

BoardParts MakeBoard(Board board, Transform* canvas) {
    BoardParts parts;
    parts.root =
        Element(std::string("Board_") + Brivo::BoardManager::ToString(board), canvas, {0, 0}, {1080, 1920});
    parts.anim = parts.root->AddComponent<BoardAnim>();
    return parts;
}

// A full-screen dimmer that fades with the board. It starts hidden: every board is hidden when it is made,
// and images get the animated hide, so dimmers starting at full alpha would darken the launch as they fade.
void AddDimmer(BoardParts& board) {
    GameObject* dim = Element("Dimmer", board.root->transform(), {0, 0}, {2400, 4000});
    AddImage(dim, kDimmer, nullptr);
    auto* fade = dim->AddComponent<GuiImageAnim>();
    fade->hideImmediatelyAtAwake = true;
    board.anim->guiImageAnims.emplace_back(fade);
}

struct MainMenuParts {
    Text* levelText = nullptr;
    Image* fill = nullptr;
    std::vector<GameObject*> chunkIndicators;
    GameObject* specialIndicator = nullptr;
};

MainMenuParts BuildMainMenu(Transform* canvas, Brivo::FallingBallSfxManager* sfx, const Sprites& s) {
    const Color accent = kAccent[static_cast<int>(Board::mainMenu)];
    BoardParts board = MakeBoard(Board::mainMenu, canvas);
    MainMenuParts parts;

    // Top: title, level number and the chunk progress bar.
    GameObject* top = Element("LevelPanel", board.root->transform(), {0, 700}, {960, 380});
    AddImage(top, kPanel, s.panel);
    board.anim->guiRectAnims.emplace_back(Slide(top, Direction::up));
    Label("Title", top->transform(), {0, 120}, {900, 120}, "BRIVO", 110, accent, true)->shadow = true;
    parts.levelText = Label("LevelText", top->transform(), {0, 10}, {600, 80}, "Level 1", 64, kInk, true);
    GameObject* bar = Element("LevelBar", top->transform(), {0, -100}, {720, 44});
    AddImage(bar, Color::Hex(0xEDE4F5), s.pill);
    GameObject* fill = Element("levelStepsFill", bar->transform(), {0, 0}, {720, 44});
    parts.fill = AddImage(fill, accent, s.pill);
    parts.fill->fillMethod = Image::FillMethod::Horizontal;
    parts.fill->fillAmount = 0;
    for (int i = 0; i < 4; ++i) {
        GameObject* mark = Element("ChunkIndicator" + std::to_string(i), bar->transform(),
                                   {-360.0f + 240.0f * static_cast<float>(i), 0}, {76, 76});
        AddImage(mark, Color::Hex(0xFFFFFF), s.circle);
        GameObject* dot = Element("Dot", mark->transform(), {0, 0}, {48, 48});
        AddImage(dot, accent, s.circle);
        parts.chunkIndicators.push_back(mark);
    }
    parts.specialIndicator = Element("SpecialChunkIndicator", bar->transform(), {420, 0}, {96, 96});
    AddImage(parts.specialIndicator, Color::Hex(0xFFD54F), s.star);

    // The sound and vibration switches sit in the upper half, where a touch never starts a run.
    GameObject* settings = Element("SettingsPanel", board.root->transform(), {0, 380}, {520, 170});
    AddImage(settings, kPanel, s.pill);
    board.anim->controllsAnims.emplace_back(Slide(settings, Direction::left));
    struct Switch {
        const char* handler;
        const char* label;
        float x;
    };
    for (const Switch& sw :
         {Switch{"SwitchSoundEnabled", "SOUND", -125}, Switch{"SwitchVibrationEnabled", "VIBRA", 125}}) {
        Button* button = MakeButton(sw.handler, settings->transform(), {sw.x, 0}, {220, 120}, accent, s);
        Label("Label", button->transform(), {0, 22}, {200, 40}, sw.label, 34, Color::white(), true);
        GameObject* on = Element("On", button->transform(), {0, -24}, {150, 40});
        AddText(on, "ON", 34, Color::white(), true);
        GameObject* off = Element("Off", button->transform(), {0, -24}, {150, 40});
        AddText(off, "OFF", 34, kInk, true);
        const bool sound = std::string_view(sw.handler) == "SwitchSoundEnabled";
        if (sound) {
            sfx->soundOnObjects.emplace_back(on);
            sfx->soundOffObjects.emplace_back(off);
            button->onClick.Add(sfx, &Brivo::FallingBallSfxManager::SwitchSoundEnabled);
        } else {
            sfx->vibrationOnObjects.emplace_back(on);
            sfx->vibrationOffObjects.emplace_back(off);
            button->onClick.Add(sfx, &Brivo::FallingBallSfxManager::SwitchVibrationEnabled);
            // The vibration objects show the scene's state until the first toggle.
            const bool vibrationOn = Brivo::FallingBallSfxManager::vibrationEnabled();
            on->SetActive(vibrationOn);
            off->SetActive(!vibrationOn);
        }
    }

    // The tap-to-play hint in the lower third, inside the zones that start a run.
    GameObject* hint = Element("TapToPlay", board.root->transform(), {0, -300}, {800, 200});
    board.anim->guiRectAnims.emplace_back(Slide(hint, Direction::down));
    GameObject* pulse = Element("TapToPlayText", hint->transform(), {0, 30}, {800, 110});
    AddText(pulse, "TAP TO PLAY", 96, Color::white(), true)->outline = true;
    pulse->AddComponent<Brivo::TapToPlayAnim>();
    // The hand taps: resting above the text's foot, then pressed down with a ring where it touches.
    auto* tapping = hint->AddComponent<Brivo::HandAnim>();
    GameObject* hand = Element("Hand", hint->transform(), {0, -80}, {110, 110});
    Image* handUp = AddImage(hand, Color::white(), s.hand);
    handUp->raycastTarget = false;
    tapping->frame0.emplace_back(handUp);
    GameObject* pressed = Element("HandPressed", hint->transform(), {4, -92}, {100, 100});
    Image* handDown = AddImage(pressed, Color::white(), s.hand);
    handDown->raycastTarget = false;
    GameObject* touch = Element("Touch", hint->transform(), {-8, -52}, {70, 70});
    Image* ring = AddImage(touch, Color(1, 1, 1, 0.7f), s.ring);
    ring->raycastTarget = false;
    tapping->frame1 = {handDown, ring};

    // The shop button sits right of 70 % of the width between 20 % and 30 % of the height: no run starts
    // there.
    Button* shop = MakeButton("ButtonShowShop", board.root->transform(), {380, -480}, {230, 150},
                              kAccent[static_cast<int>(Board::shop)], s);
    Label("Label", shop->transform(), {0, 0}, {220, 60}, "SHOP", 48, Color::white(), true);
    board.anim->controllsAnims.emplace_back(Slide(shop->gameObject(), Direction::right));
    return parts;
}

struct PraiseParts {
    Text* text = nullptr;
    GuiRectAnim* anim = nullptr;
};

PraiseParts BuildGameplay(Transform* canvas, const Sprites& s) {
    BoardParts board = MakeBoard(Board::gameplay, canvas);
    GameObject* strip = Element("TopStrip", board.root->transform(), {0, 880}, {1000, 110});
    AddImage(strip, kAccent[static_cast<int>(Board::gameplay)], s.pill);
    board.anim->guiRectAnims.emplace_back(Slide(strip, Direction::up));
    // The praise word for a finished platform slides in from the left while the cars drive off.
    GameObject* praise = Element("WowTxt", board.root->transform(), {0, 420}, {900, 200});
    PraiseParts parts;
    parts.text = AddText(praise, "Wow!", 140, Color::white(), true);
    parts.text->outline = true;
    parts.text->shadow = true;
    parts.anim = Slide(praise, Direction::left, 1.5f);
    parts.anim->hideImmediatelyAtAwake = true;
    return parts;
}

void BuildLoadingScreen(Transform* canvas, const Sprites& s) {
    const Color accent = kAccent[static_cast<int>(Board::loadingScreen)];
    BoardParts board = MakeBoard(Board::loadingScreen, canvas);
    GameObject* backdrop = Element("Backdrop", board.root->transform(), {0, 0}, {2400, 4000});
    AddImage(backdrop, Color::Hex(0xE3F4FC), nullptr);
    board.anim->guiImageAnims.emplace_back(backdrop->AddComponent<GuiImageAnim>());
    GameObject* panel = Element("LoadingPanel", board.root->transform(), {0, 0}, {640, 260});
    AddImage(panel, accent, s.pill);
    board.anim->guiRectAnims.emplace_back(Slide(panel, Direction::down));
    // Left-aligned in a box as wide as the longest text, so the word stays put while the dots come and go.
    Text* loading =
        Label("Title", panel->transform(), {0, 0}, {430, 120}, "LOADING", 84, Color::white(), true);
    loading->alignment = Text::HorizontalAlignment::Left;
    auto* dots = loading->gameObject()->AddComponent<Brivo::LoadingTxtAnim>();
    dots->txt = "LOADING";
    dots->suffixes = {"", ".", "..", "..."};
}

struct FrameSpec {
    Board board;
    const char* title;
    Vector2 size;
    Direction direction;
    bool dontHideOther;
};

// A board whose contents come with its own behaviour: a dimmer and a titled panel.
void BuildFrame(const FrameSpec& frame, Transform* canvas, const Sprites& s) {
    const Color accent = kAccent[static_cast<int>(frame.board)];
    BoardParts board = MakeBoard(frame.board, canvas);
    board.anim->dontHideOther = frame.dontHideOther;
    AddDimmer(board);
    GameObject* panel = Panel("Panel", board.root->transform(), {0, 0}, frame.size, accent, s);
    board.anim->guiRectAnims.emplace_back(Slide(panel, frame.direction));
    Label("Title", panel->transform(), {0, frame.size.y * 0.5f - 70}, {frame.size.x - 80, 90}, frame.title,
          64, Color::white(), true);
    Label("Caption", panel->transform(), {0, 0}, {frame.size.x - 80, 60}, "", 44, kSoftInk);
}

}  // namespace

void BuildMainScene(Scene&) {
    const Sprites sprites;

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->transform()->SetLocalPosition({0, 70, -60});
    cameraObject->transform()->SetLocalEulerAngles({45, 0, 0});
    cameraObject->AddComponent<Camera>()->backgroundColor = Color::Hex(0xCDE7F0);

    GameObject* managers = GameObject::Create("Managers");
    GameObject* gameManager = GameObject::Create("GameManager", managers->transform());
    gameManager->AddComponent<Brivo::GameManager>();
    auto* events =
        GameObject::Create("EventManager", managers->transform())->AddComponent<Brivo::EventManager>();
    events->exponeaTurnedOn = true;
    GameObject::Create("PluginsBinding", managers->transform())->AddComponent<Brivo::PluginsBinding>();
    auto* sfx = GameObject::Create("FallingBallSfxManager", managers->transform())
                    ->AddComponent<Brivo::FallingBallSfxManager>();
    sfx->clips = BuildSoundBank();
    auto* boards =
        GameObject::Create("BoardManager", managers->transform())->AddComponent<Brivo::BoardManager>();

    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>()->size = {1080, 1920};
    canvasObject->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
    Transform* canvas = canvasObject->transform();

    // Boards draw in the order they are made: the play overlay (with its near-miss texts) goes under the
    // menu and under every popup and screen that can open over it.
    const PraiseParts praise = BuildGameplay(canvas, sprites);
    MainMenuParts menu = BuildMainMenu(canvas, sfx, sprites);
    const Vector2 popup{900, 1000};
    BuildFrame({Board::continueGamePopup, "CONTINUE?", popup, Direction::up, true}, canvas, sprites);
    BuildLoadingScreen(canvas, sprites);
    BuildFrame({Board::resultScreen, "LEVEL COMPLETE", {960, 1300}, Direction::up, false}, canvas, sprites);
    BuildFrame({Board::waitForPM, "PLEASE WAIT", {800, 500}, Direction::down, false}, canvas, sprites);
    BuildFrame({Board::rateMePopup, "RATE US", popup, Direction::down, true}, canvas, sprites);
    BuildFrame({Board::loadingAd, "LOADING AD", {800, 500}, Direction::down, false}, canvas, sprites);

    // Boards are listed by their board value, whatever order they were built in.
    boards->boards.resize(Brivo::BoardManager::kBoardCount);
    for (int i = 0; i < canvas->childCount(); ++i) {
        GameObject* child = canvas->GetChild(i)->gameObject();
        auto* anim = child->GetComponent<BoardAnim>();
        for (int b = 0; anim && b < Brivo::BoardManager::kBoardCount; ++b) {
            if (child->name() == std::string("Board_") + Brivo::BoardManager::ToString(static_cast<Board>(b)))
                boards->boards[static_cast<std::size_t>(b)] = anim;
        }
    }

    BuildScoring(managers->transform(), canvas);
    BuildScreens(managers->transform(), canvas);
    BuildServices(managers->transform(), canvas);
    CreateExplosionManager(managers->transform());
    GameObject* cannon = CreateCarsCannon(managers->transform(), praise.text, praise.anim);
    GameObject* carTemplate = cannon->GetComponent<Brivo::CarsCannon>()->firstCarObject;
    const auto carPictures = BuildShop(canvas, managers->transform(), carTemplate);
    BuildDailyBonus(canvas, managers->transform(), carPictures);
    // After the cannon: the camera hears a finished load after the cannon has found the new level, whose
    // first platform it then asks the cannon for.
    BuildLook(cameraObject, managers);
    BuildShaderLod(managers);
    ShowWinBurstOnGameWin(gameManager, BuildLevelWinParticles(cameraObject));
    BuildBonusEffect(canvas);

    // Made last of the managers: its first load starts as it is created and reaches for the others.
    auto* levels =
        GameObject::Create("LevelManager", managers->transform())->AddComponent<Brivo::LevelManager>();
    levels->levelTxt = menu.levelText;
    levels->levelStepsFill = menu.fill;
    for (GameObject* mark : menu.chunkIndicators)
        levels->chunkIndicators.emplace_back(mark);
    levels->specialChunkIndicator = menu.specialIndicator;
    levels->levelStepsFillTriggers = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    // After the level manager, whose load hooks it listens to from its creation.
    BuildMultiplayerLabels(managers->transform());
}

}  // namespace content
