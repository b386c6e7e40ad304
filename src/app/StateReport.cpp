#include "app/StateReport.h"

#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/Singleton.h"
#include "platform/Time.h"

namespace app {

TraceFields StateReport::Build() const {
    using namespace Brivo;
    TraceFields f;
    BoardManager* boards = engine::Singleton<BoardManager>::Get("BoardManager", false);
    GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false);
    f.Add("board", boards ? BoardManager::ToString(boards->CurrentBoard()) : "none");
    f.Add("level", LevelManager::currentLevelID());
    f.Add("chunk", LevelManager::currentLevelChunkID);
    f.Add("gameIsRunning", game && game->gameIsRunning);
    f.Add("gameOver", game && game->gameOver);
    f.Add("gameWin", game && game->gameWin);
    f.Add("transition", game && game->transitionToAnotherPlatform);
    f.Add("allowTapToDrive", game && game->allowTapToDrive);
    f.Add("timeScale", engine::Time::timeScale());
    return f;
}

}  // namespace app
