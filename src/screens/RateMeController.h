// The rate-me prompt (board rateMePopup): asks once per installation, at the first won level whose id is 3
// or more, to rate the game in the store, and closes back onto the board it opened over.
#pragma once

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"

namespace Brivo {

class RateMeController : public engine::Behaviour {
  public:
    static RateMeController* Instance();

    // 1 while the prompt may still be shown, 0 once it has been.
    static constexpr const char* kCanShowKey = "csr";
    static constexpr int kFirstLevelID = 3;

    BoardManager::Board boardToBack = BoardManager::Board::none;

    // Shows the prompt if allowed; answers whether it did.
    bool TryShow();
    void Button_YES();
    void Button_NO();

  private:
    void Close();
};

}  // namespace Brivo
