/*
 * Builds the objects behind scoring: the managers, the coin prefab, and the coin, points,
 * near-miss and combo displays on the canvas. BuildScoring is the entry point; it looks up the
 * panels it needs, and a missing one is logged and its displays are left out while the managers
 * are still created. It registers BuildCoin as the coin prefab before loading it for the first
 * coin. Meshes, sprites and materials sit in function statics, so they are made on first use and
 * shared by later coins and panels.
 */
#include "content/ScoringContent.h"

#include "content/BlobShadow.h"
#include "content/CollisionLayers.h"
#include "content/Materials.h"
#include "content/Textures.h"
#include "content/UiBuilder.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scoring/Coin.h"
#include "scoring/CoinsController.h"
#include "scoring/CoinsDisplay.h"
#include "scoring/ComboController.h"
#include "scoring/CurrencyManager.h"
#include "scoring/NearMissAnimManager.h"
#include "scoring/NearMissTxtAnim.h"
#include "scoring/PointsManager.h"

namespace content {

using namespace engine;

namespace {

constexpr Color kGold = Color::Hex(0xFFD54F);
constexpr Color kAmber = Color::Hex(0xFFA726);
constexpr Color kCoinText = Color::Hex(0xFFF59D);
constexpr Color kInk = Color::Hex(0x3D3A4B);
constexpr Color kPanel = Color::Hex(0xFFF8EE);
constexpr Color kNearMiss = Color::Hex(0xFF8A80);

// The trigger reaches from below the road to above a car, so every car that drives through picks it up.
constexpr Vector3 kCoinTriggerSize{2.6f, 4.0f, 2.6f};
// With a height of 4 around y = 1 the box spans y from -1 to 3, and 1.3 to either side in x and z.
constexpr Vector3 kCoinTriggerCentre{0, 1.0f, 0};
constexpr float kCoinModelHeight = 1.6f;
constexpr float kCoinTextHeight = 3.6f;
constexpr Vector3 kCoinSpin{0, 120, 0};

GameObject* Drawn(const std::string& name, Transform* parent, std::shared_ptr<const Mesh> mesh,
                  const std::shared_ptr<Material>& material, Vector3 scale) {
    // The scale is local, so a parent's scale multiplies it; CoinModel relies on this for its
    // white copy.
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalScale(scale);
    auto* rend = go->AddComponent<MeshRenderer>();
    rend->mesh = std::move(mesh);
    rend->SetSharedMaterial(material);
    return go;
}

constexpr Color kCoinRim = Color::Hex(0xE0A526), kCoinFace = Color::Hex(0xFFD54A),
                kCoinStep = Color::Hex(0xC98A12), kCoinFieldColour = Color::Hex(0xF7C232),
                kCoinDigits = Color::Hex(0xA8500A);
constexpr int kCoinSegments = 28;
// Distances from the coin's middle plane: the field lies at 0.065, the digits rise to 0.095 and
// the rim stands at 0.1. Keep that order, or the digits sink into the field or stick out past the
// rim.
constexpr float kCoinHalfThickness = 0.1f, kCoinInner = 0.4f, kCoinFieldDepth = 0.065f, kDigitTop = 0.095f;

Vector3 OnRim(float r, int i, float z) {
    // An index equal to kCoinSegments gives a full turn, so the last segment closes on the first
    // without a special case.
    const float a = 2 * Mathf::PI * static_cast<float>(i) / kCoinSegments;
    return {r * std::cos(a), r * std::sin(a), z};
}

// "10" in raised blocks on the face at `side` (+1 or -1) of the coin, laid out to read from that side.
void Digits(MeshBuilder& b, float side) {
    // The blocks are centred at 0.08 and 0.03 deep, so they fill exactly the space from the field
    // at 0.065 to the digit top at 0.095.
    const float z = side * (kCoinFieldDepth + kDigitTop) * 0.5f, depth = kDigitTop - kCoinFieldDepth;
    // Seen from +Z the coin's +X runs to the viewer's left.
    const auto box = [&](float x, float y, float w, float h) { b.Box({-side * x, y, z}, {w, h, depth}); };
    b.SetColor(kCoinDigits);
    box(-0.14f, 0, 0.075f, 0.42f);        // the 1
    box(-0.17f, 0.17f, 0.07f, 0.07f);     // its flag
    box(-0.14f, -0.185f, 0.17f, 0.055f);  // its foot
    // Centre, outer width, outer height and stroke of the 0. The uprights stand at 0.09 -/+ 0.085
    // and the bars at +/-0.175, so the outer edge measures 0.24 by 0.42. The farthest corners of
    // both digits stay about 0.31 from the centre, inside the field's radius of 0.4.
    const float cx = 0.09f, w = 0.24f, h = 0.42f, t = 0.07f;
    box(cx - (w - t) * 0.5f, 0, t, h);  // the 0
    box(cx + (w - t) * 0.5f, 0, t, h);
    box(cx, (h - t) * 0.5f, w, t);
    box(cx, -(h - t) * 0.5f, w, t);
}

// A coin of unit diameter standing in XY, its axis along Z: a raised rim around a sunken field, with "10"
// on both faces of the big one; the colours are in its vertices.
std::shared_ptr<const Mesh> CoinMesh(bool ten) {
    MeshBuilder b;
    b.SetColor(kCoinRim);
    for (int i = 0; i < kCoinSegments; ++i) {
        // The sum of the two corner directions points through the middle of the segment, which
        // gives the flat facet one outward normal. Radius 1 serves only for the direction.
        const Vector3 out = (OnRim(1, i, 0) + OnRim(1, i + 1, 0)).normalized();
        b.Quad(OnRim(0.5f, i, -kCoinHalfThickness), OnRim(0.5f, i + 1, -kCoinHalfThickness),
               OnRim(0.5f, i + 1, kCoinHalfThickness), OnRim(0.5f, i, kCoinHalfThickness), out);
    }
    // Both faces are built from the same corners with z and the facing normal negated by side.
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 facing{0, 0, side};
        for (int i = 0; i < kCoinSegments; ++i) {
            const Vector3 out = (OnRim(1, i, 0) + OnRim(1, i + 1, 0)).normalized();
            b.SetColor(kCoinFace);
            b.Quad(OnRim(0.5f, i, side * kCoinHalfThickness), OnRim(0.5f, i + 1, side * kCoinHalfThickness),
                   OnRim(kCoinInner, i + 1, side * kCoinHalfThickness),
                   OnRim(kCoinInner, i, side * kCoinHalfThickness), facing);
            b.SetColor(kCoinStep);
            // The wall between rim and field looks towards the axis, hence the negated outward
            // normal. It drops from 0.1 to 0.065.
            b.Quad(OnRim(kCoinInner, i, side * kCoinHalfThickness),
                   OnRim(kCoinInner, i + 1, side * kCoinHalfThickness),
                   OnRim(kCoinInner, i + 1, side * kCoinFieldDepth),
                   OnRim(kCoinInner, i, side * kCoinFieldDepth), -out);
            b.SetColor(kCoinFieldColour);
            // The field is a fan of triangles around the centre, one for each segment.
            b.Triangle({0, 0, side * kCoinFieldDepth}, OnRim(kCoinInner, i, side * kCoinFieldDepth),
                       OnRim(kCoinInner, i + 1, side * kCoinFieldDepth), facing);
        }
        if (ten)
            Digits(b, side);
    }
    return Mesh::Custom(ten ? "Coin10" : "Coin", b.Finish());
}

// A coin model with its white copy (child 0) a touch larger, so the flash covers the coloured model.
void CoinModel(const std::string& name, Transform* parent, const std::shared_ptr<const Mesh>& mesh,
               const std::shared_ptr<Material>& colour, const std::shared_ptr<Material>& white, float size) {
    static const auto disc = Mesh::CoinDisc(24, 0.2f);
    // Only x and y take the size, so the 1.6 and the 2.3 coin are both 0.2 thick.
    GameObject* model = Drawn(name, parent, mesh, colour, {size, size, 1});
    // These factors apply on top of the model's scale: for the small coin the copy's x and y scale
    // is 1.06 * 1.6, about 1.7.
    GameObject* copy = Drawn(name + "White", model->transform(), disc, white, {1.06f, 1.06f, 1.3f});
    // The copy starts hidden; since it encloses the model, enabling its renderer turns the coin
    // white without touching the shared material.
    copy->GetComponent<MeshRenderer>()->SetEnabled(false);
}

// Returns null after logging, for a null canvas as well as for an unknown path, so callers must
// test the result.
Transform* Find(Transform* canvas, const char* path) {
    Transform* found = canvas ? canvas->Find(path) : nullptr;
    if (!found)
        Log::Error(std::string("[Zelmo] scoring content: no ") + path + " on the canvas");
    return found;
}

}  // namespace

