// The overlay the networks show their ads on, driven as a player or a script would: its buttons by name, the
// back key, the automatic viewers, one ad after another, and the game's time, sound and input around it.
#include "AdsTestKit.h"
#include "platform/ads/AdOverlay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"

namespace adstest {
namespace {

using engine::AdPresenter;
using Viewer = AdPresenter::Viewer;

// Only the kind, the length and the network vary between the tests' ads. The creative goes
// straight to the presenter, so these tests need no loaded ad and no services server.
engine::AdCreative Creative(AdKind kind, double seconds, AdNetwork network = AdNetwork::B) {
    engine::AdCreative c;
    c.network = network;
    c.kind = kind;
    c.id = "ad-1";
    c.title = "Moon Bakery";
    c.seconds = seconds;
    return c;
}

// What the game's own components see of the input, in every step of a frame after the ad's.
class InputProbe : public engine::Behaviour {
  public:
    // Looks in both Update and LateUpdate, so one back key that reaches the game is counted twice
    // in its frame: the probe reads 2, not 1.
    void Update() override { Look(); }
    void LateUpdate() override { Look(); }
    int backKeys = 0;
    int presses = 0;

  private:
    void Look() {
        backKeys += engine::Input::GetBackKeyDown() ? 1 : 0;
        presses += engine::Input::GetPointerDown() ? 1 : 0;
    }
};

class AdOverlayTest : public AdsTest {
  protected:
    // Runs after the base constructor, which has set the viewer to watch: with an automatic viewer
    // the ads would close by themselves before the test's clicks. The base destructor puts watch
    // back.
    AdOverlayTest() { AdPresenter::SetViewer(Viewer::ignore); }

    // Writes what the presenter reports as lines starting with `name`, in the order they come, so
    // that one list shows both the order within an ad and the order between two ads.
    void Present(AdKind kind, double seconds, const std::string& name = "ad") {
        AdPresenter::Handlers h;
        h.opened = [this, name] { reports.push_back(name + " opened"); };
        h.completed = [this, name] { reports.push_back(name + " completed"); };
        h.clicked = [this, name] { reports.push_back(name + " clicked"); };
        h.closed = [this, name](bool completed) {
            reports.push_back(name + (completed ? " closed" : " closed early"));
        };
        AdPresenter::Present(Creative(kind, seconds), std::move(h));
    }
    // Presses and releases the pointer on the button named `name`; false when no press would reach it.
    bool Click(const std::string& name) {
        // A button that is active but covered by another at its own screen point counts as not
        // clickable. A refused click returns before any frame is stepped, so it costs no play
        // time.
        engine::Button* button = engine::UiEventSystem::FindActiveButton(name);
        engine::Vector2 point;
        if (!button || !engine::UiEventSystem::ScreenPointOfButton(button, point) ||
            engine::UiEventSystem::ButtonAt(point) != button)
            return false;
        // Press and release fall in separate frames, so a successful click moves the ad's time on
        // by two frames.
        e.input().PointerDown(point);
        Step();
        e.input().PointerUp(point);
        Step();
        return true;
    }
    // Tells only that the button is active; unlike Click it does not check that a press would
    // reach it.
    static bool Offered(const std::string& name) {
        return engine::UiEventSystem::FindActiveButton(name) != nullptr;
    }

