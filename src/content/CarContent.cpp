/*
 * Builds the cars out of simple parts from one table of skins, and sets up the cannon with its
 * template car. A skin's index is its id throughout: it picks the table row, the paint and accent
 * materials and the name of the body variant. BuildCar makes the prefab with a variant for each
 * skin, while BuildCarLook makes one variant alone; both go through BuildBody, which sets the
 * heights and has BuildTop add the parts above the shell. The materials are made on first use and
 * then shared between cars. The prefab must be registered before it is loaded, which
 * CreateCarsCannon takes care of.
 */
#include "content/CarContent.h"

#include "content/BlobShadow.h"
#include "content/CollisionLayers.h"
#include "content/Materials.h"
#include "content/Shapes.h"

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
    {"Coral Hatch", 0xF28482, 4.0f, 2.1f, 0.9f, 2.0f, 0.8f, -0.3f, 0.42f, false, 1, 0xFFF4EC, kRoofRack},
    {"Sky Sedan", 0x84A5F2, 4.4f, 2.1f, 0.8f, 2.2f, 0.75f, -0.2f, 0.42f, false, 1, 0xFFFFFF, kChrome},
    {"Mint Wagon", 0x7FC8A9, 4.5f, 2.1f, 0.85f, 2.8f, 0.8f, -0.5f, 0.42f, false, 1, 0x3F4A5A, kRoofRack},
    {"Butter Van", 0xF2C46D, 4.3f, 2.2f, 1.0f, 3.1f, 1.1f, -0.4f, 0.44f, false, 1, 0xFFFFFF, kTwoTone},
    {"Lilac Coupe", 0xBA8CDB, 4.2f, 2.0f, 0.7f, 1.8f, 0.6f, -0.4f, 0.4f, false, 1, 0xFFFFFF, kStripes},
    {"Peach Mini", 0xF7B89C, 3.4f, 1.9f, 0.9f, 1.8f, 0.8f, -0.2f, 0.38f, false, 1, 0xFFFFFF,
     kTwoTone | kStripes},
    {"Teal Pickup", 0x4DB6AC, 4.6f, 2.2f, 0.9f, 1.5f, 0.85f, 0.6f, 0.48f, false, 1, 0x37474F, kBed},
    {"Slate Jeep", 0x78909C, 4.0f, 2.2f, 1.1f, 2.3f, 0.9f, -0.4f, 0.52f, false, 1, 0x37474F,
     kRoofRack | kSpareWheel | kBullBar},
    {"Rose Cabrio", 0xF06292, 4.2f, 2.0f, 0.75f, 1.2f, 0.45f, -0.6f, 0.4f, false, 1, 0xFFF3E0,
     kOpenTop | kChrome},
    {"Lime Buggy", 0xAED581, 3.6f, 2.1f, 0.6f, 1.4f, 0.6f, -0.5f, 0.55f, false, 1, 0x33691E,
     kOpenTop | kRollBar},
    {"Sand Taxi", 0xFFD54F, 4.4f, 2.1f, 0.85f, 2.3f, 0.8f, -0.2f, 0.42f, false, 1, 0x263238,
     kRoofSign | kStripes},
    {"Cloud Estate", 0xECEFF1, 4.6f, 2.1f, 0.85f, 3.0f, 0.8f, -0.5f, 0.42f, false, 1, 0x5C6BC0,
     kTwoTone | kRoofRack},
    {"Ruby Racer", 0xD32F2F, 4.4f, 2.1f, 0.6f, 1.6f, 0.55f, -0.6f, 0.44f, true, 2, 0xFFFFFF,
     kStripes | kSpoiler},
    {"Cobalt GT", 0x1E63B8, 4.5f, 2.1f, 0.65f, 1.8f, 0.55f, -0.5f, 0.44f, true, 2, 0xFFFFFF,
     kStripes | kSpoiler},
    {"Jade SUV", 0x2E8B6E, 4.6f, 2.3f, 1.1f, 2.8f, 0.95f, -0.3f, 0.52f, false, 2, 0xE0F2F1,
     kRoofRack | kBullBar},
    {"Amber Truck", 0xE69A28, 4.8f, 2.3f, 1.1f, 1.7f, 1.0f, 1.0f, 0.54f, false, 2, 0x4E342E,
     kBed | kBullBar | kLightBar},
    {"Plum Limo", 0x7B3F8C, 5.0f, 2.1f, 0.8f, 3.2f, 0.7f, -0.3f, 0.42f, true, 2, 0x1B1B24,
     kTwoTone | kChrome},
    {"Ocean Bus", 0x3FA7D6, 5.0f, 2.3f, 1.2f, 4.2f, 1.2f, -0.2f, 0.46f, false, 2, 0xFFFFFF, kTwoTone},
    {"Pumpkin Rally", 0xF57C00, 4.1f, 2.1f, 0.85f, 2.0f, 0.75f, -0.3f, 0.5f, false, 2, 0x212121,
     kStripes | kLightBar | kSpoiler},
    {"Ice Roadster", 0xB3E5FC, 4.0f, 2.0f, 0.6f, 1.0f, 0.45f, -0.7f, 0.42f, true, 2, 0xFFFFFF,
     kOpenTop | kChrome},
    {"Gold Classic", 0xD4A017, 4.6f, 2.1f, 0.9f, 2.0f, 0.85f, -0.4f, 0.5f, true, 3, 0xFFF8E1,
     kTwoTone | kChrome},
    {"Night Shadow", 0x37324A, 4.5f, 2.1f, 0.55f, 1.7f, 0.5f, -0.5f, 0.44f, true, 3, 0xB388FF,
     kStripes | kSpoiler | kLightBar},
    {"Pearl Dream", 0xFFF3E0, 4.7f, 2.2f, 0.7f, 2.1f, 0.6f, -0.5f, 0.46f, true, 3, 0xC9A227,
     kTwoTone | kChrome},
    {"Neon Rocket", 0x00E5A0, 4.3f, 2.0f, 0.5f, 1.4f, 0.5f, -0.9f, 0.42f, true, 3, 0x1A1A2E,
     kStripes | kSpoiler},
}};