void AddCoinDisplay(Transform* parent, Vector2 position) {
    static const auto pill = Sprite::RoundedRectangle("coinPill", 0.5f);
    static const auto coin = Sprite::Icon("coin");
    GameObject* panel = Element("CoinsPanel", parent, position, {240, 76});
    panel->AddComponent<Image>()->color = kPanel;
    panel->GetComponent<Image>()->sprite = pill;
    GameObject* icon = Element("CoinIcon", panel->transform(), {-80, 0}, {60, 60});
    auto* image = icon->AddComponent<Image>();
    image->color = kGold;
    image->sprite = coin;
    // The icon is left out of raycasts, so it does not catch touches meant for what lies beneath
    // it.
    image->raycastTarget = false;
    GameObject* value = Element("CoinsValue", panel->transform(), {30, 0}, {150, 64});
    AddText(value, "0", 52, kInk, true);
    // Added after AddText, so the text is already on the object when the display component
    // arrives.
    value->AddComponent<Brivo::CoinsDisplay>();
}

// Builds one complete coin under the parent. The root carries the trigger and the Coin component,
// while models, text and shadow are children, so they can move or be hidden without shifting the
// trigger.
GameObject* BuildCoin(Transform* parent) {
    static const auto coinMaterial = [] {
        // Textures are defined before the material that names one of them, kGoldWorldCube, is
        // made.
        DefineTextures();
        // Gold: tight highlights, the warm little world of the gold cube mirrored and tinted, a little
        // light of its own so that its sunlit side never goes brown.
        Surface gold = Glossy(0.75f);
        gold.glossiness = 0.85f;
        gold.specular = 1.2f;
        gold.cube = kGoldWorldCube;
        gold.emission = 0.35f;
        // The mesh carries its colours in the vertices, so the material is white and leaves them
        // untinted.
        gold.vertexColor = true;
        return MakeMaterial("Coin", Color::white(), gold);
    }();
    static const auto whiteMaterial = Material::Create("CoinWhite", "Unlit", Color::white());

    GameObject* root = GameObject::Create("Coin", parent);
    auto* trigger = root->AddComponent<BoxCollider>();
    trigger->SetSize(kCoinTriggerSize);
    trigger->SetCenter(kCoinTriggerCentre);
    trigger->SetTrigger(true);
    root->SetLayer(kCarTriggerLayer);
    auto* coin = root->AddComponent<Brivo::Coin>();
    coin->rotSpeed = kCoinSpin;

    GameObject* model = GameObject::Create("fbxTrans", root->transform());
    model->transform()->SetLocalPosition({0, kCoinModelHeight, 0});
    // One mesh of each for every coin, so that all coins draw in one call.
    static const auto one = CoinMesh(false), ten = CoinMesh(true);
    // Both models go into every coin at the same point. Around the height of 1.6, the small one
    // spans y from 0.8 to 2.4 and the large one from 0.45 to 2.75, which leaves the text at 3.6
    // clear above.
    CoinModel("x1", model->transform(), one, coinMaterial, whiteMaterial, 1.6f);
    CoinModel("x10", model->transform(), ten, coinMaterial, whiteMaterial, 2.3f);

    GameObject* text = GameObject::Create("txtTrans", root->transform());
    text->transform()->SetLocalPosition({0, kCoinTextHeight, 0});
    auto* mesh = text->AddComponent<TextMesh>();
    mesh->characterSize = 2.4f;
    mesh->color = kCoinText;
    mesh->bold = true;
    AddBlobShadow(root->transform(), {0, 0.08f, 0}, {1.7f, 1.7f});
    return root;
}

