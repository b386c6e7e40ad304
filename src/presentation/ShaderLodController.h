// Keeps every material of the universal shader within the shader budget of the device that draws the game:
// the budget comes from the device's tier (a software rasteriser carries less than a phone's GPU, a phone's
// less than a desktop's), is written to each material's "_LodLimit", and the feature manager trims the
// material to it and writes its keywords. Runs when it starts, after every level load (the level's
// materials are new then) and whenever the device changes.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/render/GraphicsDevice.h"

namespace Brivo {

class ShaderLodController : public engine::Behaviour {
  public:
    // Budgets per tier, in the feature table's units. No device (headless) draws nothing and keeps the
    // desktop budget, so that a headless run writes the same keywords as a desktop one.
    int softwareLod = 200;
    int mobileGpuLod = 300;
    int desktopGpuLod = 400;

    int LodBudget(engine::GraphicsDevice::Tier tier) const;
    // Trims every universal material of the loaded scenes to the current device's budget.
    void ApplyToAllMaterials();
    int appliedBudget() const { return appliedBudget_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void HandleLevelLoadIsDone();

    int appliedGeneration_ = -1;
    int appliedBudget_ = 0;
};

}  // namespace Brivo
