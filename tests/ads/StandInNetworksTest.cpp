// The stand-in networks against the game's own services server on a real socket: what a load brings back
// for every answer the server can give, that reports come in order on the network's own thread, what the
// viewer's watching or closing early reports, how a slow network's reports hold back the ones behind them,
// network B's messages and its SDK key, and the banner views of networks A and C.
#include <mutex>
#include <thread>

#include "AdsTestKit.h"
#include "platform/ads/AdReportThread.h"
#include "platform/ads/NetworkA.h"
#include "platform/ads/NetworkB.h"
#include "platform/ads/NetworkC.h"
#include "platform/ads/StandInAd.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/ui/UiEventSystem.h"

namespace adstest {
namespace {

using engine::StandInAd;
using Viewer = engine::AdPresenter::Viewer;

// One letter repeated 86 times, so that a search for the key in the logged lines and story errors
// cannot match ordinary text by accident.
const std::string kSdkKey(86, 'k');

// What one ad reported, and on which threads; filled on the report thread, read on the main thread.
class ReportLog {
  public:
    // The callbacks hold a plain pointer to this log, so it must outlive every report that can
    // still arrive; the tests declare the log before the ad that uses it. The flag of closed
    // becomes two different lines, so comparing one list checks both the order and the outcome.
    StandInAd::Reports Reports() {
        StandInAd::Reports r;
        r.loaded = [this] { Add("loaded"); };
        r.failed = [this](const std::string& error) { Add("failed: " + error); };
        r.opened = [this] { Add("opened"); };
        r.completed = [this] { Add("completed"); };
        r.clicked = [this] { Add("clicked"); };
        r.closed = [this](bool completed) { Add(completed ? "closed" : "closed early"); };
        return r;
    }
    // Returns a copy made under the lock, because the report thread may append while the test
    // compares. Two calls may see different lengths, so the tests wait for the size they expect
    // before they read.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t Size() const { return Lines().size(); }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