// Call it once per scene setup, with the canvas boards already built, because the panels are
// looked up by path right here.
void BuildScoring(Transform* managers, Transform* canvas) {
    GameObject::Create("CurrencyManager", managers)->AddComponent<Brivo::CurrencyManager>();

    Transform* menuPanel = Find(canvas, "Board_mainMenu/LevelPanel");
    Transform* strip = Find(canvas, "Board_gameplay/TopStrip");
    // Looked up apart from its TopStrip, so the near-miss and combo texts do not depend on the
    // strip being there.
    Transform* gameplay = Find(canvas, "Board_gameplay");
    if (menuPanel)
        AddCoinDisplay(menuPanel, {330, 130});
    if (strip)
        AddCoinDisplay(strip, {350, 0});

    auto* points = GameObject::Create("PointsManager", managers)->AddComponent<Brivo::PointsManager>();
    if (strip) {
        GameObject* pointsText = Element("PointsText", strip, {-330, 0}, {260, 80});
        points->pointTxt = AddText(pointsText, "", 60, Color::white(), true);
    }
    // One pulse: up to twice the size and back.
    points->animCurve = [](float t) { return std::sin(Mathf::PI * Mathf::Clamp01(t)); };

    // Registration has to come first, as the Load below asks for the prefab by this same name.
    Resources::Register(kCoinPrefab, BuildCoin);
    GameObject* coinsObject = GameObject::Create("CoinsController", managers);
    auto* coins = coinsObject->AddComponent<Brivo::CoinsController>();
    coins->firstCoinObject = Instantiate(Resources::Load(kCoinPrefab), coinsObject->transform());

    auto* nearMiss =
        GameObject::Create("NearMissAnimManager", managers)->AddComponent<Brivo::NearMissAnimManager>();
    // Both managers are created before the check on the gameplay board, so they exist even when
    // their texts do not. Anything that must be built without that board belongs above the return.
    auto* combo = GameObject::Create("ComboController", managers)->AddComponent<Brivo::ComboController>();
    if (!gameplay)
        return;
    static const auto pill = Sprite::RoundedRectangle("nearMissPill", 0.5f);
    GameObject* text = Element("NearMissTxt", gameplay, {0, -260}, {620, 130});
    auto* image = text->AddComponent<Image>();
    image->color = kNearMiss;
    image->sprite = pill;
    // The wide pill lies over the play area, so neither it nor its touches should block input
    // there.
    image->raycastTarget = false;
    GameObject* label = Element("Label", text->transform(), {0, 0}, {600, 110});
    AddText(label, "NEAR MISS!", 78, Color::white(), true)->outline = true;
    auto* anim = text->AddComponent<Brivo::NearMissTxtAnim>();
    // Three scales in growing order, 0.6, 1.0 and 1.4; z stays 1 because the text is flat.
    anim->scale0 = {0.6f, 0.6f, 1};
    anim->scale1 = {1.0f, 1.0f, 1};
    anim->scale2 = {1.4f, 1.4f, 1};
    // Handed over last, once the text has its image, label and scales.
    nearMiss->firstObject = text;

    GameObject* comboIndicator = Element("Combo", gameplay, {0, 700}, {300, 90});
    AddText(comboIndicator, "COMBO", 56, kAmber, true);
    combo->comboParent = comboIndicator;
}

}  // namespace content