constexpr Color kStopLightOn{1.0f, 0.16f, 0.1f, 1};
constexpr Color kStopLightOff{0.38f, 0.08f, 0.08f, 1};
constexpr float kGround = 0.1f;  // the cars' root sits at ground level; the shell rides on its wheels

// paint and accent are indexed by skin id, so their size follows the table; the other materials
// serve all skins alike.
struct CarMaterials {
    std::array<std::shared_ptr<Material>, kSkins.size()> paint, accent;
    std::shared_ptr<Material> glass, tyre, hub, chrome, trim, seat, headlight, stopLight, signLamp;
};

// The set is a function-local static, so it is made once, at the first call, and lives until the
// program ends. BuildTop and BuildBody can therefore keep plain references into it.
const CarMaterials& Materials() {
    static const CarMaterials m = [] {
        CarMaterials c;
        for (std::size_t i = 0; i < kSkins.size(); ++i) {
            c.paint[i] =
                MakeMaterial("CarPaint" + std::to_string(i), Color::Hex(kSkins[i].colour), Glossy(0.3f));
            c.accent[i] =
                MakeMaterial("CarAccent" + std::to_string(i), Color::Hex(kSkins[i].accent), Glossy(0.25f));
        }
        c.glass = MakeMaterial("CarWindow", Color::Hex(0x41597A), Glossy(0.55f));
        c.tyre = MakeMaterial("CarTyre", Color::Hex(0x2B2B30), Matte());
        c.hub = MakeMaterial("CarHub", Color::Hex(0xB8BEC8), Glossy(0.3f));
        c.chrome = MakeMaterial("CarChrome", Color::Hex(0xE2E6EE), Glossy(0.8f));
        c.trim = MakeMaterial("CarTrim", Color::Hex(0x3A3C46), Matte());
        c.seat = MakeMaterial("CarSeat", Color::Hex(0x4A3B36), Matte());
        // Lamps light themselves; a matte surface keeps them in the matte parts' draw.
        Surface lamp = Matte();
        // headlight and signLamp are made while the emission is 0.9; it drops to 0.6 only after
        // them, for the stop lights, so the order of these lines matters.
        lamp.emission = 0.9f;
        c.headlight = MakeMaterial("CarHeadlight", Color::Hex(0xFFF6D5), lamp);
        c.signLamp = MakeMaterial("CarSignLamp", Color::Hex(0xFFE9A8), lamp);
        // Named so that each car finds its stop-light slots and gives them one instance of its own.
        lamp.emission = 0.6f;
        // Starts in the same colour that BuildCar hands to the car as stopLightOff, so a new car
        // has its lamps off.
        c.stopLight = MakeMaterial("CarStoplight", kStopLightOff, lamp);
        return c;
    }();
    return m;
}

