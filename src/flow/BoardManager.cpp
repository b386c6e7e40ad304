/*
 * Moves the screen from one board to another and tells listeners about each change. The work is
 * done in ShowBoard, which the static Show and ShowBoardOver both lead to. While boards with
 * dontHideOther pile up, shownBeneath_ records what is still visible under them; the next board
 * without that flag hides those boards together with the current one. Listeners of OnBoardHide
 * still find the old board in currentBoard, listeners of OnBoardShow the new one.
 */
#include "flow/BoardManager.h"

#include <string>

#include "flow/BoardAnim.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"

namespace Brivo {

BoardManager* BoardManager::Instance() {
    return engine::Singleton<BoardManager>::Get("BoardManager");
}

// Null stands for none (-1), an index past the end of the list and an empty slot alike, so callers
// test the result. ShowBoard still switches currentBoard and raises both events when the new board
// has no element.
BoardAnim* BoardManager::BoardOf(Board board) const {
    const int index = static_cast<int>(board);
    if (index < 0 || index >= static_cast<int>(boards.size()))
        return nullptr;
    return boards[static_cast<std::size_t>(index)].get();
}

bool BoardManager::IsCurrent(Board board) {
    const BoardManager* boards = Instance();
    return boards && boards->CurrentBoardIs(board);
}

void BoardManager::Show(Board board) {
    if (BoardManager* boards = Instance())
        boards->ShowBoard(board);
}

void BoardManager::ShowBoardOver(Board newBoard, Board& back) {
    // Must be read before ShowBoard overwrites currentBoard. Shop over mainMenu stores mainMenu;
    // asking for shop again leaves mainMenu there, otherwise going back would lead to shop itself.
    if (!CurrentBoardIs(newBoard))
        back = currentBoard;
    ShowBoard(newBoard);
}

void BoardManager::ShowBoard(Board newBoard) {
    const int index = static_cast<int>(newBoard);
    // Also keeps the index valid for shownBeneath_ below, and means none can't be made current
    // through here.
    if (index < 0 || index >= kBoardCount) {
        engine::Log::Error("[Zelmo] ShowBoard with no board: " + std::to_string(index));
        return;
    }
    BoardAnim* next = BoardOf(newBoard);
    const bool keepOthers = next && next->dontHideOther;
    if (currentBoard != Board::none) {
        if (keepOthers) {
            // Example: continueGamePopup with dontHideOther opens over gameplay, so slot 4 is set.
            // If loadingScreen follows without the flag, the popup and gameplay are both hidden.
            shownBeneath_[static_cast<std::size_t>(currentBoard)] = true;
        } else {
            if (BoardAnim* old = BoardOf(currentBoard))
                old->Hide();
            // A popup keeps the board it opened over; what replaces the popup takes that board away too,
            // or the play overlay would stay on over the loading screen and the menu after a restart.
            for (int b = 0; b < kBoardCount; ++b) {
                if (!shownBeneath_[static_cast<std::size_t>(b)])
                    continue;
                shownBeneath_[static_cast<std::size_t>(b)] = false;
                // The new board may itself have been left beneath; it is shown further down, so it
                // is only unmarked here.
                if (b != index)
                    if (BoardAnim* beneath = BoardOf(static_cast<Board>(b)))
                        beneath->Hide();
            }
        }
    }
    // A board that keeps the others and is shown over itself was marked a moment ago; the current
    // board must not count as one beneath.
    shownBeneath_[static_cast<std::size_t>(index)] = false;
    OnBoardHide.Invoke(currentBoard);
    currentBoard = newBoard;
    if (next)
        next->Show();
    OnBoardShow.Invoke(newBoard);
}

void BoardManager::HideControlls() {
    if (BoardAnim* board = BoardOf(currentBoard))
        board->HideControls();
}

void BoardManager::ShowControlls() {
    // Shows the whole board, not just its controls, and raises no board events.
    if (BoardAnim* board = BoardOf(currentBoard))
        board->Show();
}

const char* BoardManager::ToString(Board board) {
    switch (board) {
        case Board::none:
            return "none";
        case Board::mainMenu:
            return "mainMenu";
        case Board::continueGamePopup:
            return "continueGamePopup";
        case Board::shop:
            return "shop";
        case Board::loadingScreen:
            return "loadingScreen";
        case Board::gameplay:
            return "gameplay";
        case Board::resultScreen:
            return "resultScreen";
        case Board::waitForPM:
            return "waitForPM";
        case Board::dailyBonus:
            return "dailyBonus";
        case Board::rateMePopup:
            return "rateMePopup";
        case Board::loadingAd:
            return "loadingAd";
    }
    return "unknown";
}

}  // namespace Brivo
