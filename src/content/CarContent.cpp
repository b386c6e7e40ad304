#include "content/CarContent.h"

#include "content/CollisionLayers.h"
#include "content/Materials.h"

#include <array>
#include <memory>
#include <string>

#include "cars/Car.h"
#include "cars/CarBody.h"
#include "cars/CarsCannon.h"
#include "flow/GuiRectAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkidMarks.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace content {

using namespace engine;

namespace {

// Body-local axes: the nose points along +X (the body's rest yaw of -90 turns it to the car's forward).
// Common skins pay single coins, rare ones double, legendary ones triple.
const std::array<CarSkin, 24> kSkins{{
    {"Coral Hatch", 0xF28482, 4.0f, 2.1f, 0.9f, 2.0f, 0.8f, -0.3f, 0.42f, false, 1},
    {"Sky Sedan", 0x84A5F2, 4.4f, 2.1f, 0.8f, 2.2f, 0.75f, -0.2f, 0.42f, false, 1},
    {"Mint Wagon", 0x7FC8A9, 4.5f, 2.1f, 0.85f, 2.8f, 0.8f, -0.5f, 0.42f, false, 1},
    {"Butter Van", 0xF2C46D, 4.3f, 2.2f, 1.0f, 3.1f, 1.1f, -0.4f, 0.44f, false, 1},
    {"Lilac Coupe", 0xBA8CDB, 4.2f, 2.0f, 0.7f, 1.8f, 0.6f, -0.4f, 0.4f, false, 1},
    {"Peach Mini", 0xF7B89C, 3.4f, 1.9f, 0.9f, 1.8f, 0.8f, -0.2f, 0.38f, false, 1},
    {"Teal Pickup", 0x4DB6AC, 4.6f, 2.2f, 0.9f, 1.5f, 0.85f, 0.6f, 0.48f, false, 1},
    {"Slate Jeep", 0x78909C, 4.0f, 2.2f, 1.1f, 2.3f, 0.9f, -0.4f, 0.52f, false, 1},
    {"Rose Cabrio", 0xF06292, 4.2f, 2.0f, 0.75f, 1.2f, 0.45f, -0.6f, 0.4f, false, 1},
    {"Lime Buggy", 0xAED581, 3.6f, 2.1f, 0.6f, 1.4f, 0.6f, -0.5f, 0.55f, false, 1},
    {"Sand Taxi", 0xFFD54F, 4.4f, 2.1f, 0.85f, 2.3f, 0.8f, -0.2f, 0.42f, false, 1},
    {"Cloud Estate", 0xECEFF1, 4.6f, 2.1f, 0.85f, 3.0f, 0.8f, -0.5f, 0.42f, false, 1},
    {"Ruby Racer", 0xD32F2F, 4.4f, 2.1f, 0.6f, 1.6f, 0.55f, -0.6f, 0.44f, true, 2},
    {"Cobalt GT", 0x1E63B8, 4.5f, 2.1f, 0.65f, 1.8f, 0.55f, -0.5f, 0.44f, true, 2},
    {"Jade SUV", 0x2E8B6E, 4.6f, 2.3f, 1.1f, 2.8f, 0.95f, -0.3f, 0.52f, false, 2},
    {"Amber Truck", 0xE69A28, 4.8f, 2.3f, 1.1f, 1.7f, 1.0f, 1.0f, 0.54f, false, 2},
    {"Plum Limo", 0x7B3F8C, 5.0f, 2.1f, 0.8f, 3.2f, 0.7f, -0.3f, 0.42f, true, 2},
    {"Ocean Bus", 0x3FA7D6, 5.0f, 2.3f, 1.2f, 4.2f, 1.2f, -0.2f, 0.46f, false, 2},
    {"Pumpkin Rally", 0xF57C00, 4.1f, 2.1f, 0.85f, 2.0f, 0.75f, -0.3f, 0.5f, false, 2},
    {"Ice Roadster", 0xB3E5FC, 4.0f, 2.0f, 0.6f, 1.0f, 0.45f, -0.7f, 0.42f, true, 2},
    {"Gold Classic", 0xD4A017, 4.6f, 2.1f, 0.9f, 2.0f, 0.85f, -0.4f, 0.5f, true, 3},
    {"Night Shadow", 0x37324A, 4.5f, 2.1f, 0.55f, 1.7f, 0.5f, -0.5f, 0.44f, true, 3},
    {"Pearl Dream", 0xFFF3E0, 4.7f, 2.2f, 0.7f, 2.1f, 0.6f, -0.5f, 0.46f, true, 3},
    {"Neon Rocket", 0x00E5A0, 4.3f, 2.0f, 0.5f, 1.4f, 0.5f, -0.9f, 0.42f, true, 3},
}};

constexpr Color kStopLightOn{1.0f, 0.16f, 0.1f, 1};
constexpr Color kStopLightOff{0.38f, 0.08f, 0.08f, 1};
constexpr float kGround = 0.1f;  // the cars' root sits at ground level; the shell rides on its wheels

struct CarMaterials {
    std::array<std::shared_ptr<Material>, kSkins.size()> paint;
    std::shared_ptr<Material> window, tyre, stopLight;
};

const CarMaterials& Materials() {
    static const CarMaterials m = [] {
        CarMaterials c;
        for (std::size_t i = 0; i < kSkins.size(); ++i)
            c.paint[i] =
                MakeMaterial("CarPaint" + std::to_string(i), Color::Hex(kSkins[i].colour), Glossy(0.3f));
        c.window = MakeMaterial("CarWindow", Color::Hex(0x3D4657), Glossy(0.5f));
        c.tyre = MakeMaterial("CarTyre", Color::Hex(0x2B2B30), Matte());
        // Named so that each car finds its stop-light slots and gives them one instance of its own.
        Surface lamp = Glossy(0);
        lamp.emission = 0.5f;
        c.stopLight = MakeMaterial("CarStoplight", kStopLightOff, lamp);
        return c;
    }();
    return m;
}

GameObject* Part(const std::string& name, Transform* parent, const std::shared_ptr<const Mesh>& mesh,
                 const std::shared_ptr<Material>& material, Vector3 position, Vector3 scale,
                 Vector3 euler = {}) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(scale);
    if (euler != Vector3::zero())
        go->transform()->SetLocalEulerAngles(euler);
    auto* rend = go->AddComponent<MeshRenderer>();
    rend->mesh = mesh;
    rend->SetSharedMaterial(material);
    return go;
}

