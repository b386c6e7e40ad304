/*
 * Sets up the game's background services and the few widgets that belong to them. BuildServices
 * gives each service an object of its own, then builds the banner strip with its controller and
 * the cross-promotion places, and last adds the privacy link and version text to the main menu.
 * The main menu board must already be on the canvas with its BoardAnim, or that last part is
 * logged and left out while the rest is still built.
 */
#include "content/ServicesContent.h"

#include <string>

#include "content/UiBuilder.h"
#include "flow/BoardAnim.h"
#include "flow/BoardManager.h"
#include "flow/GuiImageAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/ApplicationPauseHelper.h"
#include "services/BannerController.h"
#include "services/CrosspromoController.h"
#include "services/DisplayAppVersion.h"
#include "services/DisplayDebugInfo.h"
#include "services/GameAds.h"
#include "services/LocalNotificationBinding.h"
#include "services/PM.h"
#include "services/PlayfabManager.h"
#include "services/PrivacyButton.h"

namespace content {

namespace {

using namespace engine;
using Board = Brivo::BoardManager::Board;

constexpr Color kInk = Color::Hex(0x3D3A4B);
constexpr Color kSoftInk = Color::Hex(0x7A7590);
constexpr Color kBannerBackdrop{0.13f, 0.12f, 0.2f, 0.35f};
// The banner strip along the bottom edge of the 1080 x 1920 canvas.
constexpr Vector2 kBannerSize{1080, 170};

void BuildBannerArea(Transform* managers, Transform* canvas) {
    // Positions count from the canvas centre, so the bottom edge is at y = -960. The strip, 170
    // high, is centred at -960 + 85 = -875 and reaches up to -790.
    GameObject* backdrop = Element("BannerBG", canvas, {0, -960 + kBannerSize.y * 0.5f}, kBannerSize);
    AddImage(backdrop, kBannerBackdrop)->raycastTarget = false;
    backdrop->AddComponent<Brivo::GuiImageAnim>();
    // A child of the backdrop with the same size and no offset, so it covers the strip exactly and
    // goes wherever the strip goes.
    GameObject* editorTest = Element("EditorBannerTest", backdrop->transform(), {0, 0}, kBannerSize);
    Label("Label", editorTest->transform(), {0, 0}, kBannerSize, "BANNER", 40, Color::white(), true);

    auto* banner = GameObject::Create("BannerController", managers)->AddComponent<Brivo::BannerController>();
    banner->boardsWithBanner = {Board::mainMenu, Board::gameplay, Board::resultScreen};
    banner->bannerBG.Reset(backdrop);
    banner->editorBannerTest.Reset(editorTest);

    auto* crosspromo =
        GameObject::Create("CrosspromoController", managers)->AddComponent<Brivo::CrosspromoController>();
    // Gameplay has a banner but is not in this list. The two places below mirror each other about
    // the middle.
    crosspromo->boardsWithCrosspromoVideo = {Board::mainMenu, Board::resultScreen};
    crosspromo->positions = {{-380, -620}, {380, -620}};
}

// The privacy link and the version text sit in the main menu's upper half, where a touch starts no run.
void BuildMenuInfo(Transform* canvas) {
    // The chained tests let a null canvas, a missing menu and a menu without a BoardAnim all end
    // in the one error below, before any widget is made.
    Transform* menu = canvas ? canvas->Find("Board_mainMenu") : nullptr;
    Brivo::BoardAnim* board = menu ? menu->gameObject()->GetComponent<Brivo::BoardAnim>() : nullptr;
    if (!board) {
        Log::Error("[Zelmo] content: the main menu board is missing; no privacy link or version text");
        return;
    }
    const auto pill = Sprite::RoundedRectangle("infoPill", 0.5f);
    GameObject* privacy = Element("OpenPrivacyLink", menu, {-420, 380}, {180, 100});
    AddImage(privacy, Color::white(), pill);
    // No click is bound here, so the press is left to PrivacyButton on the same object.
    privacy->AddComponent<Button>();
    privacy->AddComponent<Brivo::PrivacyButton>();
    Label("Label", privacy->transform(), {0, 0}, {170, 60}, "PRIVACY", 30, kInk, true);
    // A control of the menu: it leaves with the menu's other controls when play starts.
    board->controllsAnims.emplace_back(AddSlide(privacy, Brivo::GuiRectAnim::AnimDirection::left));

    GameObject* version = Element("AppVersion", menu, {0, 925}, {600, 50});
    // Starts empty, with DisplayAppVersion on the same object to supply the string.
    AddText(version, "", 28, kSoftInk);
    version->AddComponent<Brivo::DisplayAppVersion>();
}

}  // namespace

void BuildServices(Transform* managers, Transform* canvas) {
    // Created without a parent, unlike the services after it, so its life is not tied to the
    // managers object.
    GameObject::Create("GameAds")->AddComponent<Brivo::GameAds>();
    GameObject::Create("PlayfabManager", managers)->AddComponent<Brivo::PlayfabManager>();
    GameObject::Create("PM", managers)->AddComponent<Brivo::PM>();
    GameObject::Create("ApplicationPauseHelper", managers)->AddComponent<Brivo::ApplicationPauseHelper>();
    GameObject::Create("LocalNotificationBinding", managers)->AddComponent<Brivo::LocalNotificationBinding>();
    GameObject::Create("DisplayDebugInfo", managers)->AddComponent<Brivo::DisplayDebugInfo>();
    BuildBannerArea(managers, canvas);
    BuildMenuInfo(canvas);
}

}  // namespace content
