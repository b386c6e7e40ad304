/*
 * Builds the celebration effects in code: fireworks for a platform, confetti for a won level, the
 * bonus banner with its flying pieces, and the name labels. The particle effects are single bursts
 * on unscaled time, so they keep running when the game's time is slowed or stopped. Fireworks
 * start by themselves once active, while the confetti waits to be started; ShowWinBurstOnGameWin
 * ties it to the game manager's win event and so needs both objects built beforehand. The builders
 * set up the objects and leave the running of them to the components they attach.
 */
#include "content/CelebrationContent.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/UiBuilder.h"
#include "flow/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/BonusEffectController.h"
#include "presentation/LevelWinParticles.h"
#include "presentation/MultiplayerLabel.h"
#include "presentation/MultiplayerManager.h"
#include "presentation/PlatformParticles.h"

namespace content {

using namespace engine;

namespace {

constexpr std::array<Color, 5> kFireworkColours{Color::Hex(0xFF5A6E), Color::Hex(0xFFD23F),
                                                Color::Hex(0x5FE08A), Color::Hex(0x4DA3FF),
                                                Color::Hex(0xC77DFF)};
constexpr float kRocketSpeed = 38;

// One burst's settings, filled by position in the calls below, so a new or moved field means
// changing every list.
struct Burst {
    int count;
    float at;  // seconds into the firework
    Color colour, alt;
    float speedMin, speedMax, lifeMin, lifeMax, size, gravity, stretch;
};

// Sets up a one-shot system that fades and shrinks, and returns it so that the caller can override
// single settings. The capacity equals the burst's count, because nothing else is emitted.
ParticleSystem* Particles(GameObject* go, const Burst& b) {
    auto* ps = go->AddComponent<ParticleSystem>(b.count);
    ps->playOnAwake = true;
    ps->looping = false;
    // The system does not loop, so its duration has to reach past the moment of the burst; the
    // extra 0.05 sees to that.
    ps->duration = b.at + 0.05f;
    ps->rateOverTime = 0;
    ps->bursts = {{b.at, b.count}};
    ps->useUnscaledTime = true;
    ps->startSpeedMin = b.speedMin;
    ps->startSpeedMax = b.speedMax;
    ps->startLifetimeMin = b.lifeMin;
    ps->startLifetimeMax = b.lifeMax;
    ps->startSizeMin = b.size * 0.6f;
    ps->startSizeMax = b.size;
    ps->startColor = b.colour;
    ps->startColorAlt = b.alt;
    ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    ps->sizeOverLifetimeEnd = 0.5f;
    ps->gravityModifier = b.gravity;
    ps->additive = true;
    ps->stretch = b.stretch;
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->shapeRadius = 0.2f;
    return ps;
}

// A rocket climbing from the ground to `height`, where it bursts into coloured sparks, a white flash and a
// slower glitter; each part starts when the firework is switched on.
void Firework(Transform* parent, const std::string& name, Vector3 ground, float height, Color colour,
              float delay) {
    GameObject* root = GameObject::Create(name, parent);
    root->transform()->SetLocalPosition(ground);
    // The rocket flies at a constant speed, so this is both its lifetime and the wait before the
    // burst: 11 / 38 is about 0.29 seconds.
    const float climb = height / kRocketSpeed;

    GameObject* rocket = GameObject::Create("Rocket", root->transform());
    // Cone emitters shoot along their +Z: turned to point up.
    rocket->transform()->SetLocalEulerAngles({-90, 0, 0});
    // The trail is a single particle with no gravity whose life is exactly the climb, so it
    // vanishes at `height` just as the burst opens there. Giving it gravity or another speed would
    // part the two.
    ParticleSystem* trail = Particles(rocket, {1, delay, Color(1, 0.92f, 0.75f), Color::white(), kRocketSpeed,
                                               kRocketSpeed, climb, climb, 0.55f, 0, 0.05f});
    trail->shape = ParticleSystem::Shape::Cone;
    // No angle and no radius: the particle leaves from the exact centre and goes straight up to
    // the burst point.
    trail->coneAngle = 0;
    trail->shapeRadius = 0;
    // Undoes the shrinking and fading set in Particles, so the rocket stays bright to the top.
    trail->sizeOverLifetimeEnd = 1;
    trail->colorOverLifetimeEnd = Color::white();
    ParticleSystem* sparks = Particles(
        rocket, {14, delay, Color(1, 0.85f, 0.5f), Color(1, 0.6f, 0.3f), 2, 5, 0.3f, 0.6f, 0.3f, 0.6f, 0});
    sparks->shape = ParticleSystem::Shape::Cone;
    sparks->coneAngle = 35;

    GameObject* top = GameObject::Create("Burst", root->transform());
    top->transform()->SetLocalPosition({0, height, 0});
    const float at = delay + climb;
    // The coloured sparks cover what is behind them, so they read over a pale sky or lot as well as over
    // grass; the glitter and the flash add light.
    Particles(top, {110, at, colour, Color::Lerp(colour, Color::white(), 0.35f), 7, 11, 0.9f, 1.5f, 0.75f,
                    0.35f, 0.045f})
        ->additive = false;
    // Opens 0.08 after the sparks and lives up to 2.1 seconds, so it is the last part to go out:
    // for a height of 16 that is about 0.42 + 0.08 + 2.1 = 2.6 seconds after the start.
    Particles(top, {45, at + 0.08f, Color::white(), Color(1, 0.95f, 0.7f), 2, 6, 1.4f, 2.1f, 0.3f, 0.12f, 0});
    // The flash is one large particle that stands still and grows for 0.22 seconds, where the
    // other parts of the burst shrink.
    Particles(top, {1, at, Color(1, 1, 1, 0.9f), Color(1, 1, 1, 0.9f), 0, 0, 0.22f, 0.22f, 8, 0, 0})
        ->sizeOverLifetimeEnd = 1.4f;
}

// Coloured paper from a popper in the camera's space, thrown up and across and falling back.
void Popper(Transform* parent, const char* name, Vector3 position, Vector3 euler, Color a, Color b,
            bool stars) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalEulerAngles(euler);
    const int count = stars ? 14 : 60;
    auto* ps = go->AddComponent<ParticleSystem>(count);
    // Building a popper throws nothing; it has to be played from outside.
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = 0.3f;
    ps->rateOverTime = 0;
    ps->bursts = {{0, count}};
    ps->useUnscaledTime = true;
    // The pieces move in the popper's own space, which hangs from the camera, so they stay in view
    // while the camera travels.
    ps->simulateInWorldSpace = false;
    ps->shape = ParticleSystem::Shape::Cone;
    ps->coneAngle = stars ? 40 : 22;
    ps->shapeRadius = 0.3f;
    ps->startSpeedMin = stars ? 5 : 11;
    ps->startSpeedMax = stars ? 8 : 17;
    ps->startLifetimeMin = 2.2f;
    ps->startLifetimeMax = 3.0f;
    ps->startSizeMin = stars ? 0.7f : 0.22f;
    ps->startSizeMax = stars ? 1.0f : 0.4f;
    ps->startColor = a;
    ps->startColorAlt = b;
    ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    // Stars are fewer, larger and slower than the paper, and the weak gravity lets them hang
    // instead of dropping.
    ps->gravityModifier = stars ? 0.25f : 0.75f;
    ps->sprite = stars ? Sprite::Icon("star") : Sprite::Rectangle("Confetti");
}

}  // namespace

