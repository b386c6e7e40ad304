/*
 * Implements network C's ad objects, whose three kinds differ only in the AdKind they hand to the
 * common base. Each load makes a new StandInAd from the placement and a copy of the callbacks,
 * unless the current one is still busy. Disposal is final: afterwards the object neither loads nor
 * shows.
 */
#include "platform/ads/NetworkC.h"

#include "platform/ads/StandInAd.h"

namespace engine::networkc {

AdObject::AdObject(int kind, std::string placementId) : kind_(kind), placement_(std::move(placementId)) {}

AdObject::~AdObject() {
    Dispose();
}

std::shared_ptr<StandInAd> AdObject::Ad() const {
    std::lock_guard lock(mutex_);
    return ad_;
}

void AdObject::Register(GameObject* object) {
    // Only the fact of registration is kept, not the object; a null pointer withdraws it.
    registered_ = object != nullptr;
}

void AdObject::LoadAd() {
    const auto current = Ad();
    if (disposed_ || (current && !current->IsIdle()))
        return;
    StandInAd::Reports reports;
    // A copy, so callbacks changed later apply from the next load.
    const Callbacks c = callbacks;
    reports.loaded = c.loaded;
    reports.failed = c.failed;
    reports.opened = c.impression;
    reports.clicked = c.clicked;
    // Wrapped only when set, because calling an empty std::function throws.
    if (c.closed)
        reports.closed = [closed = c.closed](bool) { closed(); };
    const auto ad = StandInAd::Make(AdNetwork::C, static_cast<AdKind>(kind_), placement_, std::move(reports));
    {
        std::lock_guard lock(mutex_);
        ad_ = ad;
    }
    ad->Load({}, registered_ ? "" : "the ad is not registered with a scene object");
}

bool AdObject::IsLoaded() const {
    const auto ad = Ad();
    return ad && ad->IsLoaded();
}

bool AdObject::IsValid() const {
    return !disposed_;
}

bool AdObject::ShowAd(bool top) {
    const auto ad = Ad();
    return !disposed_ && ad && ad->Show(top);
}

void AdObject::Dispose() {
    disposed_ = true;
    if (const auto ad = Ad())
        ad->Dispose();
}

AdView::AdView(std::string placementId, AdSize)
    : AdObject(static_cast<int>(AdKind::banner), std::move(placementId)) {}

InterstitialAd::InterstitialAd(std::string placementId)
    : AdObject(static_cast<int>(AdKind::interstitial), std::move(placementId)) {}

RewardedVideoAd::RewardedVideoAd(std::string placementId)
    : AdObject(static_cast<int>(AdKind::rewarded), std::move(placementId)) {}

}  // namespace engine::networkc
