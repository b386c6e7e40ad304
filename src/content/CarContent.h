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

// What a skin carries besides its body, cabin and wheels.
enum CarExtra : std::uint32_t {
    kTwoTone = 1u << 0,     // the roof in the accent colour
    kStripes = 1u << 1,     // twin stripes over bonnet and roof in the accent colour
    kSpoiler = 1u << 2,     // a wing over the tail
    kOpenTop = 1u << 3,     // no roof: a windscreen and two seats
    kRoofSign = 1u << 4,    // a lit sign on the roof (a taxi's)
    kRoofRack = 1u << 5,    // two rails on the roof
    kBullBar = 1u << 6,     // a guard in front of the grille
    kSpareWheel = 1u << 7,  // a wheel on the tail
    kBed = 1u << 8,         // an open load bed behind the cabin
    kChrome = 1u << 9,      // chrome bumpers and hubs
    kLightBar = 1u << 10,   // a row of lamps on the roof
    kRollBar = 1u << 11,    // a hoop behind the seats
};

// One skin: its look, its collision capsule and what it pays on coins.
struct CarSkin {
    std::string_view name;
    std::uint32_t colour;
    float length, width, height;                  // of the lower shell
    float cabinLength, cabinHeight, cabinOffset;  // cabin on top; offset toward the nose (+) or tail (-)
    float wheelRadius;
    bool glow;  // a soft glow behind the car when the stop lights are on
    int coinMultiplier;
    std::uint32_t accent;  // second colour: roof, stripes, sign, wing
    std::uint32_t extras;  // CarExtra bits
};

// The skins in shop order; the body variants of the template follow it.
std::size_t CarSkinCount();
const CarSkin& CarSkinAt(std::size_t id);

// The look of skin `id` alone (body, cabin, wheels, lights, shadow) under `parent`, nose along the parent's
// -Z turned as in a car, for pictures of the skins.
engine::GameObject* BuildCarLook(std::size_t id, engine::Transform* parent);
// Registers "Prefabs/Car" with the current engine.
void RegisterCarContent();
// Builds one car from the template under `parent`.
engine::GameObject* BuildCar(engine::Transform* parent);
// The cannon with its template car (pool element 0), and the skid marks the cars lay. The praise text and its
// slide come from the gameplay board.
engine::GameObject* CreateCarsCannon(engine::Transform* parent, engine::Text* wowText,
                                     Brivo::GuiRectAnim* wowAnim);

}  // namespace content