Brivo::PlatformParticles* BuildFireworks(Transform* parent, Vector3 centre, float radius) {
    GameObject* fireworks = GameObject::Create("Fireworks", parent);
    fireworks->transform()->SetLocalPosition(centre);
    auto* effect = fireworks->AddComponent<Brivo::PlatformParticles>();
    // In a fan over the far half of the lot, where the camera looks as it sets off for the next platform,
    // bursting at staggered heights.
    const std::array<Vector3, 5> places{Vector3{-0.55f, 0, 0.25f}, Vector3{0.5f, 0, 0.35f},
                                        Vector3{0, 0, 0.7f}, Vector3{-0.3f, 0, 1.0f},
                                        Vector3{0.35f, 0, 0.95f}};
    // Places are fractions of the radius, so a radius of 20 puts the first at -11 across and 5
    // ahead. Heights do not scale: they run 11, 13.5, 16, 11, 13.5. The delay is 0 for all, so the
    // bursts are staggered by the climb alone. Each place takes the colour of the same index, so
    // another place needs another colour.
    for (std::size_t i = 0; i < places.size(); ++i)
        Firework(fireworks->transform(), "Firework" + std::to_string(i), places[i] * radius,
                 11 + 2.5f * static_cast<float>(i % 3), kFireworkColours[i], 0);
    return effect;
}

