// The network A adapter on the stand-in network A and the services server: one outcome per rewarded video
// (the reward when earned, or the close without it), a new video asked for at every close, requests that
// find a video loaded doing nothing, and the banner's edge.
#include <mutex>

#include "AdsTestKit.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiEventSystem.h"
#include "services/AdsGoogleAdmobController.h"
#include "services/IAdsListener.h"

namespace adstest {
namespace {

using Brivo::AdsGoogleAdmobController;
using engine::Prefs;
using Viewer = engine::AdPresenter::Viewer;

// What the adapter told its listener, from network A's report thread.
class RecordingListener final : public Brivo::IAdsListener {
  public:
    void OnWatchEndRewardedAds() override { Add("reward"); }
    void OnRewardedAdsLoaded() override { Add("loaded"); }
    void HandleRewardBasedVideoClosed() override { Add("closed without reward"); }
    void OnGoogleAdmodBannerLoad() override { Add("banner"); }
    void OnGoogleAdmodBannerLoadFail() override { Add("banner failed"); }

    // Hands out a copy made under the lock, so a test can compare the list at leisure while the
    // report thread goes on adding to it.
    std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    void Add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Mutable so that the const Calls can lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

class AdsGoogleAdmobControllerTest : public AdsTest {
  protected:
    // The ids must be in the prefs before Make builds the adapter. They come back in its log
    // lines, which is how the tests see that the right unit was used for each kind of ad.
    AdsGoogleAdmobControllerTest() {
        Prefs::SetString("AdmobAppId_String", "app-1");
        Prefs::SetString("AdmobBannerId_String", "unit-banner");
        Prefs::SetString("AdmobInterstitialId_String", "unit-interstitial");
        Prefs::SetString("AdmobRewardedId_String", "unit-rewarded");
    }
    // The adapter holds a pointer to the listener, so it goes first; the base destructor shuts the
    // networks down after that.
    ~AdsGoogleAdmobControllerTest() override { adapter.reset(); }

    void Make() {
        Serve();
        adapter = std::make_unique<AdsGoogleAdmobController>();
        adapter->SetListener(&listener);
    }
    // Counts lines that equal `text` as a whole; a line that merely contains it does not count.
    int Infos(std::string_view text) const {
        return static_cast<int>(std::count(infos.begin(), infos.end(), text));
    }
    int RewardedRequests() const { return story.Count(Action::request, AdNetwork::A, AdKind::rewarded); }

