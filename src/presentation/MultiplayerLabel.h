// A name label with a flag and a background plate above the scene. Hidden from the moment it is made; shown
// only by InitLabel, which nothing in the game calls.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
struct Sprite;
}  // namespace engine

namespace Brivo {

class MultiplayerLabel : public engine::Behaviour {
  public:
    static constexpr float kDepthOffset = 0.2f;
    static constexpr float kPlateOffset = 7.7f;

    engine::TextMesh* text = nullptr;
    engine::SpriteRenderer* flagRenderer = nullptr;
    engine::SpriteRenderer* bgSprite = nullptr;

    void Awake() override;
    // Shows `name` with its flag at `pos` (0.2 deeper), the plate's x at the text's width less 7.7.
    void InitLabel(const std::string& name, std::shared_ptr<const engine::Sprite> sprite,
                   engine::Vector3 pos);
    // Sum of the advances of the text's characters in its font at its size and style, times its character
    // size, times 0.1; characters without glyph information count 0.
    static float GetWidth(const engine::TextMesh& mesh);
    void Disable();
};

}  // namespace Brivo
