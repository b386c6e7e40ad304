/*
 * Answers whether a board has a place for the video by searching a list, and leaves the matching
 * position behind as a side effect. Start subscribes to the board manager and OnDestroy
 * unsubscribes through the same stored reference.
 */
#include "services/CrosspromoController.h"

#include "platform/core/Log.h"

namespace Brivo {

void CrosspromoController::Start() {
    boards_.Reset(BoardManager::Instance());
    if (BoardManager* boards = boards_.get())
        boards->OnBoardShow.Add(this, &CrosspromoController::HandleBoardShown);
}

void CrosspromoController::OnDestroy() {
    if (BoardManager* boards = boards_.get())
        boards->OnBoardShow.Remove(this, &CrosspromoController::HandleBoardShown);
}

bool CrosspromoController::IsBoardWithCrosspromo(BoardManager::Board board) {
    for (std::size_t i = 0; i < boardsWithCrosspromoVideo.size(); ++i) {
        if (boardsWithCrosspromoVideo[i] != board)
            continue;
        // With no position at this index the answer is still true and currentPositions keeps its
        // earlier value.
        if (i < positions.size())
            currentPositions = positions[i];
        return true;
    }
    return false;
}

void CrosspromoController::Instance_VideoFailEvent() {
    engine::Log::Error("[Zelmo] Qelp VideoFail");
}

}  // namespace Brivo
