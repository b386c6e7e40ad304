/*
 * Hides the combo indicator at start and sets the counter to zero on a reset; a reported shot only
 * writes a log line, and only while showDebug is on.
 */
#include "scoring/ComboController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"

namespace Brivo {

ComboController* ComboController::Instance() {
    return engine::Singleton<ComboController>::Get("ComboController");
}

void ComboController::Start() {
    if (engine::GameObject* indicator = comboParent.get())
        indicator->SetActive(false);
}

void ComboController::AddCombo() {
    if (showDebug)
        engine::Log::Error("AddCombo");
}

void ComboController::ResetCombo() {
    if (showDebug)
        engine::Log::Error("ResetCombo");
    currentCombo = 0;
}

}  // namespace Brivo
