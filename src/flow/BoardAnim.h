// Shows or hides every element of one screen board together: its sliding panels, its fading images (the
// dimmers) and its controls. Every board starts hidden.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Brivo {

class GuiImageAnim;
class GuiRectAnim;

class BoardAnim : public engine::Behaviour {
  public:
    bool dontHideOther = false;
    std::vector<engine::Ref<GuiRectAnim>> guiRectAnims;
    std::vector<engine::Ref<GuiImageAnim>> guiImageAnims;
    std::vector<engine::Ref<GuiRectAnim>> controllsAnims;
    bool isShown = false;

    void Awake() override;

    void Show();
    void Hide();
    void ShowWithoutAnim();
    void HideImmediately();
    void HideControls();
    void HideControlsImmediately();
    void HideWithoutDimmers();
};

}  // namespace Brivo
