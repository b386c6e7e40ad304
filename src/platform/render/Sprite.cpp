/*
 * Builds the shared, read-only sprites: the procedural shapes and icons go through Make, which
 * clamps their proportions, while Picture fills its own object because it carries a model and a
 * view.
 */
#include "platform/render/Sprite.h"

#include <utility>

#include "platform/core/Math.h"

namespace engine {

namespace {
std::shared_ptr<const Sprite> Make(std::string name, Sprite::Shape shape, float cornerRadius,
                                   float thickness) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->shape = shape;
    // Two corners on the shorter side can take at most half of it each, so a radius of 0.8 is
    // stored as 0.5.
    sprite->cornerRadius = Mathf::Clamp(cornerRadius, 0.0f, 0.5f);
    sprite->thickness = Mathf::Clamp01(thickness);
    return sprite;
}
}  // namespace

std::shared_ptr<const Sprite> Sprite::Rectangle(std::string name) {
    // Factories without a thickness parameter pass 0.2, the same value as the member's default.
    return Make(std::move(name), Shape::Rectangle, 0, 0.2f);
}
std::shared_ptr<const Sprite> Sprite::RoundedRectangle(std::string name, float cornerRadius) {
    return Make(std::move(name), Shape::RoundedRectangle, cornerRadius, 0.2f);
}
std::shared_ptr<const Sprite> Sprite::Circle(std::string name) {
    return Make(std::move(name), Shape::Circle, 0, 0.2f);
}
std::shared_ptr<const Sprite> Sprite::SoftCircle(std::string name) {
    return Make(std::move(name), Shape::SoftCircle, 0, 0.2f);
}
std::shared_ptr<const Sprite> Sprite::Ring(std::string name, float thickness) {
    // Make limits the thickness, so 1.5 is stored as 1, a filled circle.
    return Make(std::move(name), Shape::Ring, 0, thickness);
}
std::shared_ptr<const Sprite> Sprite::Icon(std::string name) {
    return Make(std::move(name), Shape::Icon, 0, 0.2f);
}
std::shared_ptr<const Sprite> Sprite::Picture(std::string name, std::shared_ptr<const MeshSet> model,
                                              PictureView view) {
    // Corner radius and thickness keep their member defaults here.
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->shape = Shape::Picture;
    sprite->model = std::move(model);
    sprite->view = view;
    return sprite;
}

}  // namespace engine
