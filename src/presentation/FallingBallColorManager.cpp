#include "presentation/FallingBallColorManager.h"

#include "flow/LevelManager.h"
#include "platform/core/Singleton.h"
#include "platform/render/Material.h"

namespace Brivo {

FallingBallColorManager* FallingBallColorManager::Instance() {
    return engine::Singleton<FallingBallColorManager>::Get("FallingBallColorManager");
}

void FallingBallColorManager::Start() {
    currentColorSettingsID = LevelManager::currentLevelID();
    UpdateColors();
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &FallingBallColorManager::HandleLevelLoadIsDone);
}

void FallingBallColorManager::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &FallingBallColorManager::HandleLevelLoadIsDone);
}

void FallingBallColorManager::HandleLevelLoadIsDone() {
    currentColorSettingsID = LevelManager::currentLevelID();
    UpdateColors();
}

int FallingBallColorManager::CurrentColorSetIndex() const {
    if (colors.empty())
        return -1;
    const int count = static_cast<int>(colors.size());
    // Non-negative also for the -1 of a manager that has not started.
    return ((currentColorSettingsID % count) + count) % count;
}

FallingBallColorManager::ColorSettings FallingBallColorManager::CurrentColorSettings() const {
    const int index = CurrentColorSetIndex();
    return index < 0 ? ColorSettings{} : colors[static_cast<std::size_t>(index)];
}

void FallingBallColorManager::UpdateColors() {
    if (currentColorSettingsID != lastColorSettingsID)
        OnColorChange.Invoke();
    lastColorSettingsID = currentColorSettingsID;
    const ColorSettings set = CurrentColorSettings();
    if (bgGradientMaterial) {
        bgGradientMaterial->SetColor(kColorTop, set.gradientUp);
        bgGradientMaterial->SetColor(kColorBot, set.gradientDown);
    }
}

engine::Color FallingBallColorManager::FogColorMainMenu() const {
    const ColorSettings set = CurrentColorSettings();
    return engine::Color::Lerp(set.gradientDown, set.gradientUp, kMainMenuFogMix);
}

engine::Color FallingBallColorManager::FogColorGameplay() const {
    const ColorSettings set = CurrentColorSettings();
    return engine::Color::Lerp(set.gradientDown, set.gradientUp, kGameplayFogMix);
}

}  // namespace Brivo
