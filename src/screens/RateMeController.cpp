#include "screens/RateMeController.h"

#include "flow/LevelManager.h"
#include "platform/core/OperatingSystem.h"
#include "platform/core/Singleton.h"
#include "platform/store/Prefs.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

}  // namespace

RateMeController* RateMeController::Instance() {
    return engine::Singleton<RateMeController>::Get("RateMeController");
}

bool RateMeController::TryShow() {
    if (engine::Prefs::GetInt(kCanShowKey, 1) != 1 || LevelManager::currentLevelID() < kFirstLevelID)
        return false;
    BoardManager* boards = BoardManager::Instance();
    if (!boards)
        return false;
    // Stored at once: the prompt never comes back, even if the game is left while it shows.
    engine::Prefs::SetInt(kCanShowKey, 0);
    engine::Prefs::Save();
    boardToBack = boards->CurrentBoard();
    boards->ShowBoard(Board::rateMePopup);
    return true;
}

void RateMeController::Button_YES() {
    if (!BoardManager::IsCurrent(Board::rateMePopup))
        return;
    // A store link that cannot be opened is logged by the system; the prompt closes either way.
    engine::OperatingSystem::OpenStorePage(engine::OperatingSystem::ApplicationId());
    Close();
}

void RateMeController::Button_NO() {
    if (!BoardManager::IsCurrent(Board::rateMePopup))
        return;
    Close();
}

void RateMeController::Close() {
    BoardManager* boards = BoardManager::Instance();
    if (!boards)
        return;
    const Board back =
        boardToBack == Board::none || boardToBack == Board::rateMePopup ? Board::mainMenu : boardToBack;
    boards->ShowBoard(back);
}

}  // namespace Brivo