// The parts above the shell, in body units (nose along +X, right along +Z).
void BuildTop(const CarSkin& s, std::size_t id, Transform* top, float shellY) {
    const CarMaterials& m = Materials();
    // shellY is the shell's centre, and the heights are stacked from its upper face. Coral Hatch
    // comes in with 0.82: shellTop is 0.82 + 0.45 = 1.27, the cabin's centre 1.67 and roofY 2.13.
    // The roof slab, centred 0.02 below roofY and 0.16 thick, runs from 2.03 to 2.19 and so
    // overlaps the cabin's top at 2.07 without a gap.
    const float shellTop = shellY + s.height * 0.5f;
    const float cabinY = shellTop + s.cabinHeight * 0.5f;
    const float roofY = shellTop + s.cabinHeight + 0.06f;
    const auto& roofPaint = (s.extras & kTwoTone) ? m.accent[id] : m.paint[id];
    // An open car gets no cabin, pillars or roof. kRollBar is read only inside this branch, so on
    // a closed skin the bit has no effect.
    if (s.extras & kOpenTop) {
        // A raked windscreen, two seats and, for a buggy, a hoop behind them.
        const float screenX = s.cabinOffset + s.cabinLength * 0.5f;
        Part("Windscreen", top, CabinMesh(), m.glass, {screenX, shellTop + 0.25f, 0},
             {0.35f, 0.5f, s.width * 0.84f}, {0, 0, 25});
        for (float side : {-1.0f, 1.0f})
            Part("Seat", top, SoftBox(), m.seat,
                 {s.cabinOffset - 0.1f, shellTop + 0.25f, side * s.width * 0.2f},
                 {0.6f, 0.5f, s.width * 0.3f});
        if (s.extras & kRollBar)
            for (float side : {-1.0f, 1.0f})
                Part("RollBar", top, Mesh::Box(), m.accent[id],
                     {s.cabinOffset - 0.55f, shellTop + 0.45f, side * s.width * 0.38f}, {0.12f, 0.9f, 0.12f});
        // The uprights are 0.9 tall and centred at 0.45, so they end at the height where this bar
        // is centred.
        if (s.extras & kRollBar)
            Part("RollBar", top, Mesh::Box(), m.accent[id], {s.cabinOffset - 0.55f, shellTop + 0.9f, 0},
                 {0.12f, 0.12f, s.width * 0.88f});
    } else {
        Part("Cabin", top, CabinMesh(), m.glass, {s.cabinOffset, cabinY, 0},
             {s.cabinLength, s.cabinHeight, s.width * 0.86f});
        // Long cabins have pillars between their windows, in the body colour.
        const int pillars = s.cabinLength > 3.5f ? 3 : s.cabinLength > 2.5f ? 1 : 0;
        for (int p = 0; p < pillars; ++p) {
            // Spaces the pillars evenly about the cabin's centre. Ocean Bus, with a cabin of 4.2,
            // gets three: 2.94 times -0.25, 0 and 0.25 gives -0.735, 0 and 0.735. The single
            // pillar of Butter Van lands at 0. Each pillar is one box across the car, so it serves
            // both sides.
            const float along =
                s.cabinLength * 0.7f * (static_cast<float>(p + 1) / static_cast<float>(pillars + 1) - 0.5f);
            Part("Pillar", top, Mesh::Box(), m.paint[id], {s.cabinOffset + along, cabinY, 0},
                 {0.16f, s.cabinHeight * 0.96f, s.width * 0.8f});
        }
        Part("Roof", top, RoundedBox(), roofPaint, {s.cabinOffset, roofY - 0.02f, 0},
             {s.cabinLength * 0.74f, 0.16f, s.width * 0.76f});
    }
    if (s.extras & kStripes) {
        // Over the bonnet (the flat top of the beveled shell) and along the roof.
        const float bonnet = s.length * 0.6f;
        for (float side : {-1.0f, 1.0f}) {
            // 0.02 thick and centred 0.005 above the shell, the stripe stands 0.015 clear, so its
            // top never shares a plane with the bonnet and flickers. The roof pair keeps the same
            // margin over the slab, which ends at roofY + 0.06.
            Part("Stripe", top, Mesh::Box(), m.accent[id], {0, shellTop + 0.005f, side * s.width * 0.11f},
                 {bonnet, 0.02f, s.width * 0.1f});
            if (!(s.extras & kOpenTop))
                Part("Stripe", top, Mesh::Box(), m.accent[id],
                     {s.cabinOffset, roofY + 0.065f, side * s.width * 0.11f},
                     {s.cabinLength * 0.7f, 0.02f, s.width * 0.1f});
        }
    }
    if (s.extras & kSpoiler) {
        const float x = -s.length * 0.5f + 0.3f;
        // The wing's underside is at 0.38 above the shell and the posts reach 0.4, so they meet
        // with a small overlap.
        Part("Wing", top, SoftBox(), m.accent[id], {x, shellTop + 0.42f, 0}, {0.45f, 0.08f, s.width * 0.94f});
        for (float side : {-1.0f, 1.0f})
            Part("WingPost", top, Mesh::Box(), m.trim, {x + 0.05f, shellTop + 0.2f, side * s.width * 0.32f},
                 {0.1f, 0.4f, 0.08f});
    }
    // The sign and the rack stand on roofY without a look at kOpenTop, so a skin that has either
    // needs a closed cabin, as those in the table do.
    if (s.extras & kRoofSign)
        Part("RoofSign", top, RoundedBox(), m.signLamp, {s.cabinOffset, roofY + 0.2f, 0},
             {0.4f, 0.28f, 0.9f});
    if (s.extras & kRoofRack)
        for (float side : {-1.0f, 1.0f})
            Part("RoofRack", top, Mesh::Box(), m.trim, {s.cabinOffset, roofY + 0.12f, side * s.width * 0.3f},
                 {s.cabinLength * 0.7f, 0.08f, 0.08f});
    if (s.extras & kLightBar) {
        // An open car has no roof to stand on, so there the bar's height is measured from the
        // shell.
        const float y = (s.extras & kOpenTop) ? shellTop + 1.0f : roofY + 0.14f;
        Part("LightBar", top, Mesh::Box(), m.trim, {s.cabinOffset + 0.2f, y - 0.03f, 0},
             {0.22f, 0.1f, s.width * 0.7f});
        // These are fractions of the bar's width, so the lamps spread with the car: at a width of
        // 2.3 the outer pair sits about 0.72 from the middle. The lamps reach 0.04 past the bar's
        // front.
        for (float z : {-0.45f, -0.15f, 0.15f, 0.45f})
            Part("Lamp", top, Mesh::Box(), m.headlight,
                 {s.cabinOffset + 0.32f, y + 0.04f, z * s.width * 0.7f}, {0.06f, 0.14f, 0.16f});
    }
    if (s.extras & kBed) {
        // An open bed from the cabin's back to the tail: a dark floor inside low walls.
        const float front = s.cabinOffset - s.cabinLength * 0.5f - 0.05f, back = -s.length * 0.5f + 0.12f;
        // The length is positive only while the cabin's back lies ahead of the tail, which is why
        // the skins with a bed have their cabin shifted toward the nose. Teal Pickup: front is 0.6
        // - 0.75 - 0.05 = -0.2 and back -2.3 + 0.12 = -2.18, giving a bed 1.98 long centred at
        // -1.19.
        const float length = front - back, centre = (front + back) * 0.5f;
        Part("BedFloor", top, Mesh::Box(), m.trim, {centre, shellTop + 0.01f, 0},
             {length, 0.02f, s.width * 0.8f});
        for (float side : {-1.0f, 1.0f})
            Part("BedWall", top, Mesh::Box(), m.paint[id], {centre, shellTop + 0.17f, side * s.width * 0.44f},
                 {length, 0.34f, 0.1f});
        Part("BedWall", top, Mesh::Box(), m.paint[id], {back, shellTop + 0.17f, 0},
             {0.1f, 0.34f, s.width * 0.88f});
    }
}

