/*
 * Prepares the banner's backdrop and ties the controller to board and game events for as long as
 * it lives. Start hides the backdrop and the test panel, then subscribes to both managers;
 * OnDestroy undoes those subscriptions through the references saved at Start.
 */
#include "services/BannerController.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "flow/GuiImageAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Singleton.h"

namespace Brivo {

namespace {
constexpr const char* kRefresh = "RefreshBanner";
}

BannerController* BannerController::Instance() {
    return engine::Singleton<BannerController>::Get("BannerController");
}

void BannerController::Start() {
    if (engine::GameObject* backdrop = bannerBG.get()) {
        BGImageAnim.Reset(backdrop->GetComponent<GuiImageAnim>());
        if (GuiImageAnim* anim = BGImageAnim.get())
            anim->HideImmediately();
    }
    if (engine::GameObject* panel = editorBannerTest.get())
        panel->SetActive(false);
    // The manager is remembered so that OnDestroy unsubscribes from the same object instead of
    // looking one up again.
    boards_.Reset(BoardManager::Instance());
    if (BoardManager* boards = boards_.get())
        boards->OnBoardShow.Add(this, &BannerController::HandleBoardShown);
    game_.Reset(GameManager::Instance());
    if (GameManager* game = game_.get())
        game->OnEndTransitToAnotherPlatform.Add(this, &BannerController::HandleEndTransit);
}

void BannerController::OnDestroy() {
    if (BoardManager* boards = boards_.get())
        boards->OnBoardShow.Remove(this, &BannerController::HandleBoardShown);
    if (GameManager* game = game_.get())
        game->OnEndTransitToAnotherPlatform.Remove(this, &BannerController::HandleEndTransit);
}

void BannerController::RefreshBanner(float delay) {
    // Dropping the pending call first leaves at most one scheduled, timed from the latest request:
    // a delay of 5 followed one second later by a delay of 2 fires at second 3, not again at 5.
    CancelInvoke(kRefresh);
    Invoke(kRefresh, delay, [this] { RefreshBanner(); });
}

void BannerController::RefreshBanner() {
    BoardManager::Instance();
}

bool BannerController::IsBoardWithBanner(BoardManager::Board board) const {
    return std::find(boardsWithBanner.begin(), boardsWithBanner.end(), board) != boardsWithBanner.end();
}

}  // namespace Brivo