Brivo::CarBody* BuildBody(std::size_t id, Transform* body, Transform* disabledParent) {
    const CarSkin& s = kSkins[id];
    const CarMaterials& m = Materials();
    GameObject* variant = GameObject::Create("Body" + std::to_string(id), body);
    auto* carBody = variant->AddComponent<Brivo::CarBody>();

    const float shellY = kGround + s.wheelRadius + s.height * 0.5f - 0.15f;
    GameObject* shell = Part("Shell", variant->transform(), Mesh::Box(), m.paint[id], {0, shellY, 0},
                             {s.length, s.height, s.width});
    // Children of the scaled shell are placed in world units through a neutral holder.
    GameObject* top = GameObject::Create("Top", variant->transform());
    const float cabinY = shellY + s.height * 0.5f + s.cabinHeight * 0.5f;
    Part("Cabin", top->transform(), Mesh::Box(), m.paint[id], {s.cabinOffset, cabinY, 0},
         {s.cabinLength, s.cabinHeight, s.width * 0.86f});
    Part("Windows", top->transform(), Mesh::Box(), m.window, {s.cabinOffset, cabinY + 0.02f, 0},
         {s.cabinLength + 0.06f, s.cabinHeight * 0.62f, s.width * 0.88f});
    for (float side : {-1.0f, 1.0f})
        Part("Stoplight", shell->transform(), Mesh::Box(), m.stopLight, {-0.505f, 0.2f, side * 0.34f},
             {0.02f, 0.25f, 0.18f});
    carBody->bodyTrans = shell->transform();

    const float axle = s.length * 0.5f - s.wheelRadius - 0.25f;
    for (float x : {axle, -axle}) {
        for (float side : {-1.0f, 1.0f}) {
            // The wheel placement touches the ground, where its skid marks go; the tyre stands on it.
            GameObject* wheel = GameObject::Create("Wheel", variant->transform());
            wheel->transform()->SetLocalPosition({x, kGround, side * (s.width * 0.5f - 0.12f)});
            Part("Tyre", wheel->transform(), Mesh::Cylinder(14), m.tyre, {0, s.wheelRadius, 0},
                 {s.wheelRadius * 2, 0.34f, s.wheelRadius * 2}, {90, 0, 0});
            carBody->wheelsTrans.push_back(wheel->transform());
        }
    }
    if (s.glow) {
        GameObject* glow = GameObject::Create("Glow", variant->transform());
        glow->transform()->SetLocalPosition({-s.length * 0.5f - 0.4f, shellY, 0});
        auto* sprite = glow->AddComponent<SpriteRenderer>();
        sprite->sprite = Sprite::Circle("CarGlow");
        sprite->color = Color(1, 0.2f, 0.15f, 0.4f);
        sprite->size = {s.width * 1.3f, s.width * 1.3f};
        sprite->billboard = true;
        glow->SetActive(false);
        carBody->glowObject = glow;
    }
    carBody->capsuleColliderHeight = s.length;
    carBody->capsuleColliderRadius = s.width * 0.5f;
    carBody->capsuleColliderCenterZ = 0;
    carBody->myCoinMultiplier = s.coinMultiplier;
    carBody->disabledBodyParent = disabledParent;
    return carBody;
}

}  // namespace

