/*
 * Picks a budget from the device tier and pushes it through the shared feature manager into each
 * universal material found. Start, a finished level load and a changed device generation all lead
 * to the same full pass. The generation and budget of the last pass are kept, which lets Update
 * cost one comparison in an ordinary frame.
 */
#include "presentation/ShaderLodController.h"

#include "flow/LevelManager.h"
#include "platform/core/Singleton.h"
#include "platform/render/Material.h"
#include "presentation/UniversalShaderUtility.h"

namespace Brivo {

using engine::GraphicsDevice;

int ShaderLodController::LodBudget(GraphicsDevice::Tier tier) const {
    switch (tier) {
        case GraphicsDevice::Tier::Software:
            return softwareLod;
        case GraphicsDevice::Tier::MobileGpu:
            return mobileGpuLod;
        case GraphicsDevice::Tier::DesktopGpu:
        case GraphicsDevice::Tier::None:
            break;
    }
    return desktopGpuLod;
}

void ShaderLodController::ApplyToAllMaterials() {
    appliedGeneration_ = GraphicsDevice::generation();
    appliedBudget_ = LodBudget(GraphicsDevice::tier());
    UniversalShaderUtility::ShaderFeatureManager& features = UniversalShaderUtility::FeatureManager();
    for (const auto& material : UniversalShaderUtility::FindAllValidMaterials()) {
        // The limit goes in first because UpdateMaterialInstance reads it back from the material.
        material->SetInt("_LodLimit", appliedBudget_);
        features.UpdateMaterialInstance(material.get());
        // The manager holds the state of one material at a time, so its keywords are written
        // before the next material is read.
        features.SetAllKeywords(material.get());
    }
}

void ShaderLodController::Start() {
    ApplyToAllMaterials();
    if (LevelManager* levels = LevelManager::Instance())
        levels->OnLevelLoadIsDone.Add(this, &ShaderLodController::HandleLevelLoadIsDone);
}

void ShaderLodController::Update() {
    if (GraphicsDevice::generation() != appliedGeneration_)
        ApplyToAllMaterials();
}

void ShaderLodController::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false))
        levels->OnLevelLoadIsDone.Remove(this, &ShaderLodController::HandleLevelLoadIsDone);
}

void ShaderLodController::HandleLevelLoadIsDone() {
    ApplyToAllMaterials();
}

}  // namespace Brivo
