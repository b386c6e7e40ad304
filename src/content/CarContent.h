// The car side of the content: the car template "Prefabs/Car" (root with its collision capsule, the drift
// pivots and one body variant per skin), the skin table the shop will sell, and the car cannon object of the
// main scene with its pool template and the skid-mark renderer.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace Brivo {
class GuiRectAnim;
}

namespace content {

inline constexpr const char* kCarPrefab = "Prefabs/Car";

// One skin: its look, its collision capsule and what it pays on coins.
struct CarSkin {
    std::string_view name;
    std::uint32_t colour;
    float length, width, height;                  // of the lower shell
    float cabinLength, cabinHeight, cabinOffset;  // cabin on top; offset toward the nose (+) or tail (-)
    float wheelRadius;
    bool glow;  // a soft glow behind the car when the stop lights are on
    int coinMultiplier;
};

// The skins in shop order; the body variants of the template follow it.
std::size_t CarSkinCount();
const CarSkin& CarSkinAt(std::size_t id);

// Registers "Prefabs/Car" with the current engine.
void RegisterCarContent();
// Builds one car from the template under `parent`.
engine::GameObject* BuildCar(engine::Transform* parent);
// The cannon with its template car (pool element 0), and the skid marks the cars lay. The praise text and its
// slide come from the gameplay board.
engine::GameObject* CreateCarsCannon(engine::Transform* parent, engine::Text* wowText,
                                     Brivo::GuiRectAnim* wowAnim);

}  // namespace content
