/*
 * Shows or hides one body variant of a car: a shown body returns to the parent and local placement
 * recorded at first use, a hidden one moves under disabledBodyParent if that is set.
 */
#include "cars/CarBody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Brivo {

void CarBody::OnAttached() {
    if (!initialized_)
        Init();
}

void CarBody::Init() {
    trans_ = transform();
    startParent_ = trans_->parent();
    startLocalPos_ = trans_->localPosition();
    startLocalRot_ = trans_->localRotation();
    initialized_ = true;
}

void CarBody::SetBody(bool setEnabled) {
    // The start placement must be recorded before the body is first moved.
    if (!initialized_)
        Init();
    if (setEnabled) {
        trans_->SetParent(startParent_, false);
        trans_->SetLocalPosition(startLocalPos_);
        trans_->SetLocalRotation(startLocalRot_);
        if (glowObject)
            glowObject->SetActive(false);
    } else if (disabledBodyParent) {
        trans_->SetParent(disabledBodyParent, false);
    }
    gameObject()->SetActive(setEnabled);
    bodyEnabled = setEnabled;
}

}  // namespace Brivo
