// A pool of name labels with flags above the scene, built when the manager is made and kept hidden: every
// level load hides them all, and nothing in the game fills them (GenerateRandomLabels does nothing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {
struct Sprite;
}

namespace Brivo {

class MultiplayerLabel;

// Names from fromNameID to toNameID would carry the flag flagID; nothing reads it.
struct FixedFlagID {
    int fromNameID = 0;
    int toNameID = 0;
    int flagID = 0;
};

class MultiplayerManager : public engine::Behaviour {
  public:
    // Names, one a line.
    std::string namesFile;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<const engine::Sprite>> flagSprites;
    int labelsBufferLength = 10;
    std::vector<MultiplayerLabel*> labels;
    std::vector<FixedFlagID> fixedFlagID;

    // Splits the names, subscribes to the level loads, and fills the pool: the label of the first child,
    // then copies of that child under the manager.
    void Awake() override;
    void OnDestroy() override;
    void GenerateRandomLabels();

  private:
    void HandleLevelLoadStarts();
    void HandleLevelLoadIsDone();
};

}  // namespace Brivo
