/*
 * Builds the look of the demo scene in two steps: first the 3D world with fog, sky, camera,
 * scenery and a swinging group of objects, then a canvas with sample interface elements. Solid
 * makes the plain coloured meshes, while the UI helpers make the images and texts. Motion comes
 * from two components configured here: DemoMover swings the box group and DemoSlider brings in the
 * panel. Positions, colours and timing of the panel and sky come from the constants in the demo
 * namespace, so a change there alters the picture built here.
 */
#include "content/DemoVisuals.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/DemoMover.h"
#include "content/DemoSlider.h"
#include "content/UiBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkidMarks.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace content {

using namespace engine;

namespace {

// Gives every object a material of its own, named after it, so recolouring one leaves the others
// alone. Position and scale are local to the parent, which is how the moving box follows its
// mover.
GameObject* Solid(const std::string& name, Transform* parent, std::shared_ptr<const Mesh> mesh,
                  Vector3 position, Vector3 scale, Color color) {
    GameObject* object = GameObject::Create(name, parent);
    object->transform()->SetLocalPosition(position);
    object->transform()->SetLocalScale(scale);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(Material::Create(name, "Universal", color));
    return object;
}

void BuildWorld() {
    RenderSettings::fog = true;
    RenderSettings::fogMode = RenderSettings::FogMode::Linear;
    // Linear fog starts at 15 units and is complete at 90. Seen from the camera at z -12, the
    // first pillars at z 15 are about 27 away and take (27 - 15) / 75 = 16 percent fog; the last
    // at z 85 are about 97 away and vanish into it.
    RenderSettings::fogStartDistance = 15;
    RenderSettings::fogEndDistance = 90;
    // The fog takes the sky's colour a little above the horizon, so far things melt into it.
    RenderSettings::fogColor = Color::Lerp(demo::kSkyBottom, demo::kSkyTop, 0.3f);
    auto sky = Material::Create("Sky", "Gradient");
    sky->SetColor("_ColorTop", demo::kSkyTop);
    sky->SetColor("_ColorBot", demo::kSkyBottom);
    RenderSettings::skybox = sky;

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->transform()->SetLocalPosition({0, 5, -12});
    cameraObject->transform()->SetLocalEulerAngles({10, 0, 0});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = Camera::ClearFlags::Skybox;
    camera->fieldOfView = 50;

    GameObject* world = GameObject::Create("DemoWorld");
    Transform* root = world->transform();
    Solid("Ground", root, Mesh::Plane(), {0, 0, 100}, {300, 1, 300}, Color::Hex(0x9fd18b));
    // Raised 0.01 above the ground, with the rail at 0.02, because surfaces at the same height
    // would flicker through one another.
    Solid("Road", root, Mesh::Plane(), {0, 0.01f, 100}, {7, 1, 300}, Color::Hex(0x9a9aa6));
    Solid("Rail", root, Mesh::ArcStrip(27.6f, 28.4f, 150, 60, 32, 0.25f), {0, 0.02f, 40}, Vector3::one(),
          Color::Hex(0x4b4b57));
    for (int i = 0; i < 6; ++i) {
        // Six pairs, from z 15 to z 85 in steps of 14, in two alternating colours.
        const float z = 15.0f + 14.0f * static_cast<float>(i);
        const Color color = i % 2 ? Color::Hex(0xf2c14e) : Color::Hex(0x5bb8b0);
        Solid("PillarL" + std::to_string(i), root, Mesh::Box(), {-6, 2, z}, {1.5f, 4, 1.5f}, color);
        Solid("PillarR" + std::to_string(i), root, Mesh::Box(), {6, 2, z}, {1.5f, 4, 1.5f}, color);
    }
    for (float side : {-1.0f, 1.0f}) {
        // The left tree, side -1, stands at x -9.5 and z 36; the right one, side 1, at x 9.5 and z
        // 46, since (side + 1) * 5 gives 0 or 10.
        const Vector3 base{side * 9.5f, 0, 36 + (side + 1) * 5};
        Solid(side < 0 ? "TrunkL" : "TrunkR", root, Mesh::Cylinder(), base + Vector3{0, 0.75f, 0},
              {0.5f, 1.5f, 0.5f}, Color::Hex(0x8d6a4f));
        Solid(side < 0 ? "CrownL" : "CrownR", root, Mesh::Cone(), base + Vector3{0, 2.6f, 0},
              {2.4f, 2.8f, 2.4f}, Color::Hex(0x4f9d69));
    }
    Solid("Post", root, Mesh::Capsule(), {-3.2f, 0.9f, 2}, {0.6f, 0.45f, 0.6f}, Color::Hex(0xe07a9a));
    GameObject* coin =
        Solid("Coin", root, Mesh::CoinDisc(), {3.2f, 1.2f, 2}, {1.2f, 1.2f, 1.2f}, Color::Hex(0xffc83d));
    coin->transform()->SetLocalEulerAngles({0, 30, 0});

    // The mover carries the box, its shadow, a label and a smoke trail.
    GameObject* mover = GameObject::Create("Mover", root);
    // DemoMover takes this as the centre of its swing when it starts, so the group moves between x
    // -3.5 and 3.5, once there and back in 4 seconds. The children need no motion of their own.
    mover->transform()->SetLocalPosition({0, 0, 6});
    auto* swing = mover->AddComponent<DemoMover>();
    swing->amplitude = 3.5f;
    swing->period = 4.0f;
    Solid("MovingBox", mover->transform(), Mesh::Box(), {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f},
          Color::Hex(0xf0735a));
    GameObject* shadow = GameObject::Create("Shadow", mover->transform());
    // Higher than both the road at 0.01 and the rail at 0.02, so the shadow is not hidden as it
    // passes over them.
    shadow->transform()->SetLocalPosition({0, 0.03f, 0});
    // Turned by 90 degrees about X so that the upright sprite lies flat on the ground.
    shadow->transform()->SetLocalEulerAngles({90, 0, 0});
    auto* blob = shadow->AddComponent<SpriteRenderer>();
    blob->sprite = Sprite::Circle("shadow");
    blob->size = {2.4f, 2.4f};
    blob->color = {0, 0, 0, 0.25f};
    GameObject* label = GameObject::Create("Label", mover->transform());
    label->transform()->SetLocalPosition({0, 2.3f, 0});
    auto* text = label->AddComponent<TextMesh>();
    text->text = "hello";
    text->characterSize = 0.7f;
    text->bold = true;
    text->billboard = true;
    GameObject* smoke = GameObject::Create("Smoke", mover->transform());
    smoke->transform()->SetLocalPosition({0, 1.6f, 0});
    // Turns the cone's axis from forward to straight up, so the smoke rises.
    smoke->transform()->SetLocalEulerAngles({-90, 0, 0});
    auto* particles = smoke->AddComponent<ParticleSystem>(64);
    particles->looping = true;
    // At 14 particles a second living at most 1.6 seconds, about 23 exist at a time, well under
    // the 64 given to the system.
    particles->rateOverTime = 14;
    particles->shape = ParticleSystem::Shape::Cone;
    particles->shapeRadius = 0.2f;
    particles->startSpeedMin = 0.8f;
    particles->startSpeedMax = 1.4f;
    particles->startLifetimeMin = 1.0f;
    particles->startLifetimeMax = 1.6f;
    particles->startSizeMin = 0.35f;
    particles->startSizeMax = 0.5f;
    // Each puff grows while its alpha falls from 0.7 to 0, so it thins out instead of popping
    // away.
    particles->sizeOverLifetimeEnd = 2.4f;
    particles->colorOverLifetimeStart = {1, 1, 1, 0.7f};
    particles->colorOverLifetimeEnd = {1, 1, 1, 0};

    GameObject* tracks = GameObject::Create("Tracks", root);
    auto* marks = tracks->AddComponent<SkidMarks>(128);
    // Each call is handed the result of the one before, which links the marks into one track; -1
    // means there is no earlier mark to join.
    int last = -1;
    for (int i = 0; i <= 40; ++i) {
        const float s = static_cast<float>(i);
        // Over 41 marks the track runs from z -2 to z 12, weaving 1.2 to either side of x -1.5,
        // and its strength fades from 1 to 0.
        last = marks->AddSkidMark({-1.5f + std::sin(s * 0.18f) * 1.2f, 0, -2 + s * 0.35f}, Vector3::up(),
                                  1 - s / 40.0f, last);
    }
}

void BuildInterface() {
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Transform* canvas = canvasObject->transform();
    const auto pill = Sprite::RoundedRectangle("pill", 0.5f);

    GameObject* bar = Element("LevelBar", canvas, {-40, 830}, {600, 44});
    AddImage(bar, {1, 1, 1, 0.55f}, pill);
    // Same size as the bar behind it, so the fill amount alone sets the visible length: 0.6 of 600
    // is 360 units.
    Image* fill =
        AddImage(Element("LevelFill", bar->transform(), {0, 0}, {600, 44}), Color::Hex(0xff8c42), pill);
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = 0.6f;
    AddImage(Element("CoinIcon", canvas, {440, 830}, {84, 84}), Color::Hex(0xffc83d), Sprite::Icon("coin"));

    GameObject* panel = Element("Panel", canvas, demo::kPanelStart, demo::kPanelSize);
    AddImage(panel, demo::kPanel, Sprite::RoundedRectangle("panel", 0.18f));
    auto* slider = panel->AddComponent<DemoSlider>();
    // The same point the panel was created at, so it does not jump when the slide begins. At x
    // -1500 and 860 wide its right edge is at -1070, beyond the canvas edge at -540.
    slider->from = demo::kPanelStart;
    slider->to = demo::kPanelRest;
    slider->duration = demo::kSlideSeconds;
    // A child of the panel, so it travels in with it.
    Text* title =
        AddText(Element("Title", panel->transform(), {0, 0}, demo::kTitleSize), "BRIVO", 150, demo::kTitle);
    title->bold = true;

    Text* hint = AddText(Element("Hint", canvas, {0, -520}, {900, 100}), "TAP TO PLAY", 80, Color::white());
    hint->outline = true;
    hint->outlineColor = {0.1f, 0.1f, 0.2f, 0.6f};
    Text* coins = AddText(Element("Coins", canvas, {300, 830}, {180, 80}), "250", 64, Color::white());
    coins->alignment = Text::HorizontalAlignment::Right;
    coins->shadow = true;

    // The four icons share this height and stand 240 apart, which leaves 90 units between images
    // 150 wide.
    const float row = -700;
    Image* timer = AddImage(Element("Timer", canvas, {-360, row}, {150, 150}), Color::white(),
                            Sprite::Ring("ring", 0.3f));
    timer->fillMethod = Image::FillMethod::Radial360;
    timer->fillOrigin = 2;
    // Draws 70 percent of the ring and leaves the rest open, like a timer partly run down.
    timer->fillAmount = 0.7f;
    AddImage(Element("Star", canvas, {-120, row}, {150, 150}), Color::Hex(0xffd23f), Sprite::Icon("star"));
    AddImage(Element("Hand", canvas, {120, row}, {150, 150}), Color::white(), Sprite::Icon("hand"));
    AddImage(Element("Lock", canvas, {360, row}, {150, 150}), Color::Hex(0x6c63ff), Sprite::Icon("lock"));
}

}  // namespace

void BuildDemoVisuals() {
    BuildWorld();
    BuildInterface();
}

}  // namespace content
