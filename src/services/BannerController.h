// The banner area: owns the banner's backdrop (hidden at start), knows the boards a banner belongs on, and
// offers a delayed refresh. The banners themselves are loaded and shown by the ad mediation.
#pragma once

#include <vector>

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace Brivo {

class GameManager;
class GuiImageAnim;

class BannerController : public engine::Behaviour {
  public:
    static BannerController* Instance();

    std::vector<BoardManager::Board> boardsWithBanner;
    engine::Ref<engine::GameObject> bannerBG;
    engine::Ref<GuiImageAnim> BGImageAnim;
    engine::Ref<engine::GameObject> editorBannerTest;

    void Start() override;
    void OnDestroy() override;

    // Cancels a pending refresh and schedules one `delay` seconds of game time from now.
    void RefreshBanner(float delay);
    // Looks the board manager up and changes nothing.
    void RefreshBanner();
    bool IsBoardWithBanner(BoardManager::Board board) const;
    bool IsIphoneWithOnscreenDownButton() const { return false; }

  private:
    void HandleBoardShown(BoardManager::Board) {}
    void HandleEndTransit() { RefreshBanner(); }

    engine::Ref<BoardManager> boards_;
    engine::Ref<GameManager> game_;
};

}  // namespace Brivo
