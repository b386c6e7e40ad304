#include "presentation/HandAnim.h"

#include "platform/core/Time.h"
#include "platform/ui/Image.h"

namespace Brivo {

namespace {

void SetFrame(const std::vector<engine::Ref<engine::Image>>& images, bool shown) {
    for (const auto& image : images)
        if (engine::Image* i = image.get())
            i->SetEnabled(shown);
}

}  // namespace

void HandAnim::Start() {
    ChangeFrame();
}

void HandAnim::Update() {
    if (engine::Time::unscaledTime() > nextFrameChange)
        ChangeFrame();
}

void HandAnim::ChangeFrame() {
    SetFrame(bFrame1 ? frame0 : frame1, false);
    SetFrame(bFrame1 ? frame1 : frame0, true);
    bFrame1 = !bFrame1;
    nextFrameChange = engine::Time::unscaledTime() + frameInterval;
}

}  // namespace Brivo