std::size_t CarSkinCount() {
    return kSkins.size();
}

const CarSkin& CarSkinAt(std::size_t id) {
    return kSkins[id < kSkins.size() ? id : 0];
}

GameObject* BuildCar(Transform* parent) {
    GameObject* root = GameObject::Create("Car", parent);
    auto* capsule = root->AddComponent<CapsuleCollider>();
    capsule->SetDirection(2);
    capsule->SetCenter({0, 0, 0});
    root->SetLayer(kCarLayer);
    auto* car = root->AddComponent<Brivo::Car>();
    car->stopLightOn = kStopLightOn;
    car->stopLightOff = kStopLightOff;

    GameObject* carParent = GameObject::Create("CarParent", root->transform());
    GameObject* body = GameObject::Create("Body", carParent->transform());
    body->transform()->SetLocalRotation(car->bodyIdent);
    GameObject* disabled = GameObject::Create("DisabledBodies", root->transform());
    disabled->SetActive(false);
    for (std::size_t id = 0; id < kSkins.size(); ++id)
        BuildBody(id, body->transform(), disabled->transform());
    car->carParent = carParent->transform();
    car->body = body->transform();
    return root;
}

void RegisterCarContent() {
    Resources::Register(kCarPrefab, BuildCar);
}

GameObject* CreateCarsCannon(Transform* parent, Text* wowText, Brivo::GuiRectAnim* wowAnim) {
    RegisterCarContent();
    GameObject* skid = GameObject::Create("SkidMarks", parent);
    skid->AddComponent<SkidMarks>();
    GameObject* cannonObject = GameObject::Create("CarsCannon", parent);
    auto* cannon = cannonObject->AddComponent<Brivo::CarsCannon>();
    cannon->firstCarObject = Instantiate(Resources::Load(kCarPrefab), cannonObject->transform());
    cannon->wowTxtText = wowText;
    cannon->wowTxtAnim = wowAnim;
    // The widest lot (32 places) plus a full queue plus the cars still leaving the previous platform.
    cannon->buforLength = 32 + cannon->carsQueueCount + 8;
    return cannonObject;
}

}  // namespace content