    std::vector<std::string> reports;
};

TEST_F(AdOverlayTest, ARewardedVideoOffersItsCloseOnlyAtItsEndAndAnEarlyCloseForfeitsIt) {
    Present(AdKind::rewarded, 2);
    Step();
    EXPECT_EQ(reports, std::vector<std::string>{"ad opened"});
    EXPECT_FALSE(Offered("Button_AdClose"));
    EXPECT_TRUE(Click("Button_AdCreative"));
    // With 60 frames to the second, the opening step, the two frames of the click and these 90
    // frames make 93, about 1.55 s of the 2 s video: no close button yet. The 36 frames of the
    // next Play bring it to 129, about 2.15 s, past the end.
    Play(1.5);
    EXPECT_FALSE(Click("Button_AdClose"));
    Play(0.6);
    EXPECT_FALSE(Offered("Button_AdCloseEarly")) << "nothing to forfeit at the end";
    EXPECT_TRUE(Click("Button_AdClose"));
    EXPECT_EQ(reports, (std::vector<std::string>{"ad opened", "ad clicked", "ad completed", "ad closed"}));

    reports.clear();
    Present(AdKind::rewarded, 2, "second");
    Step();
    EXPECT_TRUE(Click("Button_AdCloseEarly"));
    // Plays past the video's 2 s to show that an ad closed early does not report its completion
    // afterwards.
    Play(3);
    EXPECT_EQ(reports, (std::vector<std::string>{"second opened", "second closed early"}));
    EXPECT_FALSE(AdPresenter::IsShowing());
}

TEST_F(AdOverlayTest, AnInterstitialClosesAtOnceAndTheBackKeyClosesAnyAdEarlyWithoutReachingTheGame) {
    Present(AdKind::interstitial, 3);
    Step();
    // The probe is made while the interstitial is up, so it is there for the click on the close
    // button as well as for the back key; neither may show in its counts.
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<InputProbe>();
    EXPECT_FALSE(Offered("Button_AdCloseEarly"));
    EXPECT_TRUE(Click("Button_AdClose"));
    Present(AdKind::rewarded, 3, "video");
    Step();
    e.input().BackKey();
    Step();
    EXPECT_EQ(probe->backKeys, 0) << "the back key went to the ad, not to the game";
    EXPECT_EQ(probe->presses, 0);
    EXPECT_EQ(reports, (std::vector<std::string>{"ad opened", "ad closed early", "video opened",
                                                 "video closed early"}));
    // The same key once more, now without an ad: it proves that the probe can hear it, so the zero
    // above means something. The 2 is one key seen in Update and in LateUpdate.
    e.input().BackKey();
    Step();
    EXPECT_EQ(probe->backKeys, 2) << "with no ad on screen the game hears it";
}

TEST_F(AdOverlayTest, TheAutomaticViewersWatchToTheEndCloseAtOnceOrLeaveItToTheClicks) {
    struct Case {
        Viewer viewer;
        std::vector<std::string> after3Seconds;
    };
    // A 2 s video is played for 3 s. Watching completes and closes it, closing early never
    // completes it, and ignoring completes it but leaves it on screen.
    for (const Case& c : std::vector<Case>{
             {Viewer::watch, {"ad opened", "ad completed", "ad closed"}},
             {Viewer::closeEarly, {"ad opened", "ad closed early"}},
             {Viewer::ignore, {"ad opened", "ad completed"}},
         }) {
        reports.clear();
        AdPresenter::SetViewer(c.viewer);
        Present(AdKind::rewarded, 2);
        Play(3);
        EXPECT_EQ(reports, c.after3Seconds);
        EXPECT_EQ(AdPresenter::IsShowing(), c.viewer == Viewer::ignore);
        // Only the ignored ad is still up, and it has to be closed by hand.
        if (AdPresenter::IsShowing()) {
            EXPECT_TRUE(Click("Button_AdClose"));
        }
    }
}

TEST_F(AdOverlayTest, AnAdAskedForWhileAnotherShowsFollowsItAndTimeSoundAndInputComeBackAfterBoth) {
    // Values other than 1 for both, so that putting the game back to full speed and full volume
    // instead of to what it had would fail the last checks.
    engine::Time::SetTimeScale(0.5f);
    engine::AudioSystem::SetGlobalVolume(0.7f);
    Present(AdKind::interstitial, 1, "first");
    Present(AdKind::interstitial, 1, "second");
    Step();
    EXPECT_TRUE(e.input().captured());
    EXPECT_TRUE(Click("Button_AdClose"));
    // The first ad is closed and the second has taken its place: time and sound must stay at 0 in
    // between, and the game's 0.5 and 0.7 must not be lost by saving the zeros over them.
    EXPECT_TRUE(AdPresenter::IsShowing());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 0.0f);
    EXPECT_TRUE(Click("Button_AdClose"));
    EXPECT_EQ(reports, (std::vector<std::string>{"first opened", "first closed early", "second opened",
                                                 "second closed early"}));
    EXPECT_FALSE(e.input().captured());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 0.7f);
}

}  // namespace
}  // namespace adstest
