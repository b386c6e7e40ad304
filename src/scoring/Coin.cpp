/*
 * Takes one coin from placement through pickup back to rest in the pool. Init arms and shows it,
 * Update spins the model and follows a marker, and a car entering the trigger leads to PickUp,
 * which pays, plays the sound and starts PickUpCor; that routine animates the text and ends in
 * Hide. The used flag drops at pickup, while the object stays active for the animation. Sound
 * pitch, last pickup time and last started text are static, so one coin's pickup affects the next
 * coin's.
 */
#include "scoring/Coin.h"

#include <string>

#include "cars/Car.h"
#include "cars/CarBody.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/CurrencyManager.h"

namespace Brivo {

namespace {

engine::MeshRenderer* RendererOfChild(engine::Transform* parent, int index) {
    if (!parent || index >= parent->childCount())
        return nullptr;
    return parent->GetChild(index)->gameObject()->GetComponent<engine::MeshRenderer>();
}

void SetRendererEnabled(engine::MeshRenderer* renderer, bool enabled) {
    if (renderer)
        renderer->SetEnabled(enabled);
}

}  // namespace

void Coin::Awake() {
    FindParts();
    Hide();
}

// Runs once, from Awake or the first Init, whichever comes first. The flag is set before the
// search, so a coin with missing parts logs one error and then stays invalid.
void Coin::FindParts() {
    if (partsFound_)
        return;
    partsFound_ = true;
    engine::Transform* t = transform();
    trigger_ = GetComponent<engine::Collider>();
    fbxTrans = t->childCount() > 0 ? t->GetChild(0) : nullptr;
    txtTrans = t->childCount() > 1 ? t->GetChild(1) : nullptr;
    txtMesh = txtTrans ? txtTrans->gameObject()->GetComponent<engine::TextMesh>() : nullptr;
    x1FbxMesh = RendererOfChild(fbxTrans, 0);
    x10FbxMesh = RendererOfChild(fbxTrans, 1);
    x1WhiteFbxMesh = x1FbxMesh ? RendererOfChild(x1FbxMesh->transform(), 0) : nullptr;
    x10WhiteFbxMesh = x10FbxMesh ? RendererOfChild(x10FbxMesh->transform(), 0) : nullptr;
    valid_ = trigger_ && txtMesh && x1FbxMesh && x10FbxMesh && x1WhiteFbxMesh && x10WhiteFbxMesh;
    if (!valid_) {
        engine::Log::Error("[Zelmo] Coin " + gameObject()->name() + " is missing its parts");
        return;
    }
    // One white material for both copies, this coin's own, so one flash never shows on another coin.
    whiteMeshMaterial = x1WhiteFbxMesh->material();
    x10WhiteFbxMesh->SetSharedMaterial(whiteMeshMaterial);
    white0 = engine::Color(1, 1, 1, 0);
    white1 = engine::Color(1, 1, 1, 1);
    txtTransStartLocalPos = txtTrans->localPosition();
    txtMeshStartColor = txtMesh->color;
    if (engine::Camera* main = engine::Camera::main())
        camera_ = main->gameObject();
}

void Coin::Init(engine::Vector3 pos, float rotY, bool isX10, int chunk) {
    FindParts();
    if (!valid_)
        return;
    x10 = isX10;
    chunkID = chunk;
    x1FbxMesh->gameObject()->SetActive(!x10);
    x10FbxMesh->gameObject()->SetActive(x10);
    // A pickup leaves the coloured renderer off, so a reused coin needs it on again; the active
    // objects above decide which model shows.
    SetRendererEnabled(x1FbxMesh, true);
    SetRendererEnabled(x10FbxMesh, true);
    SetRendererEnabled(x1WhiteFbxMesh, false);
    SetRendererEnabled(x10WhiteFbxMesh, false);
    // Without this, a reused coin that once rode a train would be pulled back to that marker by
    // the next Update.
    transformToTrack.Reset();
    fbxTrans->gameObject()->SetActive(true);

    transform()->SetPosition(pos);
    transform()->SetRotation(engine::Quaternion::Euler(0, rotY, 0));

    trigger_->SetEnabled(true);
    SetEnabled(true);
    txtTrans->SetLocalPosition(txtTransStartLocalPos);
    txtMesh->text.clear();
    textRising_ = false;
    shownValue_ = 0;

    gameObject()->SetActive(true);
    used = true;
}

void Coin::Init(engine::Transform* transToTrack, bool isX10, int chunk) {
    if (!transToTrack)
        return;
    Init(transToTrack->position(), engine::Random::Range(0.0f, 360.0f), isX10, chunk);
    transformToTrack.Reset(transToTrack->gameObject());
}

void Coin::Update() {
    if (engine::GameObject* marker = transformToTrack.get())
        transform()->SetPosition(marker->transform()->position());
    if (!fbxTrans)
        return;
    const engine::Vector3 step = rotSpeed * engine::Time::unscaledDeltaTime();
    // As Rotate(step) turns it about its own axes.
    fbxTrans->SetLocalRotation(fbxTrans->localRotation() *
                               spin_.Get(step, [&] { return engine::Quaternion::Euler(step); }));
}

void Coin::OnTriggerEnter(engine::Collider& other) {
    Car* car = other.gameObject()->GetComponent<Car>();
    if (!car || !car->enabled() || !car->enabledBody)
        return;
    PickUp(car->enabledBody->myCoinMultiplier);
}

void Coin::PickUp(int carMultiplier) {
    if (!valid_)
        return;
    // Off before anything is paid, so a second contact during the animation cannot pay again.
    trigger_->SetEnabled(false);
    const float now = engine::Time::time();
    // The gap is counted from the previous pickup: after a pause, pickups at 5.0, 5.1 and 5.25 s
    // play at 1, 1.0025 and 1.005, and one at 5.5 s starts again at 1.
    if (now - lastPickupTime < kPitchRunSeconds)
        coinSoundPitch += kPitchStep;
    else
        coinSoundPitch = 1;
    lastPickupTime = now;
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(FallingBallSfxManager::ClipType::coin, kSoundVolume, coinSoundPitch);

    const int value = carMultiplier * (x10 ? 10 : 1);
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->AddCoin(value, true);
    // The last fade left the text almost transparent, and on that alpha the second loop of
    // PickUpCor would end at once.
    txtMesh->color = txtMeshStartColor;
    ShowValue(value);

    StartRoutine("PickUpCor", PickUpCor());
    // From here the controller's show and hide passes skip this coin, so they neither cut its
    // animation short nor bring it back.
    used = false;
}

// The distance is taken to where the last text is now: rising 12 units per second, it is 6 above
// its start after half a second, too far for a coin at the same height. With "+1" rising, a coin
// worth 10 close by turns it into "+11"; lastText_ stays on the first coin, so a third can add to
// it too.
void Coin::ShowValue(int value) {
    Coin* last = lastText_.get();
    if (last && last != this && last->textRising_ && last->gameObject()->activeInHierarchy() &&
        engine::Vector3::Distance(last->txtTrans->position(), txtTrans->position()) < kTextMergeDistance) {
        last->shownValue_ += value;
        last->txtMesh->text = "+" + std::to_string(last->shownValue_);
        shownValue_ = 0;
        txtMesh->text.clear();
        return;
    }
    shownValue_ = value;
    txtMesh->text = "+" + std::to_string(value);
    textRising_ = true;
    lastText_.Reset(this);
}

engine::Routine Coin::PickUpCor() {
    engine::MeshRenderer* coloured = x10 ? x10FbxMesh : x1FbxMesh;
    engine::MeshRenderer* white = x10 ? x10WhiteFbxMesh : x1WhiteFbxMesh;
    whiteMeshMaterial->SetColor(white1);
    coloured->SetEnabled(false);
    white->SetEnabled(true);

    // A world position, rewritten on every frame below: the text is a child of the coin, which may
    // still be following a train and would drag it along.
    const engine::Vector3 start = txtTrans->position();
    const float triggerHeight = start.y + kTextRiseHeight;
    if (!camera_) {
        if (engine::Camera* main = engine::Camera::main())
            camera_ = main->gameObject();
    }
    if (engine::GameObject* cam = camera_.get())
        txtTrans->SetRotation(engine::Quaternion::LookRotation(start - cam->transform()->position()));
    float height = start.y;
    float fade = -1;

    // Rise and flash: opaque for about 1/6 s, then the flash fades over the next 1/6 s.
    while (height < triggerHeight) {
        const float dt = engine::Time::unscaledDeltaTime();
        height += kTextRiseSpeed * dt;
        txtTrans->SetPosition({start.x, height, start.z});
        fade += kFlashFadeSpeed * dt;
        whiteMeshMaterial->SetColor(engine::Color::Lerp(white1, white0, fade));
        co_await engine::NextFrame();
    }

    // Closes the text to further merging before it begins to fade.
    textRising_ = false;
    white->SetEnabled(false);
    engine::Color target = txtMeshStartColor;
    target.a = 0;
    // Rise and fade.
    while (txtMesh->color.a > kTextGoneAlpha) {
        const float dt = engine::Time::unscaledDeltaTime();
        height += kTextRiseSpeed * dt;
        txtTrans->SetPosition({start.x, height, start.z});
        // Blends from the current colour, so alpha nears 0 without a fixed end: at 60 frames per
        // second it loses a fifth each frame and, from 1, passes 0.1 after 11 frames.
        txtMesh->color = engine::Color::Lerp(txtMesh->color, target, kTextFadeSpeed * dt);
        co_await engine::NextFrame();
    }
    txtMesh->text.clear();
    shownValue_ = 0;
    fbxTrans->gameObject()->SetActive(false);
    Hide();
}

void Coin::Hide() {
    used = false;
    textRising_ = false;
    gameObject()->SetActive(false);
}

}  // namespace Brivo
