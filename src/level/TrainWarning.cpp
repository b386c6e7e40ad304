/*
 * Keeps warning volumes active in front of whichever end of a train is leading. Start finds the
 * end pieces, and LayOut spreads the volumes already attached to them over the arc the train
 * covers in leadSeconds. Update watches the sign of the velocity and calls Switch when the leading
 * end changes. Train::InitTrain has to come before Start, which reads the piece lists it fills.
 */
#include "level/TrainWarning.h"

#include <cmath>

#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace Brivo {

using engine::GameObject;

float TrainWarning::ReachDegrees() const {
    return train_ ? std::fabs(train_->speed) * leadSeconds : 0.0f;
}

void TrainWarning::Start() {
    train_ = GetComponent<Train>();
    if (!train_ || train_->trainTypeID < 0)
        return;
    const std::array<const std::vector<engine::Ref<GameObject>>*, 2> trains{&train_->childsA,
                                                                            &train_->childsB};
    for (std::size_t t = 0; t < trains.size(); ++t) {
        const auto& pieces = *trains[t];
        GameObject* front = nullptr;
        GameObject* rear = nullptr;
        // Removed pieces leave empty entries, so the ends are the first and last filled ones. A
        // train of one piece gets volumes ahead only.
        for (const engine::Ref<GameObject>& piece : pieces) {
            if (!piece)
                continue;
            if (!front)
                front = piece.get();
            rear = piece.get();
        }
        if (front)
            LayOut(front, kAheadName, 1.0f, front_[t]);
        if (rear && rear != front)
            LayOut(rear, kBehindName, -1.0f, rear_[t]);
    }
    // Update switches only on a change, so the starting state has to be applied here.
    frontLeads_ = true;
    Switch(true);
}

void TrainWarning::LayOut(GameObject* piece, const char* name, float sign, End& end) {
    const auto* body = piece->GetComponent<engine::BoxCollider>();
    const float radius = body ? std::fabs(body->center().z) : 0.0f;
    // Also covers a piece without a box collider, so body is not null below and the division by
    // radius is sound.
    if (radius <= 0)
        return;
    const float reach = ReachDegrees();
    // Half the piece's width as an angle on the rail: width 2 at radius 10 is 0.1 rad, about 5.7
    // degrees.
    const float halfPiece = body->size().x * 0.5f / radius * engine::Mathf::Rad2Deg;
    const float share = reach / static_cast<float>(kVolumesPerEnd);
    // Each box spans its share of the arc as a straight chord, widened by kOverlap so that
    // neighbours overlap at the joints.
    const float chord = 2 * radius * std::sin(share * (1 + kOverlap) * 0.5f * engine::Mathf::Deg2Rad);
    engine::Transform* trans = piece->transform();
    for (int i = 0; i < trans->childCount() && end.count < kVolumesPerEnd; ++i) {
        GameObject* volume = trans->GetChild(i)->gameObject();
        auto* box = volume->GetComponent<engine::BoxCollider>();
        if (volume->name() != name || !box)
            continue;
        // Centres each box in its share, starting at the piece's edge: with shares of 10 degrees
        // and a half piece of 5.7, at 10.7, 20.7 and so on. Only matching children raise the
        // count, so others leave no gaps.
        const float offset = halfPiece + share * (static_cast<float>(end.count) + 0.5f);
        volume->transform()->SetLocalEulerAngles({0, sign * offset, 0});
        engine::Vector3 size = box->size();
        size.x = chord;
        box->SetSize(size);
        end.volumes[end.count++].Reset(volume);
    }
}

void TrainWarning::Update() {
    if (!train_)
        return;
    // A reversing train runs against its speed; at a standstill the end that led last stays in charge.
    const float velocity = train_->trainVelocity.y;
    if (velocity == 0)
        return;
    const bool front = (velocity > 0) == (train_->speed > 0);
    if (front != frontLeads_) {
        frontLeads_ = front;
        Switch(front);
    }
}

void TrainWarning::Switch(bool frontLeads) {
    // A train with no speed warns of nothing, so both ends stay off.
    const bool reaches = ReachDegrees() > 0;
    for (std::size_t t = 0; t < front_.size(); ++t) {
        for (std::size_t i = 0; i < front_[t].count; ++i)
            if (GameObject* v = front_[t].volumes[i].get())
                v->SetActive(reaches && frontLeads);
        for (std::size_t i = 0; i < rear_[t].count; ++i)
            if (GameObject* v = rear_[t].volumes[i].get())
                v->SetActive(reaches && !frontLeads);
    }
}

}  // namespace Brivo
