#include "content/LookContent.h"

#include <string>

#include "content/WorldPalette.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tuning.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "presentation/FallingBallCamera.h"
#include "presentation/FallingBallColorManager.h"
#include "presentation/GradientMaskController.h"
#include "presentation/ShaderLodController.h"

namespace content {

using namespace engine;
using Brivo::FallingBallCamera;
using Brivo::FallingBallColorManager;
using State = FallingBallCamera::State;

namespace {

// Sky top over horizon bottom; the fog mixes the two, so each set tints the distance too.
const FallingBallColorManager::ColorSettings kColorSets[] = {
    {Color::Hex(0xBFE3F5), Color::Hex(0xFCE8D8)},  // sky blue over peach
    {Color::Hex(0xD7C9F2), Color::Hex(0xFDE2E4)},  // lavender over blush
    {Color::Hex(0xC8F0E0), Color::Hex(0xFFF4C9)},  // mint over cream
    {Color::Hex(0xFFD6C4), Color::Hex(0xFFF0E6)},  // apricot over shell
    {Color::Hex(0xC9D8FF), Color::Hex(0xE6F7F1)},  // periwinkle over foam
    {Color::Hex(0xF6CFE6), Color::Hex(0xE9E4FF)},  // rose over lilac mist
};

// Fog from just past the platform in view, so that the next platforms and the land around fade into the
// level's sky.
constexpr float kFogStart = 75;
constexpr float kFogEnd = 230;

constexpr Vector3 kLightDirection{0.5f, -0.78f, 0.36f};
constexpr Color kLightColor{1.0f, 0.97f, 0.9f, 1};
constexpr float kLightIntensity = 0.8f;

// The menu frames the platform from afar, the play keeps the rails and the parking in view, a lost run is
// seen closer; the transit ends on the play framing. Offsets are in the platform's own axes.
// The built-in values; assets/tuning.json may replace them ("camera.<state>.offset" and so on).
struct Framing {
    State state;
    const char* name;
    Vector3 offset;
    Vector3 rotation;
    float speed;
};
constexpr Framing kFramings[] = {
    {State::mainMenu, "mainMenu", {0, 70, -60}, {45, 0, 0}, 2.0f},
    {State::gamePlay, "gamePlay", {0, 45, -38}, {48, 0, 0}, 3.0f},
    {State::gameOver, "gameOver", {0, 32, -22}, {52, 0, 0}, 2.5f},
    {State::gameWin, "gameWin", {0, 45, -38}, {48, 0, 0}, 3.0f},
    {State::transitToNextChunk, "transitToNextChunk", {0, 45, -38}, {48, 0, 0}, 1.2f},
};

// The share of the screen kept clear around the lot in play, and half a parked car about its place.
constexpr float kFrameMargin = 0.03f;
constexpr Vector3 kParkedCarExtent{1.2f, 1.6f, 2.3f};

// Just past the near plane, wide enough to cover a landscape window too.
constexpr float kDimmerDistance = 1.0f;
constexpr Vector2 kDimmerSize{4, 2.5f};

}  // namespace

void BuildLook(GameObject* cameraObject, GameObject* managers) {
    const float fogStart = Tuning::GetFloat("fog.start", kFogStart);
    const float fogEnd = Tuning::GetFloat("fog.end", kFogEnd);
    auto sky = Material::Create("SkyGradient", "Gradient");
    RenderSettings::skybox = sky;
    RenderSettings::fog = true;
    RenderSettings::fogMode = RenderSettings::FogMode::Linear;
    // The first level's load-start hook fires before the camera listens: its distances are set here.
    RenderSettings::fogStartDistance = fogStart;
    RenderSettings::fogEndDistance = fogEnd;

    // The sun stands high behind the camera's left shoulder: tops brightest, then the faces to the left,
    // then the ones toward the camera, so every box reads as a solid.
    RenderSettings::lightDirection = kLightDirection.normalized();
    RenderSettings::lightColor = kLightColor;
    RenderSettings::lightIntensity = kLightIntensity;

    GameObject* colorObject =
        GameObject::Create("FallingBallColorManager", managers ? managers->transform() : nullptr);
    auto* colors = colorObject->AddComponent<FallingBallColorManager>();
    colors->bgGradientMaterial = sky;
    colors->colors.assign(std::begin(kColorSets), std::end(kColorSets));
    colorObject->AddComponent<WorldPalette>()->colors = colors;
    WorldPalette::Apply(0);

    if (auto* camera = cameraObject->GetComponent<Camera>()) {
        camera->clearFlags = Camera::ClearFlags::Skybox;
        camera->backgroundColor = Color::Lerp(kColorSets[0].gradientDown, kColorSets[0].gradientUp,
                                              FallingBallColorManager::kMainMenuFogMix);
    }
    RenderSettings::fogColor = Color::Lerp(kColorSets[0].gradientDown, kColorSets[0].gradientUp,
                                           FallingBallColorManager::kMainMenuFogMix);

    auto* follow = cameraObject->AddComponent<FallingBallCamera>();
    for (const Framing& f : kFramings) {
        const auto s = static_cast<std::size_t>(f.state);
        const std::string key = std::string("camera.") + f.name;
        follow->deltaPos[s] = Tuning::GetVector3(key + ".offset", f.offset);
        follow->deltaRot[s] = Tuning::GetVector3(key + ".rotation", f.rotation);
        follow->stateSpeed[s] = Tuning::GetFloat(key + ".speed", f.speed);
    }
    follow->fogStart = fogStart;
    follow->fogEnd = fogEnd;
    // In play the lot is framed whole and kept below the gameplay board's top strip.
    follow->frameParking = true;
    follow->frameMargin = Tuning::GetFloat("camera.framing.margin", kFrameMargin);
    follow->parkedCarExtent = Tuning::GetVector3("camera.framing.parkedCar", kParkedCarExtent);
    if (auto* canvas = FindObjectOfType<Canvas>()) {
        if (Transform* strip = canvas->transform()->Find("Board_gameplay/TopStrip")) {
            const RectTransform* rect = RectTransform::Of(strip->gameObject());
            follow->headsUpCanvas.Reset(canvas);
            follow->headsUpBottom = rect->canvasPosition().y - rect->size.y * 0.5f;
        }
    }

    GameObject* dimmer = GameObject::Create("Dimmer", cameraObject->transform());
    dimmer->transform()->SetLocalPosition({0, 0, kDimmerDistance});
    auto* sprite = dimmer->AddComponent<SpriteRenderer>();
    sprite->size = kDimmerSize;
    auto dimmerMaterial = Material::Create("DimmerGradient", "Gradient");
    dimmerMaterial->SetColor(FallingBallColorManager::kColorTop, kColorSets[0].gradientUp);
    dimmerMaterial->SetColor(FallingBallColorManager::kColorBot, kColorSets[0].gradientDown);
    dimmerMaterial->SetRenderQueue(Material::kTransparentQueue + 500);
    sprite->material = dimmerMaterial;
    dimmer->AddComponent<Brivo::GradientMaskController>()->colorManager = colors;
}

void ApplyLevelLook(int index) {
    const int count = static_cast<int>(std::size(kColorSets));
    const auto& set = kColorSets[((index % count) + count) % count];
    auto sky = Material::Create("SkyGradient", "Gradient");
    sky->SetColor(FallingBallColorManager::kColorTop, set.gradientUp);
    sky->SetColor(FallingBallColorManager::kColorBot, set.gradientDown);
    RenderSettings::skybox = sky;
    RenderSettings::lightDirection = kLightDirection.normalized();
    RenderSettings::lightColor = kLightColor;
    RenderSettings::lightIntensity = kLightIntensity;
    RenderSettings::fog = true;
    RenderSettings::fogColor =
        Color::Lerp(set.gradientDown, set.gradientUp, FallingBallColorManager::kGameplayFogMix);
    RenderSettings::fogStartDistance = kFogStart;
    RenderSettings::fogEndDistance = kFogEnd;
    WorldPalette::Apply(index);
}

void BuildShaderLod(engine::GameObject* managers) {
    auto* lod = engine::GameObject::Create("ShaderLodController", managers ? managers->transform() : nullptr)
                    ->AddComponent<Brivo::ShaderLodController>();
    lod->softwareLod = engine::Tuning::GetInt("shader.lod.software", lod->softwareLod);
    lod->mobileGpuLod = engine::Tuning::GetInt("shader.lod.mobileGpu", lod->mobileGpuLod);
    lod->desktopGpuLod = engine::Tuning::GetInt("shader.lod.desktopGpu", lod->desktopGpuLod);
}

}  // namespace content
