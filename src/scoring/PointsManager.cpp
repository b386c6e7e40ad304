/*
 * Keeps a running count and pulses the text that shows it. AddPoint rewinds the pulse and enables
 * the component; Update then scales the text each frame until it switches the component off again.
 * A level load stops the pulse, but clears the count only at chunk 0, so points carry over from
 * one chunk to the next.
 */
#include "scoring/PointsManager.h"

#include <string>

#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace Brivo {

PointsManager* PointsManager::Instance() {
    return engine::Singleton<PointsManager>::Get("PointsManager", false);
}

void PointsManager::Start() {
    if (engine::Text* t = pointTxt.get()) {
        pointTrans_ = t->transform();
        scale0 = pointTrans_->localScale();
        scale1 = scale0 * 2.0f;
    }
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadStarts.Add(this, &PointsManager::HandleLevelStartLoading);
    SetText("");
    SetEnabled(false);
}

void PointsManager::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadStarts.Remove(this, &PointsManager::HandleLevelStartLoading);
}

void PointsManager::HandleLevelStartLoading() {
    if (LevelManager::currentLevelChunkID == 0) {
        points = 0;
        SetText("");
    }
    SetEnabled(false);
}

void PointsManager::AddPoint() {
    ++points;
    SetText(std::to_string(points));
    factor = 0;
    SetEnabled(true);
}

void PointsManager::Update() {
    // Tested before the factor advances, so the disabling frame still applies one last scale, with
    // a factor just above 1. At speed 1.5 a pulse lasts about 0.67 seconds.
    if (factor > 1)
        SetEnabled(false);
    if (pointTxt && pointTrans_) {
        const float shape = animCurve ? animCurve(factor) : 0.0f;
        pointTrans_->SetLocalScale(engine::Vector3::Lerp(scale0, scale1, shape));
    }
    factor += engine::Time::unscaledDeltaTime() * speed;
}

void PointsManager::SetText(const std::string& value) {
    if (engine::Text* t = pointTxt.get())
        t->text = value;
}

}  // namespace Brivo
