// The overlay the stand-in networks show their ads on (see AdPresenter): one root object kept across scene
// loads with a canvas above every other, holding the full-screen ad screen and the two banner strips. Counts
// a shown ad's time in real seconds (the game's time scale is 0 meanwhile) and plays the automatic viewer.
#pragma once

#include <array>
#include <deque>
#include <vector>

#include "platform/ads/AdPresenter.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {

class Button;
class GameObject;
class Image;
class Text;

class AdOverlay final : public Behaviour {
  public:
    static constexpr int kSortingOrder = 10000;
    static constexpr float kBannerHeight = 150;

    // Builds the overlay in the current engine.
    static AdOverlay* Build();

    void Update() override;
    void OnDestroy() override;

    void Present(AdCreative creative, AdPresenter::Handlers handlers);
    bool IsShowing() const { return showing_; }
    int ShowBanner(const AdCreative& creative, bool top, std::function<void()> clicked);
    void RemoveBanner(int handle);
    void SetBannersAllowed(bool allowed);
    void Reset();

  private:
    struct Pending {
        AdCreative creative;
        AdPresenter::Handlers handlers;
    };
    struct Banner {
        int handle = 0;
        AdCreative creative;
        bool top = false;
        std::function<void()> clicked;
    };
    struct Strip {
        Ref<GameObject> object;
        Ref<Image> image;
        Ref<Text> label;
        int shown = 0;     // the handle it shows, 0 none
        int labelled = 0;  // the handle its picture and label were made for
    };

    void Open(Pending ad);
    // report: the ad's closed handler and AdPresenter::Closed hear it.
    void Close(bool report = true);
    void ButtonClose();
    void ButtonCloseEarly();
    void ButtonCreative();
    void ButtonBanner(bool top);
    void Complete();
    void UpdateCountdown();
    void Layout();
    void RefreshBanners();

    Ref<GameObject> screen_;
    Ref<Text> networkLabel_, kindLabel_, titleLabel_, countdownLabel_;
    Ref<Image> creativeImage_;
    Ref<GameObject> closeButton_, closeEarlyButton_;
    std::array<Strip, 2> strips_{};  // bottom, top

    bool showing_ = false;
    Pending current_;
    double elapsed_ = 0;
    bool completed_ = false;
    int shownSeconds_ = -1;
    float savedTimeScale_ = 1;
    float savedVolume_ = 1;
    std::deque<Pending> queue_;
    std::vector<Banner> banners_;
    int nextBanner_ = 1;
    bool bannersAllowed_ = false;
};

}  // namespace engine
