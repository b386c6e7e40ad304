// The dimmer: a sprite in front of the scene carrying the background gradient, faded in over 0.5 s of real
// time when a level is restarted and out when a new level is ready on its first platform or a run starts. It
// takes the colours of the current set when a fade starts; a set that changes meanwhile is picked up by the
// next fade.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Material;
class SpriteRenderer;
}  // namespace engine

namespace Brivo {

class FallingBallColorManager;

class GradientMaskController : public engine::Behaviour {
  public:
    static constexpr float kFadeSpeed = 2.0f;

    engine::Ref<FallingBallColorManager> colorManager;
    engine::Ref<engine::SpriteRenderer> rend;
    std::shared_ptr<engine::Material> mat;
    std::string colorTopName = "_ColorTop";
    std::string colorBottomName = "_ColorBot";
    bool show = true;

    void Awake() override;
    void OnDestroy() override;

    void ShowDimmer();
    void HideDimmer();

  private:
    engine::Routine ShowHideCor(bool showUp);
    void HandleLevelLoadIsDone();
    // The dimmer hears the win and colour-set changes but leaves its look alone: colours are taken only when
    // a fade starts.
    void HandleGameWin() {}
    void HandleColorChange() {}

    engine::Ref<FallingBallColorManager> subscribedColorManager_;
};

}  // namespace Brivo
