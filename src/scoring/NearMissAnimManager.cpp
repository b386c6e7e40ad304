/*
 * Plays a horn for a near miss and delivers the reward a moment later through a routine that can
 * be cancelled. ShowNearMiss stops any waiting routine before starting its own, and CancelNearMiss
 * just stops it. The routine takes the next text from a ring built in Start and counts the miss
 * with the currency manager.
 */
#include "scoring/NearMissAnimManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/CurrencyManager.h"
#include "scoring/NearMissTxtAnim.h"

namespace Brivo {

NearMissAnimManager* NearMissAnimManager::Instance() {
    return engine::Singleton<NearMissAnimManager>::Get("NearMissAnimManager");
}

void NearMissAnimManager::Start() {
    txtsBufor.clear();
    NearMissTxtAnim* first = firstObject ? firstObject->GetComponent<NearMissTxtAnim>() : nullptr;
    if (!first) {
        engine::Log::Error("[Zelmo] NearMissAnimManager: no near-miss text template");
        return;
    }
    engine::Transform* parent = firstObject->transform()->parent();
    const engine::Vector3 p0 = firstObject->transform()->localPosition();
    txtsBufor.push_back(first);
    for (int i = 1; i < buforLength; ++i) {
        engine::GameObject* copy = engine::Instantiate(firstObject, parent);
        NearMissTxtAnim* anim = copy ? copy->GetComponent<NearMissTxtAnim>() : nullptr;
        if (!anim) {
            engine::Log::Error("[Zelmo] NearMissAnimManager: the near-miss text cannot be copied");
            break;
        }
        // Set before Init runs, because Init records this position as the start of the rise.
        copy->transform()->SetLocalPosition(p0);
        txtsBufor.push_back(anim);
    }
    // Initialised only after all copies exist: Init deactivates the object, and this way the
    // template is still untouched while it is being copied.
    for (NearMissTxtAnim* anim : txtsBufor)
        anim->Init();
}

// Goes round the pool without checking whether a text is still showing; with the default length of
// 1 each request returns the same text, and Show restarts it.
NearMissTxtAnim* NearMissAnimManager::GetTxtAnim() {
    if (txtsBufor.empty())
        return nullptr;
    if (buforIndex >= static_cast<int>(txtsBufor.size()))
        buforIndex = 0;
    return txtsBufor[static_cast<std::size_t>(buforIndex++)];
}

void NearMissAnimManager::ShowNearMiss() {
    // Only the latest near miss counts: a reward still pending is dropped.
    StopAllRoutines();
    using Clip = FallingBallSfxManager::ClipType;
    const int horn = engine::Random::Range(0, 3);
    const Clip clip = horn == 0 ? Clip::trainHorn1 : (horn == 1 ? Clip::trainHorn2 : Clip::trainHorn3);
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(clip, kHornVolume, 1.0f);
    StartRoutine("NearMissCor", NearMissCor());
}

// Works only during the delay. A text already on screen runs on in its own Update, and its miss
// stays counted.
void NearMissAnimManager::CancelNearMiss() {
    StopAllRoutines();
}

// Text and count both wait behind the delay, so a cancel withholds both; the miss is counted even
// when the pool has no text to show.
engine::Routine NearMissAnimManager::NearMissCor() {
    co_await engine::WaitForSecondsRealtime(kRewardDelay);
    if (NearMissTxtAnim* anim = GetTxtAnim())
        anim->Show();
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->AddNearMiss(1);
}

}  // namespace Brivo
