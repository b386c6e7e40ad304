// Knows on which boards a cross-promotion video may stand, and where. The video itself is not part of this
// game: the controller only answers where it would stand.
#pragma once

#include <vector>

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace Brivo {

class CrosspromoController : public engine::Behaviour {
  public:
    std::vector<BoardManager::Board> boardsWithCrosspromoVideo;
    // One screen position per entry of boardsWithCrosspromoVideo.
    std::vector<engine::Vector2> positions;
    engine::Vector2 currentPositions{};

    void Start() override;
    void OnDestroy() override;

    // At the first entry for `board`, currentPositions takes its position and the answer is true.
    bool IsBoardWithCrosspromo(BoardManager::Board board);
    void Instance_VideoFailEvent();

  private:
    void HandleBoardShown(BoardManager::Board) {}

    engine::Ref<BoardManager> boards_;
};

}  // namespace Brivo
