// Picks the colour set of a level from the level index (set i modulo the number of sets), paints the
// background gradient with it, tells listeners when the set changes, and mixes from the set's two colours the
// fog and screen colour the camera uses on the main menu and during play.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace engine {
class Material;
}

namespace Brivo {

class FallingBallColorManager : public engine::Behaviour {
  public:
    // One colour set: the top and the bottom of the vertical background gradient.
    struct ColorSettings {
        engine::Color gradientUp = engine::Color::white();
        engine::Color gradientDown = engine::Color::white();
    };

    static constexpr const char* kColorTop = "_ColorTop";
    static constexpr const char* kColorBot = "_ColorBot";
    static constexpr float kMainMenuFogMix = 0.58f;
    static constexpr float kGameplayFogMix = 0.87f;

    // Logs "[Zelmo] FallingBallColorManager not found!" and gives null when there is none.
    static FallingBallColorManager* Instance();

    std::shared_ptr<engine::Material> bgGradientMaterial;
    engine::Event<> OnColorChange;
    std::vector<ColorSettings> colors;
    int currentColorSettingsID = -1;
    int lastColorSettingsID = -1;

    void Start() override;
    void OnDestroy() override;

    // colors[currentColorSettingsID modulo the number of sets]; white on white without sets.
    ColorSettings CurrentColorSettings() const;
    // The index into `colors` of the current set; -1 without sets.
    int CurrentColorSetIndex() const;
    void UpdateColors();
    engine::Color FogColorMainMenu() const;
    engine::Color FogColorGameplay() const;

  private:
    void HandleLevelLoadIsDone();
};

}  // namespace Brivo
