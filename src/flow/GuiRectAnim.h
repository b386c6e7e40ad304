// Slides one user-interface element in from, and out to, a screen edge on real time. The hidden position lies
// just past the edge: half the canvas plus half the element plus a margin (zakladka) of both. The per-frame
// step runs only during an animation; each frame it covers a growing share of the remaining way, so the
// element starts slowly and arrives at the latest 1 / speed seconds after the start.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Rect.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace Brivo {

class GuiImageAnim;

class GuiRectAnim : public engine::Behaviour {
  public:
    enum class AnimDirection : int { up = 0, down = 1, right = 2, left = 3, custom = 4 };
    using Callback = std::function<void()>;

    AnimDirection myDirection = AnimDirection::up;
    bool useOppositeExitDirection = false;
    engine::Vector2 hideOrDeltaPos{};
    float speed = 0.5f;
    bool hideImmediatelyAtAwake = false;
    bool showShowAnimAtAwake = false;
    bool disableObjectOnHide = false;
    bool show = false;
    bool dontChangeButton = false;
    float zakladka = 0.01f;
    std::vector<engine::Ref<GuiImageAnim>> relatedImageAnims;
    std::vector<engine::Ref<engine::GameObject>> relatedObjects;

    void Awake() override;
    void Update() override;

    // The callback runs when the animation starts, not when it ends.
    virtual void Show(const Callback& callback = {});
    virtual void Hide(const Callback& callback = {});
    virtual void ShowImmediately();
    virtual void HideImmediately();

    void SetShowPosition(engine::Vector3 position);
    void EditPositions(engine::Vector3 delta);
    void EditHideDeltaPosition(engine::Vector2 delta);

    engine::Vector3 showPosition() const { return showPos_; }
    engine::Vector3 hidePosition() const { return hidePos_; }
    engine::Vector3 oppositeHidePosition() const { return oppositeHidePos_; }
    bool animating() const { return enabled(); }

  private:
    // False when there is no canvas above the element (the element is then deactivated).
    bool SetUp();
    void RecomputeHidePosition();
    void SetButtonInteractable(bool interactable);
    void ShowRelated(bool shown);

    engine::Ref<engine::Button> button_;
    engine::Rect canvasRect_{};
    engine::Rect rect_{};
    engine::Vector3 showPos_{};
    engine::Vector3 hidePos_{};
    engine::Vector3 oppositeHidePos_{};
    float animStart_ = 0;
    bool setUp_ = false;
    bool firstShow_ = true;
};

}  // namespace Brivo
