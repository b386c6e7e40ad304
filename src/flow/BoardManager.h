// Switches the screen boards: exactly one board is current; each switch raises OnBoardHide with the old board
// and OnBoardShow with the new one before ShowBoard returns.
#pragma once

#include <array>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace Brivo {

class BoardAnim;

class BoardManager : public engine::Behaviour {
  public:
    enum class Board : int {
        none = -1,
        mainMenu = 0,
        continueGamePopup = 1,
        shop = 2,
        loadingScreen = 3,
        gameplay = 4,
        resultScreen = 5,
        waitForPM = 6,
        dailyBonus = 7,
        rateMePopup = 8,
        loadingAd = 9,
    };
    static constexpr int kBoardCount = 10;

    static BoardManager* Instance();
    // The board manager shows `board`; false while there is none.
    static bool IsCurrent(Board board);
    // Shows `board` on the board manager; nothing while there is none.
    static void Show(Board board);

    // Indexed by the Board value.
    std::vector<engine::Ref<BoardAnim>> boards;
    Board currentBoard = Board::mainMenu;
    engine::Event<Board> OnBoardShow;
    engine::Event<Board> OnBoardHide;

    void ShowBoard(Board newBoard);
    // Shows `newBoard` and keeps in `back` the board it covers, to go back to; showing a board over itself
    // keeps `back` as it was.
    void ShowBoardOver(Board newBoard, Board& back);
    bool CurrentBoardIs(Board board) const { return currentBoard == board; }
    Board CurrentBoard() const { return currentBoard; }
    void HideControlls();
    void ShowControlls();

    // The enumeration name ("mainMenu"), "none" for none and "unknown" outside the enumeration.
    static const char* ToString(Board board);

  private:
    BoardAnim* BoardOf(Board board) const;

    // Boards left showing under the current one by a board that keeps the others (a popup).
    std::array<bool, kBoardCount> shownBeneath_{};
};

}  // namespace Brivo
