// Small helpers the content uses to lay out UI elements on a canvas (sizes and positions in canvas units).
#pragma once

#include <memory>
#include <string>

#include "flow/GuiRectAnim.h"
#include "platform/core/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
struct Sprite;
class Text;
class Transform;
}  // namespace engine

namespace content {

// A UI element: an object with a rectangle of `size`, centred at `position` in its parent.
engine::GameObject* Element(std::string name, engine::Transform* parent, engine::Vector2 position,
                            engine::Vector2 size);
engine::Image* AddImage(engine::GameObject* object, engine::Color color,
                        std::shared_ptr<const engine::Sprite> sprite = nullptr);
engine::Text* AddText(engine::GameObject* object, std::string text, float fontSize, engine::Color color,
                      bool bold = false);
// An element holding only a text.
engine::Text* Label(std::string name, engine::Transform* parent, engine::Vector2 position,
                    engine::Vector2 size, std::string text, float fontSize, engine::Color color,
                    bool bold = false);
// A button element named after the handler its click calls, drawn as a `sprite` (a pill when null) in
// `color`.
engine::Button* AddButton(std::string handlerName, engine::Transform* parent, engine::Vector2 position,
                          engine::Vector2 size, engine::Color color,
                          std::shared_ptr<const engine::Sprite> sprite = nullptr);
// Moves `object` to just after its sibling named `siblingName` (hierarchy order is draw order); at the end
// when there is none.
void PlaceAfterSibling(engine::GameObject* object, const std::string& siblingName);
// Makes an element slide in from, and out to, the screen edge `direction`.
Brivo::GuiRectAnim* AddSlide(engine::GameObject* object, Brivo::GuiRectAnim::AnimDirection direction,
                             float speed = 0.5f);

}  // namespace content