    RecordingListener listener;
    std::unique_ptr<AdsGoogleAdmobController> adapter;
};

TEST_F(AdsGoogleAdmobControllerTest, ARewardedVideoGivesExactlyOneOutcomeAndAsksForTheNextAtItsClose) {
    struct Case {
        Viewer viewer;
        std::vector<std::string> calls;
    };
    // The close after an earned reward is not told to the listener: a watched video gives "reward"
    // and then the next "loaded", three calls in all, just as many as one closed early.
    for (const Case& c :
         std::vector<Case>{{Viewer::watch, {"loaded", "reward", "loaded"}},
                           {Viewer::closeEarly, {"loaded", "closed without reward", "loaded"}}}) {
        SCOPED_TRACE(c.viewer == Viewer::watch ? "watched" : "closed early");
        listener.Clear();
        engine::AdPresenter::SetViewer(c.viewer);
        Make();
        EXPECT_EQ(Infos("appId :app-1"), 1);
        adapter->OnRequestAdRewardedGoogleAdmob();
        ASSERT_TRUE(Await([this] { return listener.Calls().size() == 1; }));
        // Taken after the first load and before the show, so the one request more found below can
        // only come from the close. The story is not cleared between the two rounds, hence a
        // difference and not a total.
        const int requests = RewardedRequests();
        EXPECT_TRUE(adapter->OnShowAdRewardedGoogleAdmob());
        // Waits for the number of calls and then compares their content, so a second outcome in
        // place of the last "loaded" would be caught.
        ASSERT_TRUE(Await([this, &c] { return listener.Calls().size() == c.calls.size(); }));
        EXPECT_EQ(listener.Calls(), c.calls) << "one outcome, and the next video loaded";
        EXPECT_EQ(RewardedRequests(), requests + 1) << "the close asks for the next video";
        EXPECT_FALSE(adapter->watchEndVideo());
        // Clears the round away: the adapter before the networks it uses, then the server. The log
        // is emptied because the next round again expects exactly one "appId" line.
        adapter.reset();
        engine::AdNetworks::Shutdown();
        server.reset();
        infos.clear();
    }
}

TEST_F(AdsGoogleAdmobControllerTest, RequestsFindingAVideoLoadedDoNothingAndAShowWithNoneLoadedAsksForOne) {
    // A fill of 0 makes network A's loads fail, so the show finds nothing and the request it makes
    // instead ends in "No fill".
    Network(AdNetwork::A).fill = 0;
    Make();
    EXPECT_FALSE(adapter->OnShowAdRewardedGoogleAdmob()) << "nothing loaded: a request instead";
    // The failure is told on network A's thread; the ad event and the log line each reach the main thread
    // through its dispatcher.
    ASSERT_TRUE(Await([this] {
        return story.Count(Action::failed, AdNetwork::A, AdKind::rewarded) == 1 &&
               Infos("HandleRewardBasedVideoFailedToLoad event received with message: No fill") == 1;
    }));
    // One request line, and it comes from the refused show; the failure has not led to another
    // request by now.
    EXPECT_EQ(Infos("OnRequestAdRewardedGoogleAdmob Id :unit-rewarded"), 1);

    // The server is started again with the new fill while the adapter stays the same, so this is
    // the adapter that failed before now getting its video.
    server.reset();
    Network(AdNetwork::A).fill = 100;
    Serve();
    adapter->OnRequestAdRewardedGoogleAdmob();
    // The list holds nothing but "loaded": the failed load earlier was not told to the listener.
    ASSERT_TRUE(Await([this] { return listener.Calls() == std::vector<std::string>{"loaded"}; }));
    // Logged on network A's thread, the line reaches the log's listeners on the main thread.
    ASSERT_TRUE(Await([this] { return Infos("HandleRewardBasedVideoLoaded event received") == 1; }));
    const int requests = RewardedRequests();
    // Taken only once the "loaded" line is in, or that line arriving late would look like a log
    // line of the second request.
    const std::size_t lines = infos.size();
    adapter->OnRequestAdRewardedGoogleAdmob();
    Play(0.2);
    EXPECT_EQ(RewardedRequests(), requests);
    EXPECT_EQ(infos.size(), lines) << "neither logs nor loads";
}

TEST_F(AdsGoogleAdmobControllerTest, AnInterstitialShowsWhenLoadedAndTheNextLoadsAfterItsClose) {
    Make();
    adapter->OnShowAdInterstitialGoogleAdmob();
    EXPECT_EQ(Infos("Interstitial is not ready yet"), 1);
    adapter->OnRequestAdInterstitialGoogleAdmob();
    // Exactly one, so the refused show above asked for no interstitial by itself, unlike the
    // rewarded show, which does.
    EXPECT_EQ(Infos("AdmobInterstitialId :unit-interstitial"), 1);
    ASSERT_TRUE(Await([this] { return Infos("HandleInterstitialLoaded event received") == 1; }));
    adapter->OnShowAdInterstitialGoogleAdmob();
    // The first loaded line belongs to the explicit request. The second can only come from the
    // request made after the close, which the watching viewer brings about on its own.
    ASSERT_TRUE(Await([this] { return Infos("HandleInterstitialLoaded event received") == 2; }));
    EXPECT_EQ(Infos("HandleInterstitialOpened event received"), 1);
    EXPECT_EQ(Infos("HandleInterstitialClosed event received"), 1);
    EXPECT_EQ(Infos("AdmobInterstitialId :unit-interstitial"), 2);
}

TEST_F(AdsGoogleAdmobControllerTest, ABannerStandsAtTheTopForPositionZeroAndAtTheBottomOtherwise) {
    Make();
    // Without this no strip would be put on screen; the base destructor takes the permission back.
    engine::AdPresenter::SetBannersAllowed(true);
    for (const int position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        adapter->OnLoadedBannerGoogleAdmob(position);
        // The listener is not cleared between the positions, and the position doubles as the
        // round's index: after position 0 one "banner" is expected, after 1 two, after 2 three.
        ASSERT_TRUE(Await([this, position] {
            const std::vector<std::string> calls = listener.Calls();
            return std::count(calls.begin(), calls.end(), "banner") == position + 1;
        }));
        Step();
        const engine::Button* strip = engine::UiEventSystem::FindActiveButton("Button_AdBanner");
        engine::Vector2 point;
        ASSERT_TRUE(engine::UiEventSystem::ScreenPointOfButton(strip, point));
        // Screen y grows upwards, so above half the height is the top. Positions 1 and 2 both have
        // to give the bottom.
        EXPECT_EQ(point.y > e.input().screenHeight() * 0.5f, position == 0);
    }
    EXPECT_EQ(Infos("OnLoadedBannerGoogleAdmob Id :unit-banner"), 3);
    adapter->DestroyBanner();
    EXPECT_EQ(engine::UiEventSystem::FindActiveButton("Button_AdBanner"), nullptr);
}

}  // namespace
}  // namespace adstest
