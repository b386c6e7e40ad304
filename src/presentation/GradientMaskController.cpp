#include "presentation/GradientMaskController.h"

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/FallingBallColorManager.h"

namespace Brivo {

void GradientMaskController::Awake() {
    rend = GetComponent<engine::SpriteRenderer>();
    if (engine::SpriteRenderer* r = rend.get()) {
        // Its own instance, so that fading it never touches the background's material.
        r->material = r->material ? r->material->Clone() : engine::Material::Create("Dimmer", "Gradient");
        mat = r->material;
    }
    if (GameManager* game = GameManager::Instance()) {
        game->OnGameRun.Add(this, &GradientMaskController::HideDimmer);
        game->OnGameRestart.Add(this, &GradientMaskController::ShowDimmer);
        game->OnGameWin.Add(this, &GradientMaskController::HandleGameWin);
    }
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &GradientMaskController::HandleLevelLoadIsDone);
    if (FallingBallColorManager* colors = colorManager.get()) {
        colors->OnColorChange.Add(this, &GradientMaskController::HandleColorChange);
        subscribedColorManager_ = colors;
    }
}

void GradientMaskController::OnDestroy() {
    if (GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false)) {
        game->OnGameRun.Remove(this, &GradientMaskController::HideDimmer);
        game->OnGameRestart.Remove(this, &GradientMaskController::ShowDimmer);
        game->OnGameWin.Remove(this, &GradientMaskController::HandleGameWin);
    }
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &GradientMaskController::HandleLevelLoadIsDone);
    if (FallingBallColorManager* colors = subscribedColorManager_.get())
        colors->OnColorChange.Remove(this, &GradientMaskController::HandleColorChange);
}

void GradientMaskController::HandleLevelLoadIsDone() {
    LevelManager* levels = LevelManager::Instance();
    if (levels && levels->StartOfNewLevelWithChunk0())
        HideDimmer();
}

void GradientMaskController::ShowDimmer() {
    if (show)
        return;
    StopAllRoutines();
    StartRoutine("ShowHideCor", ShowHideCor(true));
}

void GradientMaskController::HideDimmer() {
    if (!show)
        return;
    StopAllRoutines();
    StartRoutine("ShowHideCor", ShowHideCor(false));
}

engine::Routine GradientMaskController::ShowHideCor(bool showUp) {
    show = showUp;
    FallingBallColorManager::ColorSettings set;
    if (FallingBallColorManager* colors = colorManager.get())
        set = colors->CurrentColorSettings();
    engine::Color topStart = set.gradientUp;
    engine::Color topEnd = set.gradientUp;
    engine::Color botStart = set.gradientDown;
    engine::Color botEnd = set.gradientDown;
    if (showUp) {
        topStart.a = 0;
        botStart.a = 0;
        if (engine::SpriteRenderer* r = rend.get())
            r->SetEnabled(true);
    } else {
        topEnd.a = 0;
        botEnd.a = 0;
    }
    float factor = 0;
    do {
        factor += engine::Time::unscaledDeltaTime() * kFadeSpeed;
        if (mat) {
            mat->SetColor(colorTopName, engine::Color::Lerp(topStart, topEnd, factor));
            mat->SetColor(colorBottomName, engine::Color::Lerp(botStart, botEnd, factor));
        }
        co_await engine::NextFrame();
    } while (factor < 1);
    if (!showUp) {
        if (engine::SpriteRenderer* r = rend.get())
            r->SetEnabled(false);
    }
}

}  // namespace Brivo
