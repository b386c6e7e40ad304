// One pooled coin: a trigger volume, the coin model placement (child 0: the 1-coin model and the 10-coin
// model, each with a white copy as its child 0) and the text placement (child 1, a 3D text). Placed at a
// point or riding a train's coin marker; a car that drives through it picks it up: it pays 1 or 10 times
// the car body's multiplier, flashes white and shows a rising "+N" that fades out. A pickup right beside a
// text still rising adds its amount to that text instead of starting one of its own, so coins taken in a
// quick run read as one sum rather than a pile of glyphs.
#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/KeptResult.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
class GameObject;
class Material;
class MeshRenderer;
class TextMesh;
class Transform;
}  // namespace engine

namespace Brivo {

class Coin : public engine::Behaviour {
  public:
    static constexpr float kPitchStep = 0.0025f;
    static constexpr float kPitchRunSeconds = 0.2f;
    static constexpr float kSoundVolume = 0.66f;
    static constexpr float kTextRiseSpeed = 12.0f;
    static constexpr float kTextRiseHeight = 13.0f;
    static constexpr float kFlashFadeSpeed = 6.0f;
    static constexpr float kTextFadeSpeed = 12.0f;
    static constexpr float kTextGoneAlpha = 0.1f;
    // A rising text closer than this to where a new pickup's text would start takes its amount.
    static constexpr float kTextMergeDistance = 6.0f;

    // Shared by all coins: quick runs of pickups, by any coins, sound ever higher.
    static inline float coinSoundPitch = 1;
    // Game time of the last pickup.
    static inline float lastPickupTime = 0;

    bool used = false;
    int chunkID = 0;
    bool x10 = false;
    // A train's coin marker the coin follows; none for a coin lying on the platform.
    engine::Ref<engine::GameObject> transformToTrack;
    // Spin of the model, Euler degrees per real second.
    engine::Vector3 rotSpeed{0, 90, 0};
    engine::Transform* fbxTrans = nullptr;
    engine::Transform* txtTrans = nullptr;
    engine::TextMesh* txtMesh = nullptr;
    engine::MeshRenderer* x1FbxMesh = nullptr;
    engine::MeshRenderer* x10FbxMesh = nullptr;
    engine::MeshRenderer* x1WhiteFbxMesh = nullptr;
    engine::MeshRenderer* x10WhiteFbxMesh = nullptr;
    std::shared_ptr<engine::Material> whiteMeshMaterial;
    engine::Color white0{1, 1, 1, 0};
    engine::Color white1{1, 1, 1, 1};
    engine::Vector3 txtTransStartLocalPos{};
    engine::Color txtMeshStartColor = engine::Color::white();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void Init(engine::Vector3 pos, float rotY, bool x10, int chunkID);
    void Init(engine::Transform* transToTrack, bool x10, int chunkID);
    void PickUp(int carMultiplier);
    void Hide();

    // Whether the parts were found; a coin missing any of them never shows.
    bool valid() const { return valid_; }
    // The amount its text shows, with the pickups merged into it; 0 while it shows none.
    int shownValue() const { return shownValue_; }

  private:
    void FindParts();
    engine::Routine PickUpCor();
    // Shows `value` on this coin's text, or on the rising text of a coin picked up just before nearby.
    void ShowValue(int value);

    // The coin whose text was started last.
    static inline engine::Ref<Coin> lastText_;

    engine::Collider* trigger_ = nullptr;
    engine::Ref<engine::GameObject> camera_;
    // One frame's spin, worked out again only when the frame's length or the speed changes.
    engine::KeptResult<engine::Vector3, engine::Quaternion> spin_;
    bool partsFound_ = false;
    bool valid_ = false;
    bool textRising_ = false;
    int shownValue_ = 0;
};

}  // namespace Brivo
