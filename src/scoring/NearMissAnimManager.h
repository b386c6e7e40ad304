// The near-miss reward: a train horn at once, then, 0.1 s of real time later unless a crash or a newer near
// miss cancels it, a rising near-miss text and one near miss counted for the level. The texts are a small
// pool built when the manager starts.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {
class GameObject;
}

namespace Brivo {

class NearMissTxtAnim;

class NearMissAnimManager : public engine::Behaviour {
  public:
    static constexpr float kRewardDelay = 0.1f;
    static constexpr float kHornVolume = 0.8f;

    // Logs "[Zelmo] NearMissAnimManager not found!" and gives null when there is none.
    static NearMissAnimManager* Instance();

    // The text template; it is pool element 0 itself.
    engine::GameObject* firstObject = nullptr;
    int buforLength = 1;
    std::vector<NearMissTxtAnim*> txtsBufor;
    int buforIndex = 0;

    void Start() override;

    void ShowNearMiss();
    void CancelNearMiss();
    NearMissTxtAnim* GetTxtAnim();

  private:
    engine::Routine NearMissCor();
};

}  // namespace Brivo