// Makes one skin's variant under `body` and fills in its CarBody. The id indexes the table
// unchecked, so callers must pass a valid one: BuildCar loops over the table and BuildCarLook
// turns a bad id into 0. disabledParent is only stored here; BuildCarLook passes null, having no
// place for parked bodies.
Brivo::CarBody* BuildBody(std::size_t id, Transform* body, Transform* disabledParent) {
    const CarSkin& s = kSkins[id];
    const CarMaterials& m = Materials();
    GameObject* variant = GameObject::Create("Body" + std::to_string(id), body);
    auto* carBody = variant->AddComponent<Brivo::CarBody>();

    // The wheel centres lie at kGround + wheelRadius, and the 0.15 sinks the shell's underside
    // that far below them for any wheel size or shell height. Coral Hatch: 0.1 + 0.42 + 0.45 -
    // 0.15 = 0.82, with the underside at 0.37 and the wheel centres at 0.52.
    const float shellY = kGround + s.wheelRadius + s.height * 0.5f - 0.15f;
    // The size becomes the shell's scale, which its children inherit, so the stop lights are
    // placed in fractions of it. Centred at -0.505 and 0.02 deep, they reach -0.515, just beyond
    // the tail at -0.5; on a shell 4.0 long that is 0.06 outside.
    GameObject* shell = Part("Shell", variant->transform(), RoundedBox(), m.paint[id], {0, shellY, 0},
                             {s.length, s.height, s.width});
    // Stop lights in shell units, on the tail.
    for (float side : {-1.0f, 1.0f})
        Part("Stoplight", shell->transform(), Mesh::Box(), m.stopLight, {-0.505f, 0.2f, side * 0.34f},
             {0.02f, 0.25f, 0.18f});
    carBody->bodyTrans = shell->transform();

    // Children of the scaled shell are placed in world units through a neutral holder.
    GameObject* top = GameObject::Create("Top", variant->transform());
    BuildTop(s, id, top->transform(), shellY);
    const auto& bumper = (s.extras & kChrome) ? m.chrome : m.trim;
    // Measured from the shell's underside, so the bumper, 0.26 tall, starts 0.03 above it on low
    // and tall shells alike.
    const float bumperY = shellY - s.height * 0.5f + 0.16f;
    for (float end : {-1.0f, 1.0f})
        Part("Bumper", top->transform(), SoftBox(), bumper, {end * (s.length * 0.5f + 0.02f), bumperY, 0},
             {0.22f, 0.26f, s.width + 0.04f});
    for (float side : {-1.0f, 1.0f})
        Part("Headlight", top->transform(), Mesh::Box(), m.headlight,
             {s.length * 0.5f + 0.01f, shellY + s.height * 0.12f, side * s.width * 0.32f},
             {0.06f, 0.2f, 0.38f});
    if (s.extras & kBullBar) {
        // Two uprights and a cross bar in front of the grille.
        for (float side : {-1.0f, 1.0f})
            Part("BullBar", top->transform(), Mesh::Box(), m.trim,
                 {s.length * 0.5f + 0.2f, shellY, side * s.width * 0.3f}, {0.1f, s.height * 0.8f, 0.1f});
        Part("BullBar", top->transform(), Mesh::Box(), m.trim,
             {s.length * 0.5f + 0.2f, shellY + s.height * 0.25f, 0}, {0.1f, 0.1f, s.width * 0.7f});
    }
    // The size is given in the wheel mesh's own axes, thickness along Y, before the turn. Turning
    // about Z points that axis along the car, so the wheel lies flat against the tail; the road
    // wheels turn about X instead, which points it sideways.
    if (s.extras & kSpareWheel)
        Part("SpareWheel", top->transform(), WheelMesh(), m.tyre,
             {-s.length * 0.5f - 0.14f, shellY + 0.1f, 0},
             {s.wheelRadius * 1.9f, 0.26f, s.wheelRadius * 1.9f}, {0, 0, 90});

    // Leaves 0.25 between the tyre's edge and the end of the shell. Coral Hatch: 2.0 - 0.42 - 0.25
    // = 1.33 ahead of and behind the centre.
    const float axle = s.length * 0.5f - s.wheelRadius - 0.25f;
    const auto& hub = (s.extras & kChrome) ? m.chrome : m.hub;
    // This nesting fixes the order of wheelsTrans: front left, front right, rear left, rear right.
    for (float x : {axle, -axle}) {
        for (float side : {-1.0f, 1.0f}) {
            // The wheel placement touches the ground, where its skid marks go; the tyre stands on it.
            GameObject* wheel = GameObject::Create("Wheel", variant->transform());
            // The tyre is 0.34 wide, half of it 0.17, so with its centre 0.12 inside the shell's
            // side it stands out by 0.05.
            wheel->transform()->SetLocalPosition({x, kGround, side * (s.width * 0.5f - 0.12f)});
            Part("Tyre", wheel->transform(), WheelMesh(), m.tyre, {0, s.wheelRadius, 0},
                 {s.wheelRadius * 2, 0.34f, s.wheelRadius * 2}, {90, 0, 0});
            // Wider than the tyre and shifted 0.04 outward, so the hub shows on the outer side
            // instead of being buried in the tyre.
            Part("Hub", wheel->transform(), Mesh::Cylinder(10), hub, {0, s.wheelRadius, side * 0.04f},
                 {s.wheelRadius * 1.1f, 0.36f, s.wheelRadius * 1.1f}, {90, 0, 0});
            carBody->wheelsTrans.push_back(wheel->transform());
        }
    }
    AddBlobShadow(variant->transform(), {0, 0.07f, 0}, {s.length * 1.12f, s.width * 1.4f});
    // glowObject is set only for skins that glow, so code that uses it must allow for bodies
    // without one. The glow is built switched off.
    if (s.glow) {
        GameObject* glow = GameObject::Create("Glow", variant->transform());
        glow->transform()->SetLocalPosition({-s.length * 0.5f - 0.4f, shellY, 0});
        auto* sprite = glow->AddComponent<SpriteRenderer>();
        sprite->sprite = Sprite::SoftCircle("CarGlow");
        sprite->color = Color(1, 0.2f, 0.15f, 0.55f);
        sprite->size = {s.width * 1.5f, s.width * 1.5f};
        sprite->billboard = true;
        glow->SetActive(false);
        carBody->glowObject = glow;
    }
    // The capsule spans the whole length, with half the width as its radius: 4.0 and 1.05 for
    // Coral Hatch. The sizes are kept with each body because they change with the skin, and
    // BuildCar sets none on the collider itself.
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

// An id past the end gives the first skin instead of reading outside the table. The id is
// unsigned, so a negative number converted to it also ends up there.
const CarSkin& CarSkinAt(std::size_t id) {
    return kSkins[id < kSkins.size() ? id : 0];
}

// Makes only the chosen skin's body, with no Car component or collider, so the result can be shown
// but not driven. An id past the end shows skin 0, in step with CarSkinAt.
GameObject* BuildCarLook(std::size_t id, Transform* parent) {
    GameObject* root = GameObject::Create("CarLook", parent);
    GameObject* body = GameObject::Create("Body", root->transform());
    // The body's rest turn in a car (Car::bodyIdent): the nose, +X of the body, to the car's forward.
    body->transform()->SetLocalRotation(Quaternion::Euler(0, -90, 0));
    BuildBody(id < kSkins.size() ? id : 0, body->transform(), nullptr);
    return root;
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
    // All variants start out under Body, in table order, so a variant's position there equals its
    // skin id. None is parked under DisabledBodies yet; each just receives that parent for later.
    for (std::size_t id = 0; id < kSkins.size(); ++id)
        BuildBody(id, body->transform(), disabled->transform());
    car->carParent = carParent->transform();
    car->body = body->transform();
    return root;
}

void RegisterCarContent() {
    Resources::Register(kCarPrefab, BuildCar);
}

// Registers the prefab first, since the Load below looks it up by its path. The skid marks and the
// cannon become siblings under `parent`, while the template car goes under the cannon.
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