Brivo::LevelWinParticles* BuildLevelWinParticles(GameObject* cameraObject) {
    GameObject* root = GameObject::Create("LevelWinParticles", cameraObject->transform());
    // In front of the camera, where the view is about 7.4 wide and 13 high.
    root->transform()->SetLocalPosition({0, 0, 14});
    auto* win = root->AddComponent<Brivo::LevelWinParticles>();
    Transform* t = root->transform();
    const Color pink = Color::Hex(0xFF6FA8), yellow = Color::Hex(0xFFD93D), blue = Color::Hex(0x4DB8FF),
                green = Color::Hex(0x6BE38E), violet = Color::Hex(0xB68CFF), white = Color::Hex(0xFFFFFF);
    // Two poppers at the lower corners throw toward the top centre, each in two colour pairs.
    Popper(t, "PopperLeftA", {-3.8f, -5.5f, 0}, {-62, 18, 0}, pink, yellow, false);
    Popper(t, "PopperLeftB", {-3.8f, -5.5f, 0}, {-70, 24, 0}, blue, white, false);
    Popper(t, "PopperRightA", {3.8f, -5.5f, 0}, {-62, -18, 0}, green, violet, false);
    Popper(t, "PopperRightB", {3.8f, -5.5f, 0}, {-70, -24, 0}, yellow, blue, false);
    Popper(t, "Stars", {0, 2.5f, 0}, {-90, 0, 0}, yellow, Color::Hex(0xFFF3A0), true);
    return win;
}

void ShowWinBurstOnGameWin(GameObject* gameManagerObject, Brivo::LevelWinParticles* win) {
    // With no game manager or no win effect nothing is hooked up, and the caller is not told.
    auto* game = gameManagerObject ? gameManagerObject->GetComponent<Brivo::GameManager>() : nullptr;
    if (!game || !win)
        return;
    // The handler can outlive the effect, so it holds a Ref and asks again at each win; once the
    // effect is gone, a win does nothing here.
    Ref<Brivo::LevelWinParticles> ref(win);
    game->OnGameWin.Add(win, std::function<void()>([ref] {
                            if (Brivo::LevelWinParticles* w = ref.get())
                                w->Show();
                        }));
}