  private:
    // Runs on the thread that reports. The line and the thread id go in under one lock, so the
    // same index in both lists belongs to the same report.
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::thread::id> threads_;
};

// The messages network B sends to the "GameAds" object, from its report thread; read on the main thread.
class GameAdsMessages {
  public:
    std::vector<std::string> Received() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    // Declared last because its callback uses the mutex and the list: members are built in order
    // and destroyed in reverse, so both exist for as long as the receiver does.
    engine::networkb::MessageReceiver receiver_{"GameAds", [this](const std::string& message) {
                                                    std::lock_guard lock(mutex_);
                                                    messages_.push_back(message);
                                                }};
};

struct LoadCase {
    const char* name;
    AdNetwork network;
    AdKind kind;
    std::string unit;
    std::function<void(app::AdServerSettings&)> server;
    std::optional<app::ServerFault> fault;  // none: the services are off
    bool sdkKey;
    // Compared as a prefix, so a case can leave the end of a message open, as "refused" does with
    // "failed: ". The exact text "loaded" also picks which half of the checks runs.
    std::string expected;  // the report: "loaded" or the failure
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class StandInLoads : public AdsTest, public testing::WithParamInterface<LoadCase> {};

// Each case makes one load and follows it along two ways, the ad's own report and the events of
// the story, which must agree on the outcome and on the error text.
TEST_P(StandInLoads, ReportTheServersAnswerOnTheNetworksThreadAndTellTheStory) {
    const LoadCase& c = GetParam();
    if (c.server)
        c.server(ads);
    // A default ServerFault still starts the server; only an empty optional leaves it out, which
    // is how "no ad server is configured" comes about.
    if (c.fault)
        Serve(*c.fault);
    ReportLog log;
    auto ad = StandInAd::Make(c.network, c.kind, c.unit, log.Reports());
    StandInAd::Headers headers;
    if (c.sdkKey)
        headers.emplace_back("X-Sdk-Key", kSdkKey);
    ad->Load(headers);
    // One wait does not cover the other: the report and the end of the story are separate signals,
    // and the checks below read both.
    ASSERT_TRUE(Await([&log] { return log.Size() == 1; }));
    ASSERT_TRUE(Await([this] { return story.Ended() == 1; }));
    // rfind with start 0 can match at the beginning only, so the result is 0 for a prefix and npos
    // otherwise.
    EXPECT_EQ(log.Lines()[0].rfind(c.expected, 0), 0u) << log.Lines()[0];
    EXPECT_NE(log.Threads()[0], std::this_thread::get_id()) << "reports come on the network's own thread";
    ASSERT_EQ(story.events.size(), 2u);
    EXPECT_EQ(story.events[0].action, Action::request);
    const AdEvent& end = story.events[1];
    EXPECT_EQ(end.network, c.network);
    EXPECT_EQ(end.kind, c.kind);
    if (c.expected == "loaded") {
        EXPECT_EQ(end.action, Action::loaded);
        EXPECT_TRUE(ad->IsLoaded());
    } else {
        EXPECT_EQ(end.action, Action::failed);
        EXPECT_EQ("failed: " + end.error, log.Lines()[0]);
        EXPECT_TRUE(ad->IsIdle()) << "a failed load may be tried again";
    }
}

// networks[0] holds the settings of network A and networks[2] those of network C. The lambda at
// the end makes the case name part of the test name, so each name must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Answers, StandInLoads,
    testing::Values(
        LoadCase{"filled", AdNetwork::A, AdKind::rewarded, "unit-1", {}, app::ServerFault{}, false, "loaded"},
        LoadCase{"noFill", AdNetwork::A, AdKind::interstitial, "unit-1",
                 [](app::AdServerSettings& s) { s.networks[0].fill = 0; }, app::ServerFault{}, false,
                 "failed: No fill"},
        LoadCase{"broken", AdNetwork::C, AdKind::banner, "unit-1",
                 [](app::AdServerSettings& s) { s.networks[2].broken = true; }, app::ServerFault{}, false,
                 "failed: the ad server answered 500: ad server error (network C is broken)"},
        LoadCase{"noUnit",
                 AdNetwork::C,
                 AdKind::rewarded,
                 "",
                 {},
                 app::ServerFault{},
                 false,
                 "failed: the ad server answered 400: no ad unit id"},
        // Percent-encoded on the way, so the unit cannot add a parameter; the server refuses its form.
        LoadCase{"unitWithParameters",
                 AdNetwork::A,
                 AdKind::banner,
                 "u&unit=x y",
                 {},
                 app::ServerFault{},
                 false,
                 "failed: the ad server answered 400: the ad unit id is not valid"},
        LoadCase{"networkBWithItsKey",
                 AdNetwork::B,
                 AdKind::rewarded,
                 "default",
                 {},
                 app::ServerFault{},
                 true,
                 "loaded"},
        LoadCase{"networkBWithoutAKey",
                 AdNetwork::B,
                 AdKind::interstitial,
                 "default",
                 {},
                 app::ServerFault{},
                 false,
                 "failed: the ad server answered 401: the SDK key is not valid"},
        LoadCase{"servicesOff",
                 AdNetwork::A,
                 AdKind::rewarded,
                 "unit-1",
                 {},
                 std::nullopt,
                 false,
                 "failed: no ad server is configured"},
        LoadCase{"refused",
                 AdNetwork::C,
                 AdKind::interstitial,
                 "unit-1",
                 {},
                 app::ServerFault{app::ServerFault::Kind::Refuse},
                 false,
                 "failed: "},
        LoadCase{"notAnAd",
                 AdNetwork::A,
                 AdKind::rewarded,
                 "unit-1",
                 {},
                 app::ServerFault{app::ServerFault::Kind::Garbage},
                 false,
                 "failed: the ad server's answer is not a JSON object"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

using StandInNetworksTest = AdsTest;

// Runs both kinds of ad with both kinds of viewer. The game must stand still and be silent from
// Show on, and have its time and volume back by the time the last report is in.
TEST_F(StandInNetworksTest, AShownAdPausesTheGameAndReportsWhatTheViewerDidInOrder) {
    struct Case {
        AdKind kind;
        Viewer viewer;
        std::vector<std::string> reports;
    };
    Serve();
    // Not full volume, so that putting back the earlier volume can be told from simply setting it
    // to 1.
    engine::AudioSystem::SetGlobalVolume(0.8f);
    // The viewer decides the list, not the kind: watching to the end gives four reports with
    // completed before closed, closing early gives three and no completed.
    for (const Case& c : std::vector<Case>{
             {AdKind::rewarded, Viewer::watch, {"loaded", "opened", "completed", "closed"}},
             {AdKind::rewarded, Viewer::closeEarly, {"loaded", "opened", "closed early"}},
             {AdKind::interstitial, Viewer::watch, {"loaded", "opened", "completed", "closed"}},
             {AdKind::interstitial, Viewer::closeEarly, {"loaded", "opened", "closed early"}},
         }) {
        SCOPED_TRACE(std::string(engine::ToString(c.kind)) +
                     (c.viewer == Viewer::watch ? " watched" : " closed"));
        engine::AdPresenter::SetViewer(c.viewer);
        ReportLog log;
        auto ad = StandInAd::Make(AdNetwork::C, c.kind, "unit-1", log.Reports());
        ad->Load();
        ASSERT_TRUE(Await([&ad] { return ad->IsLoaded(); }));
        ASSERT_TRUE(ad->Show());
        EXPECT_FALSE(ad->Show()) << "one show for one load";
        EXPECT_TRUE(engine::AdPresenter::IsShowing());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 0.0f);
        // Pressed before the step, so that the frame holds a fresh press which the ad has to keep
        // from the game.
        e.input().PointerDown({100, 100});
        Step();
        // The automatic viewer that closes early has closed it within that frame.
        if (c.viewer == Viewer::watch) {
            EXPECT_FALSE(engine::Input::GetPointerDown()) << "the game sees no input under an ad";
        }
        e.input().PointerUp({100, 100});
        ASSERT_TRUE(Await([&log, &c] { return log.Size() == c.reports.size(); }));
        EXPECT_EQ(log.Lines(), c.reports);
        EXPECT_FALSE(engine::AdPresenter::IsShowing());
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 0.8f);
        const std::vector<std::thread::id> threads = log.Threads();
        EXPECT_EQ(std::count(threads.begin(), threads.end(), threads[0]), static_cast<long>(threads.size()))
            << "one thread carries one network's reports";
        EXPECT_TRUE(ad->IsIdle()) << "a shown ad may load another";
    }
}

TEST_F(StandInNetworksTest, ASlowNetworksReportsComeLateInOrderAndNoneAfterDispose) {
    Network(AdNetwork::A).reportDelay = 1;
    Serve();
    ReportLog first;
    auto ad = StandInAd::Make(AdNetwork::A, AdKind::rewarded, "unit-1", first.Reports());
    ad->Load();
    ASSERT_TRUE(Await([&ad] { return ad->IsLoaded(); }));
    ad->Show();
    // The presenter is done before the delayed reports are in: the log holds two lines here and
    // reaches four only at the next wait.
    ASSERT_TRUE(Await([] { return !engine::AdPresenter::IsShowing(); }));
    EXPECT_EQ(first.Lines(), (std::vector<std::string>{"loaded", "opened"}))
        << "the completion and the close are still on their way";
    ASSERT_TRUE(Await([&first] { return first.Size() == 4; }));
    EXPECT_EQ(first.Lines(), (std::vector<std::string>{"loaded", "opened", "completed", "closed"}));

    // Disposed with its close still on the way: the close never comes, though a later load of the same
    // network, which waits behind it, does.
    ad->Load();
    ASSERT_TRUE(Await([&ad] { return ad->IsLoaded(); }));
    ad->Show();
    ASSERT_TRUE(Await([] { return !engine::AdPresenter::IsShowing(); }));
    ad->Dispose();
    ReportLog second;
    auto later = StandInAd::Make(AdNetwork::A, AdKind::interstitial, "unit-1", second.Reports());
    later->Load();
    // The later ad's report queues behind those of the disposed ad, so once it is here their turn
    // has passed and the count below is final.
    ASSERT_TRUE(Await([&second] { return second.Size() == 1; }));
    // Four lines from the first show and two from the second make six; a completion and a close
    // let through would make eight.
    EXPECT_EQ(first.Lines().size(), 6u) << "loaded and opened of the second show only";
    EXPECT_EQ(first.Lines().back(), "opened");
}

// Each round sets network B up, plays one ad and compares the whole list of messages. A last part
// leaves out the set-up, and then the logs and the story are searched for the key.
TEST_F(StandInNetworksTest, NetworkBSpeaksInMessagesToTheNamedObjectAndNeverTellsItsKey) {
    struct Case {
        const char* what;
        AdKind kind;
        Viewer viewer;
        // What the server is set to say of a watched reward. It makes no difference to the ad
        // closed early, which gets USERCLOSEDEARLY although the verdict is approved.
        std::string verdict;
        std::vector<std::string> messages;
    };
    // The rewarded cases share their first four messages and the last, HIDDENREWARDED; what stands
    // between tells the outcome. Approval takes two messages there, REWARDAPPROVEDINFO and then
    // REWARDAPPROVED, so that list has seven entries and the other rewarded ones have six.
    const std::vector<Case> cases{
        {"watched and approved",
         AdKind::rewarded,
         Viewer::watch,
         "approved",
         {"LOADEDREWARDED", "DISPLAYEDREWARDED", "VIDEOBEGAN", "VIDEOSTOPPED", "REWARDAPPROVEDINFO|1|coins",
          "REWARDAPPROVED", "HIDDENREWARDED"}},
        {"watched and rejected",
         AdKind::rewarded,
         Viewer::watch,
         "rejected",
         {"LOADEDREWARDED", "DISPLAYEDREWARDED", "VIDEOBEGAN", "VIDEOSTOPPED", "REWARDREJECTED",
          "HIDDENREWARDED"}},
        {"watched, the check timed out",
         AdKind::rewarded,
         Viewer::watch,
         "timeout",
         {"LOADEDREWARDED", "DISPLAYEDREWARDED", "VIDEOBEGAN", "VIDEOSTOPPED", "REWARDTIMEOUT",
          "HIDDENREWARDED"}},
        {"closed early",
         AdKind::rewarded,
         Viewer::closeEarly,
         "approved",
         {"LOADEDREWARDED", "DISPLAYEDREWARDED", "VIDEOBEGAN", "VIDEOSTOPPED", "USERCLOSEDEARLY",
          "HIDDENREWARDED"}},
        {"an interstitial",
         AdKind::interstitial,
         Viewer::watch,
         "approved",
         {"LOADEDINTER", "DISPLAYEDINTER", "HIDDENINTER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set ahead of Serve, so that the server of this round starts with this round's verdict.
        Network(AdNetwork::B).rewardVerdict = c.verdict;
        Serve();
        // Registered before any load, or the first message would find no object of that name and
        // be lost.
        const GameAdsMessages messages;
        engine::AdPresenter::SetViewer(c.viewer);
        using Sdk = engine::networkb::Sdk;
        Sdk::InitializeSdk();
        Sdk::SetSdkKey(kSdkKey);
        Sdk::SetEventReceiver("GameAds");
        const bool rewarded = c.kind == AdKind::rewarded;
        rewarded ? Sdk::LoadRewardedVideo() : Sdk::PreloadInterstitial();
        ASSERT_TRUE(Await(
            [&] { return rewarded ? Sdk::IsRewardedVideoPreloaded() : Sdk::HasPreloadedInterstitial(); }));
        rewarded ? Sdk::ShowRewardedVideo() : Sdk::ShowPreloadedInterstitial();
        ASSERT_TRUE(Await([&] { return messages.Received().size() == c.messages.size(); }));
        EXPECT_EQ(messages.Received(), c.messages);
        // Stops the networks while this round's receiver still exists, so that no report comes for
        // it after it is gone. The part after the loop also relies on the key given above no
        // longer counting.
        engine::AdNetworks::Shutdown();
        server.reset();
    }
    // Not set up: the loads fail, and say so in messages.
    Serve();
    const GameAdsMessages received;
    // The receiver is named again because failures too are told in messages; initialization and
    // the key are left out, which makes both loads fail.
    engine::networkb::Sdk::SetEventReceiver("GameAds");
    engine::networkb::Sdk::LoadRewardedVideo();
    engine::networkb::Sdk::PreloadInterstitial();
    ASSERT_TRUE(Await([&] { return story.Count(Action::failed) == 2; }));
    ASSERT_TRUE(Await([&] { return received.Received().size() == 2; }));
    const std::vector<std::string> messages = received.Received();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "LOADREWARDEDFAILED"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "LOADINTERFAILED"), 1);
    for (const std::string& line : infos)
        EXPECT_EQ(line.find(kSdkKey), std::string::npos) << line;
    for (const std::string& line : errors)
        EXPECT_EQ(line.find(kSdkKey), std::string::npos) << line;
    for (const AdEvent& event : story.events)
        EXPECT_EQ(event.error.find(kSdkKey), std::string::npos) << event.error;
}

// The missing object costs only the message: the ad is loaded all the same, and the error line
// names the object that was not found.
TEST_F(StandInNetworksTest, AMessageForAnObjectNobodyRegisteredIsDroppedWithALine) {
    Serve();
    engine::networkb::Sdk::InitializeSdk();
    engine::networkb::Sdk::SetSdkKey(kSdkKey);
    engine::networkb::Sdk::SetEventReceiver("NoSuchObject");
    engine::networkb::Sdk::LoadRewardedVideo();
    ASSERT_TRUE(Await([this] { return CountErrors("no scene object named 'NoSuchObject'") == 1; }));
    EXPECT_TRUE(engine::networkb::Sdk::IsRewardedVideoPreloaded());
}

// The strip along an edge of the screen, when it shows.
const engine::Button* Strip() {
    return engine::UiEventSystem::FindActiveButton("Button_AdBanner");
}

// Two networks take turns at the one strip. Network A's view shows itself once loaded, while
// network C's must be registered with a scene object first and then shown by a call.
TEST_F(StandInNetworksTest, BannersStandAtTheirEdgeOnlyWhileTheGameAllowsThem) {
    Serve();
    namespace networka = engine::networka;
    namespace networkc = engine::networkc;
    networka::MobileAds::Initialize("app-1");
    // Atomic because the handler runs on the network's report thread while the test reads the
    // count on the main thread.
    std::atomic<int> aLoaded{0};
    networka::BannerView top("unit-1", networka::AdSize::SmartBanner(), networka::AdPosition::Top);
    networka::AdHandlers handlers;
    handlers.loaded = [&aLoaded] { ++aLoaded; };
    top.SetHandlers(handlers);
    top.LoadAd(networka::AdRequest().AddTestDevice(networka::AdRequest::kSimulator));
    ASSERT_TRUE(Await([this] { return story.Count(Action::show, AdNetwork::A) == 1; }))
        << "shown once loaded";
    EXPECT_EQ(aLoaded, 1);
    Step();
    // The story already counts the banner as shown, yet the strip needs the permission as well,
    // which is given on the next line.
    EXPECT_EQ(Strip(), nullptr) << "not on a board without banners";
    engine::AdPresenter::SetBannersAllowed(true);
    ASSERT_NE(Strip(), nullptr);
    engine::Vector2 point;
    ASSERT_TRUE(engine::UiEventSystem::ScreenPointOfButton(Strip(), point));
    // Screen y grows upwards, so the top tenth lies above 0.9 of the height and the bottom tenth
    // below 0.1.
    EXPECT_GT(point.y, e.input().screenHeight() * 0.9f) << "network A's banner was asked at the top";

    // Taken away before network C starts, so that a strip found from here on is network C's.
    top.Destroy();
    EXPECT_EQ(Strip(), nullptr);
    networkc::AdView view("unit-1", networkc::AdSize::BANNER_HEIGHT_50);
    // Both views of network C count into this one number; it must end at 1, so the view that was
    // never registered adds nothing.
    std::atomic<int> impressions{0};
    view.callbacks.impression = [&impressions] { ++impressions; };
    view.LoadAd();
    ASSERT_TRUE(Await([this] { return story.Count(Action::failed, AdNetwork::C) == 1; }));
    EXPECT_EQ(story.events.back().error, "the ad is not registered with a scene object");
    networkc::AdView registered("unit-1", networkc::AdSize::BANNER_HEIGHT_50);
    registered.Register(engine::GameObject::Create("GameAds"));
    registered.callbacks.impression = [&impressions] { ++impressions; };
    registered.LoadAd();
    ASSERT_TRUE(Await([&registered] { return registered.IsLoaded(); }));
    EXPECT_EQ(Strip(), nullptr) << "network C's banner waits to be shown";
    ASSERT_TRUE(registered.Show(networkc::AdPosition::BOTTOM));
    ASSERT_TRUE(Await([&impressions] { return impressions == 1; }));
    ASSERT_TRUE(engine::UiEventSystem::ScreenPointOfButton(Strip(), point));
    EXPECT_LT(point.y, e.input().screenHeight() * 0.1f);
    registered.Dispose();
    EXPECT_EQ(Strip(), nullptr);
    EXPECT_EQ(story.Count(Action::close, AdNetwork::C, AdKind::banner), 1);
}

}  // namespace
}  // namespace adstest
