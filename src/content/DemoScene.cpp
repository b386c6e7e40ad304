/*
 * Builds a trigger gate at the centre and three boxes that swing through it along X, then adds the
 * visuals.
 */
#include "content/DemoScene.h"

#include "content/DemoMover.h"
#include "content/DemoTriggerReporter.h"
#include "content/DemoVisuals.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace content {

using namespace engine;

void BuildDemoScene(Scene&) {
    GameObject* root = GameObject::Create("DemoRoot");
    GameObject* gate = GameObject::Create("Gate", root->transform());
    auto* gateBox = gate->AddComponent<BoxCollider>();
    gateBox->SetSize({1, 4, 4});
    gateBox->SetTrigger(true);
    gate->AddComponent<DemoTriggerReporter>();

    for (int i = 0; i < 3; ++i) {
        GameObject* box = GameObject::Create("Box" + std::to_string(i), root->transform());
        // Z becomes -1, 0 and 1. At 0.5 deep the boxes keep gaps of 0.5 between them, and all fit
        // the gate's depth of 4.
        box->transform()->SetLocalPosition({0, 0, (i - 1) * 1.0f});
        box->AddComponent<BoxCollider>()->SetSize({1, 1, 0.5f});
        auto* mover = box->AddComponent<DemoMover>();
        // Differing periods and phases keep the boxes from crossing in step.
        mover->period = 2.0f + static_cast<float>(i);
        mover->phase = static_cast<float>(i);
        mover->logTicks = i == 0;
    }
    BuildDemoVisuals();
}

}  // namespace content