void BuildBonusEffect(Transform* canvas) {
    GameObject* root = Element("BonusEffectController", canvas, {0, 260}, {1080, 400});
    auto* bonus = root->AddComponent<Brivo::BonusEffectController>();
    // Static, so the sprites are made once and outlive the call; the pieces below point at these
    // shared pointers.
    static const auto pill = Sprite::RoundedRectangle("bonusPill", 0.5f);
    static const auto star = Sprite::Icon("star");
    static const auto coin = Sprite::Icon("coin");
    GameObject* banner = Element("Banner", root->transform(), {0, 0}, {640, 150});
    AddImage(banner, Color::Hex(0xFFB74D), pill)->raycastTarget = false;
    Label("Label", banner->transform(), {0, 0}, {600, 130}, "BONUS!", 96, Color::white(), true)->outline =
        true;
    struct Piece {
        const char* name;
        Vector2 position, size;
        const std::shared_ptr<const Sprite>* sprite;
        Color colour;
    };
    const Piece pieces[] = {
        {"Star", {0, 150}, {110, 110}, &star, Color::Hex(0xFFD54F)},
        {"Coin", {0, -140}, {90, 90}, &coin, Color::Hex(0xFFC93C)},
        {"Star", {0, -40}, {70, 70}, &star, Color::Hex(0xFFF59D)},
    };
    for (const Piece& p : pieces) {
        GameObject* go = Element(p.name, root->transform(), p.position, p.size);
        AddImage(go, p.colour, *p.sprite)->raycastTarget = false;
    }
    // Each piece rushes in, rests in the middle and rushes out, the small ones a little behind the banner.
    const auto curve = [](float lag) {
        return [lag](float t) {
            // Shifts and stretches the time so that a late piece starts after `lag` but still ends
            // with the others at t = 1. The lag must stay below 1, or this divides by zero.
            const float u = Mathf::Clamp01((t - lag) / (1 - lag));
            const float in = Mathf::Clamp01(u / 0.3f), out = Mathf::Clamp01((u - 0.7f) / 0.3f);
            const auto ease = [](float x) { return x * x * (3 - 2 * x); };
            // Each half of the path adds 0.5, so the value rests at 0.5 between 30% and 70% of the
            // way. With a lag of 0.1, t = 0.55 gives u = 0.5, in = 1 and out = 0, hence 0.5.
            return 0.5f * ease(in) + 0.5f * ease(out);
        };
    };
    // One curve each for the banner and the three pieces, in the order they were built.
    bonus->anims = {curve(0), curve(0.05f), curve(0.1f), curve(0.15f)};
}

// The prefab is registered before the Load that asks for it, and the template label is in place
// before the manager component is added.
void BuildMultiplayerLabels(Transform* parent) {
    Resources::Register(kMultiplayerLabelPrefab, [](Transform* labelParent) {
        GameObject* root = GameObject::Create("MultiplayerLabel", labelParent);
        auto* label = root->AddComponent<Brivo::MultiplayerLabel>();
        GameObject* plate = GameObject::Create("Plate", root->transform());
        label->bgSprite = plate->AddComponent<SpriteRenderer>();
        label->bgSprite->sprite = Sprite::RoundedRectangle("LabelPlate", 0.5f);
        label->bgSprite->color = Color(0.1f, 0.1f, 0.16f, 0.6f);
        label->bgSprite->size = {16, 2.4f};
        label->bgSprite->billboard = true;
        GameObject* flag = GameObject::Create("Flag", root->transform());
        // The flag is 2.2 wide and so spans -7.6 to -5.4, inside the plate's edge at -8 and clear
        // of the text, which starts at -5. The small steps in z keep plate, flag and text out of
        // one plane.
        flag->transform()->SetLocalPosition({-6.5f, 0, -0.05f});
        label->flagRenderer = flag->AddComponent<SpriteRenderer>();
        label->flagRenderer->size = {2.2f, 1.5f};
        label->flagRenderer->billboard = true;
        GameObject* text = GameObject::Create("Text", root->transform());
        text->transform()->SetLocalPosition({-5, 0, -0.1f});
        label->text = text->AddComponent<TextMesh>();
        label->text->characterSize = 1.6f;
        label->text->alignment = TextMesh::Alignment::Left;
        label->text->billboard = true;
        return root;
    });
    GameObject* managerObject = GameObject::Create("MultiplayerManager", parent);
    Instantiate(Resources::Load(kMultiplayerLabelPrefab), managerObject->transform());
    auto* manager = managerObject->AddComponent<Brivo::MultiplayerManager>();
    // One name per line with no break after the last, so splitting at the breaks leaves no empty
    // name.
    manager->namesFile = "Alex\nMaja\nKuba\nZoe\nLiam\nEmma\nNoah\nMia\nLeo\nAva\nOla\nTomek";
    for (const char* flag : {"FlagPL", "FlagFR", "FlagIT", "FlagDE"})
        manager->flagSprites.push_back(Sprite::RoundedRectangle(flag, 0.1f));
}

}  // namespace content
