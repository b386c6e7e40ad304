// The ad mediation on the three stand-in networks and the services server: which network the rotations
// pick and where they fall back to, the interstitial codes, the frequency rule's bands and chances, network
// B's messages row by row, the reward and close reports of each network, a late report, the loading screen
// and the boards that take a banner.
#include <map>

#include "AdsTestKit.h"
#include "flow/BoardManager.h"
#include "platform/ads/NetworkB.h"
#include "platform/core/GameObject.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiEventSystem.h"
#include "services/BannerController.h"
#include "services/GameAds.h"

namespace adstest {
namespace {

using Board = Brivo::BoardManager::Board;
using Brivo::GameAds;
using Viewer = engine::AdPresenter::Viewer;
using Changes = std::map<std::string, std::pair<std::string, int>>;

class MediationTest : public AdsTest {
  protected:
    MediationTest() {
        // The events are static and outlive the test, so the handlers are registered under `this`
        // and removed in the destructor; one left behind would count into a fixture that is gone.
        GameAds::OnWatchVideoGiftEvent.Add(this, std::function<void()>([this] { ++rewards; }));
        GameAds::OnWatchVideoGiftCloseEvent.Add(this, std::function<void()>([this] { ++closes; }));
    }
    ~MediationTest() override {
        GameAds::OnWatchVideoGiftEvent.RemoveAll(this);
        GameAds::OnWatchVideoGiftCloseEvent.RemoveAll(this);
    }

    // The mediation started on settings with `changes`, every first load ended.
    GameAds* Begin(const Changes& changes = {}) {
        // The server has to be up with the changed settings before the component is made, as the
        // component fetches them when it starts.
        Serve({}, SettingsWith(changes));
        mediation = engine::GameObject::Create("GameAds")->AddComponent<GameAds>();
        // First the settings, then the loads that follow from them. A test that gets past this
        // point finds the first ads either loaded or failed, so what a show picks depends on the
        // fill and not on timing.
        EXPECT_TRUE(Await([this] { return !sink.settings.empty(); }));
        EXPECT_TRUE(Await([this] { return Settled(); }));
        return mediation;
    }
    // Every load asked for has ended and no ad is on screen.
    bool Settled() const {
        // The check for more than 0 matters at the start: before the first request, 0 asked for
        // and 0 ended would already look settled.
        return story.Count(Action::request) > 0 && story.Count(Action::request) == story.Ended() &&
               !engine::AdPresenter::IsShowing();
    }
    // Runs `show`; when it put an ad on screen, waits until that ad has closed, its network has reported
    // it and asked for the next one, and that one has loaded. Whether an ad was shown.
    bool ShowAndSettle(const std::function<void()>& show) {
        // The show is recorded during the call itself, so comparing the counts straight after
        // `show` tells whether an ad went up, without stepping a frame.
        const std::size_t shows = story.Shows().size();
        const int requests = story.Count(Action::request);
        show();
        if (story.Shows().size() == shows)
            return false;
        // Waiting for Settled alone could end too early: between the ad leaving the screen and its
        // network reporting the close, no load is open either. A request beyond the earlier count
        // shows that the report has been handled.
        EXPECT_TRUE(Await([this, requests] { return story.Count(Action::request) > requests && Settled(); }));
        return true;
    }
    // Filtered by kind because the banner shown at the start is in the story too.
    std::vector<std::string> Shown(AdKind kind) const {
        std::vector<std::string> networks;
        for (const AdEvent& e : story.events)
            if (e.action == Action::show && e.kind == kind)
                networks.push_back(engine::ToString(e.network));
        return networks;
    }
    void Fill(int a, int b, int c) {
        Network(AdNetwork::A).fill = a;
        Network(AdNetwork::B).fill = b;
        Network(AdNetwork::C).fill = c;
    }

    // Matches a part of the line, for messages with more text around the part the test knows.
    int CountInfos(std::string_view part) const {
        int n = 0;
        for (const std::string& line : infos)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // Belongs to the engine's game object; the fixture only keeps the pointer.
    GameAds* mediation = nullptr;
    int rewards = 0;
    int closes = 0;
};

// One rotation and what it should show. `rotation` is the text of the settings entry, `fill` is in
// the order A, B, C, and `shown` can be shorter than `calls`, since a call that shows nothing adds
// no entry.
struct RotationCase {
    const char* name;
    const char* rotation;
    std::array<int, 3> fill;
    int calls;
    std::vector<std::string> shown;
};

// Found by googletest when it prints a parameter, so a failure names the case instead of dumping
// the struct's bytes.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedRotations : public MediationTest, public testing::WithParamInterface<RotationCase> {};

TEST_P(RewardedRotations, PickTheirNetworkInTurnAndFallBackToOneThatHasAVideo) {
    const RotationCase& c = GetParam();
    Fill(c.fill[0], c.fill[1], c.fill[2]);
    GameAds* ads = Begin({{"RewardedSort", {c.rotation, 0}}});
    // With "5,1" the first call meets code 5 and shows nothing, the second meets 1 and shows A,
    // and the third is back at 5: three calls, one video. The index goes 0, 1, 0, 1.
    for (int call = 0; call < c.calls; ++call) {
        const int index = ads->sortAd;
        ShowAndSettle([ads] { ads->Show_RewardedVideo(1); });
        EXPECT_EQ(ads->sortAd, (index + 1) % static_cast<int>(ads->_sortRewared.size()))
            << "the index advances whatever was shown";
    }
    EXPECT_EQ(Shown(AdKind::rewarded), c.shown);
    // The fixture's viewer watches to the end, so the number of rewards must equal the number of
    // videos shown, fallbacks included.
    EXPECT_EQ(rewards, static_cast<int>(c.shown.size())) << "each video watched to its end pays once";
    EXPECT_EQ(closes, 0);
}

// For rewarded videos code 1 is A, 2 is B and 3 is C. An empty C or B falls back to A and an empty
// A to B; with both A and B empty, C is reached from either code. The names become part of the
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rotations, RewardedRotations,
    testing::Values(RotationCase{"twoOneTakesBThenA", "2,1", {100, 100, 100}, 3, {"B", "A", "B"}},
                    RotationCase{"threeOneTakesCThenA", "3,1", {100, 100, 100}, 3, {"C", "A", "C"}},
                    RotationCase{"oneEntryUsesItsCodeEveryTime", "1", {100, 100, 100}, 2, {"A", "A"}},
                    RotationCase{"cEmptyFallsToA", "3", {100, 100, 0}, 2, {"A", "A"}},
                    RotationCase{"aEmptyFallsToB", "1", {0, 100, 100}, 2, {"B", "B"}},
                    RotationCase{"bEmptyFallsToA", "2", {100, 0, 100}, 2, {"A", "A"}},
                    // Network C counts as ready, so the rotation reaches it in the end.
                    RotationCase{"onlyCHasVideos", "2,1", {0, 0, 100}, 2, {"C", "C"}},
                    RotationCase{"otherCodesShowNothing", "5,1", {100, 100, 100}, 3, {"A"}}),
    [](const testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

class InterstitialCodes : public MediationTest, public testing::WithParamInterface<RotationCase> {};

// Uses the same steps as the rewarded rotations, but with an index of its own and codes that mean
// something else.
TEST_P(InterstitialCodes, ShowByTheirCodeAndAdvanceWhateverWasShown) {
    const RotationCase& c = GetParam();
    Fill(c.fill[0], c.fill[1], c.fill[2]);
    GameAds* ads = Begin({{"InterstitialSort", {c.rotation, 0}}});
    for (int call = 0; call < c.calls; ++call) {
        const int index = ads->_sortAdInter;
        ShowAndSettle([ads] { ads->ShowInterstital(); });
        EXPECT_EQ(ads->_sortAdInter, (index + 1) % static_cast<int>(ads->_sortInterstitial.size()));
    }
    EXPECT_EQ(Shown(AdKind::interstitial), c.shown);
    // Watched to the end as well, but an interstitial must not pay.
    EXPECT_EQ(rewards, 0);
}

// Here 3 is A, 1 is B or else A, and 4 is C or else A; 2 shows nothing, although it stands for B
// among the rewarded codes. So "2,3" called three times shows nothing, A, nothing.
INSTANTIATE_TEST_SUITE_P(
    Codes, InterstitialCodes,
    testing::Values(RotationCase{"threeOneTakesAThenB", "3,1", {100, 100, 100}, 4, {"A", "B", "A", "B"}},
                    RotationCase{"oneWithoutBTakesA", "1", {100, 0, 100}, 2, {"A", "A"}},
                    RotationCase{"twoShowsNothing", "2,3", {100, 100, 100}, 3, {"A"}},
                    RotationCase{"fourTakesC", "4", {100, 100, 100}, 2, {"C", "C"}},
                    RotationCase{"fourWithoutCTakesA", "4", {100, 100, 0}, 2, {"A", "A"}},
                    RotationCase{"otherCodesShowNothing", "7,3", {100, 100, 100}, 2, {"A"}}),
    [](const testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

using GameAdsMediationTest = MediationTest;

TEST_F(GameAdsMediationTest, CodeOneShowsBsRewardedVideoWhenItsInterstitialIsGoneAndThatPaysNothing) {
    // B's next interstitial takes a while to come, so the second call finds only its rewarded video.
    Network(AdNetwork::B).latency = 0.5;
    // Begin waits for the first loads whatever their latency, so B starts with both its
    // interstitial and its rewarded video ready. The delay only tells on the load that follows the
    // first show.
    GameAds* ads = Begin({{"InterstitialSort", {"1", 0}}});
    ads->ShowInterstital();
    // Waits only for the screen to be free. Waiting for Settled would also wait for B's next
    // interstitial, and then the rewarded video would never be needed.
    ASSERT_TRUE(Await([] { return !engine::AdPresenter::IsShowing(); }));
    Play(0.5);
    EXPECT_FALSE(engine::networkb::Sdk::HasPreloadedInterstitial());
    ads->ShowInterstital();
    // The banner comes from the start, as the settings file's own banner category is left
    // unchanged here.
    EXPECT_EQ(story.Shows(), (std::vector<std::string>{"C banner", "B interstitial", "B rewarded"}));
    EXPECT_FALSE(ads->GetReloadedRewardedApplovin());
    ASSERT_TRUE(Await(
        [this] { return infos.end() != std::find(infos.begin(), infos.end(), "HIDDENREWARDED-------->"); }));
    // Leaves time after the hidden message for a reward to arrive, so that the zero below is not
    // merely early.
    Play(0.2);
    EXPECT_EQ(rewards, 0) << "no rewarded video was asked for";
}

TEST_F(GameAdsMediationTest, TheFrequencyRuleShowsByTheBandOfTheLevel) {
    struct Case {
        int level;
        bool shown;
    };
    // Bands "0,2" and "2,10" with chances of 100 and 0, and 100 beyond them.
    GameAds* ads = Begin({{"InterstitialSort", {"3", 0}},
                          {"ShowAdsLow", {"0,2", 100}},
                          {"ShowAdsMedium", {"2,10", 0}},
                          {"ShowAdsHigh", {"10", 100}}});
    // A band includes its lower end and not its upper one: level 1 falls in "0,2", levels 2 and 9
    // in "2,10", and level 10 is beyond both. With chances of only 0 and 100 the draw cannot
    // change the result.
    for (const Case& c : std::vector<Case>{{1, true}, {2, false}, {9, false}, {10, true}}) {
        SCOPED_TRACE(c.level);
        // The stored level counts from 0 and the rule from 1: storing 9 makes the rule work with
        // level 10, as the logged line confirms.
        engine::ObscuredPrefs::SetInt("currentLevelID", c.level - 1);
        const std::size_t shows = story.Shows().size();
        ads->MainAds_ShowInterstitial();
        const std::string line = "PlayTime----->" + std::to_string(c.level);
        // The line is compared whole and the four levels differ, so the log needs no clearing
        // between rounds: the line for 1 is not mistaken for the one for 10.
        ASSERT_TRUE(
            Await([this, &line] { return std::find(infos.begin(), infos.end(), line) != infos.end(); }));
        EXPECT_EQ(story.Shows().size(), shows + (c.shown ? 1 : 0));
        // Settled can hold for a moment before the network has reported the close and asked for
        // its next ad. Playing a little and waiting again lets that load end too, so the next
        // level finds an interstitial.
        ASSERT_TRUE(Await([this] { return Settled(); }));
        Play(0.1);
        ASSERT_TRUE(Await([this] { return Settled(); }));
    }
    // Logged once per call, also for the two levels that showed nothing.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "MainAds_ShowInterstitial-------------->"), 4);
}

TEST_F(GameAdsMediationTest, NetworkBMessagesActByTheirFirstMatchingRow) {
    struct Case {
        const char* message;
        bool readyBefore;
        bool readyAfter;
        const char* line;  // logged, or null
        bool loads;        // asks network B for its next ad
    };
    // Made without Begin: no server and no settings are needed, because the messages are handed
    // straight to the component.
    GameAds* ads = engine::GameObject::Create("GameAds")->AddComponent<GameAds>();
    Step();
    // The first row is the telling one: REWARDAPPROVEDINFO also contains REWARDAPPROVED, yet only
    // the info row may act. It takes the ready flag down and logs its own line, whereas plain
    // REWARDAPPROVED leaves the flag up.
    for (const Case& c : std::vector<Case>{
             {"REWARDAPPROVEDINFO|1|coins", true, false, "REWARDAPPROVEDINFO-------->", false},
             {"LOADEDREWARDED", false, true, nullptr, false},
             {"LOADREWARDEDFAILED", false, false, "LOADREWARDEDFAILED------->", false},
             {"HIDDENINTER", true, true, nullptr, true},
             {"REWARDAPPROVED", true, true, "REWARDAPPROVED-------->2", false},
             {"CLICKED", true, true, nullptr, false},
             {"HIDDENREWARDED", true, true, "HIDDENREWARDED-------->", true},
             {"REWARDREJECTED", true, false, "REWARDREJECTED-------->2", false},
             {"USERCLOSEDEARLY", true, true, "USERCLOSEDEARLY-------->2", false},
             {"REWARDTIMEOUT", true, true, "REWARDTIMEOUT-------->2", false},
             {"DISPLAYEDREWARDED", true, true, nullptr, false},
         }) {
        SCOPED_TRACE(c.message);
        infos.clear();
        // Set by hand before each message, so a row's result does not depend on the row before it.
        ads->_rewardedLoadedApplovin = c.readyBefore;
        const int requests = story.Count(Action::request, AdNetwork::B);
        ads->onAppLovinEventReceived(c.message);
        Step();
        EXPECT_EQ(ads->_rewardedLoadedApplovin, c.readyAfter);
        // Together with the check of the text this shows that a single row acted: a second
        // matching row that logs would make two lines.
        EXPECT_EQ(infos.size(), c.line ? 1u : 0u);
        if (c.line && !infos.empty()) {
            EXPECT_EQ(infos[0], c.line) << "only its own row acts";
        }
        EXPECT_EQ(story.Count(Action::request, AdNetwork::B) - requests, c.loads ? 1 : 0);
    }
    // Nothing awaited: a hidden video with a reward kind pending pays nothing.
    ads->_type = 1;
    ads->onAppLovinEventReceived("HIDDENREWARDED");
    Step(3);
    EXPECT_EQ(rewards, 0);
}

TEST_F(GameAdsMediationTest, EachNetworkReportsTheOutcomeOfARewardedVideoItsOwnWay) {
    struct Case {
        const char* what;
        const char* rotation;
        Viewer viewer;
        int rewards;
        int closes;
    };
    // Only A tells a video left early from one watched to its end, by a close instead of a reward.
    // For B and C the video being hidden is enough to pay, so closing early gives a reward and no
    // close.
    for (const Case& c : std::vector<Case>{
             {"A watched", "1", Viewer::watch, 1, 0},
             {"A closed early", "1", Viewer::closeEarly, 0, 1},
             {"B closed early still pays", "2", Viewer::closeEarly, 1, 0},
             {"C closed early still pays", "3", Viewer::closeEarly, 1, 0},
         }) {
        SCOPED_TRACE(c.what);
        rewards = closes = 0;
        engine::AdPresenter::SetViewer(c.viewer);
        GameAds* ads = Begin({{"RewardedSort", {c.rotation, 0}}});
        ASSERT_TRUE(ShowAndSettle([ads] { EXPECT_TRUE(ads->Show_RewardedVideo(1)); }));
        Play(0.2);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(closes, c.closes);
        // With the outcome given, both the pending reward kind and the awaited network are
        // cleared; otherwise a later report could be taken for this video's.
        EXPECT_EQ(ads->_type, 0);
        EXPECT_FALSE(ads->awaitedRewardedVideo().has_value());
        // The component goes before the networks and the server, so that only the next round's
        // mediation is there to hear reports.
        engine::Destroy(ads->gameObject());
        Step();
        engine::AdNetworks::Shutdown();
        server.reset();
        // Begin waits for this list to be no longer empty; entries left from this round would end
        // that wait before the new settings have come.
        sink.settings.clear();
    }
}

TEST_F(GameAdsMediationTest, ALateReportPaysItsOwnVideoOnceAndNothingOnceAnotherWasShown) {
    // A's reports come well after its ad has left the screen, which opens the gap in which another
    // video can be shown.
    Network(AdNetwork::A).reportDelay = 1;
    GameAds* ads = Begin({{"RewardedSort", {"1,2", 0}}});
    // Nothing shown since: the late reward of A's video is paid, once.
    ASSERT_TRUE(ads->Show_RewardedVideo(1));
    ASSERT_TRUE(Await([] { return !engine::AdPresenter::IsShowing(); }));
    EXPECT_EQ(rewards, 0) << "the reward is on its way";
    ASSERT_TRUE(Await([this] { return rewards == 1; }));
    // The close comes in a report of its own, and only then does A ask for its next video: wait until it has
    // one, or the next show falls back to B.
    ASSERT_TRUE(Await(
        [this] { return story.Count(Action::loaded, AdNetwork::A, AdKind::rewarded) >= 2 && Settled(); }));

    // B's video shown while A's reward is on its way: A's reward comes for a video no longer awaited.
    ads->sortAd = 0;
    // The index was put back to 0, so this call shows A and the next one, at index 1, shows B.
    ASSERT_TRUE(ads->Show_RewardedVideo(1));
    ASSERT_TRUE(Await([] { return !engine::AdPresenter::IsShowing(); }));
    // Off the screen but not yet reported: A is still the awaited network until B's show takes its
    // place.
    EXPECT_EQ(ads->awaitedRewardedVideo(), AdNetwork::A);
    ASSERT_TRUE(ads->Show_RewardedVideo(1));
    EXPECT_EQ(ads->awaitedRewardedVideo(), AdNetwork::B);
    // The first reward is the one paid to A in the first half, the second is B's. A's second
    // reward would make it 3.
    ASSERT_TRUE(Await([this] { return rewards == 2; }));
    ASSERT_TRUE(Await([this] { return CountInfos("not for the video awaited now: dropped") == 1; }));
    // Gives the close that follows A's dropped reward time to come as well; it must not count
    // either.
    Play(0.5);
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(closes, 0);
    // The story has a reward event only for what was paid, so the dropped report of A leaves no
    // second "A".
    std::vector<std::string> paid;
    for (const AdEvent& e : story.events)
        if (e.action == Action::reward)
            paid.push_back(engine::ToString(e.network));
    EXPECT_EQ(paid, (std::vector<std::string>{"A", "B"}));
}

TEST_F(GameAdsMediationTest, TheBannerCategoryPicksTheBannersNetworkAndThreeDrawsAnewEachTime) {
    struct Case {
        int category;
        int a, c;  // banner requests of networks A and C after one LoadBanner
    };
    GameAds* ads = Begin({{"BannerCategory", {"0", 0}}});
    EXPECT_EQ(story.Count(Action::request, std::nullopt, AdKind::banner), 0) << "category 0: no banner";
    // Category 1 asks C, 2 asks A, and 0 as well as the unknown 7 ask neither.
    for (const Case& c : std::vector<Case>{{1, 0, 1}, {2, 1, 0}, {0, 0, 0}, {7, 0, 0}}) {
        SCOPED_TRACE(c.category);
        const int a = story.Count(Action::request, AdNetwork::A, AdKind::banner);
        const int cc = story.Count(Action::request, AdNetwork::C, AdKind::banner);
        // Written straight to the prefs after the start: LoadBanner reads the category anew at
        // each call, so no new settings are needed.
        engine::Prefs::SetInt("BannerCategory_Int", c.category);
        ads->LoadBanner();
        EXPECT_EQ(story.Count(Action::request, AdNetwork::A, AdKind::banner) - a, c.a);
        EXPECT_EQ(story.Count(Action::request, AdNetwork::C, AdKind::banner) - cc, c.c);
        EXPECT_EQ(CountInfos("Banner Cate :---->" + std::to_string(c.category)), 1);
        // Cleared so that the next round's count of category lines starts from none.
        infos.clear();
        ASSERT_TRUE(Await([this] { return Settled(); }));
    }
    engine::Prefs::SetInt("BannerCategory_Int", 3);
    const int a = story.Count(Action::request, AdNetwork::A, AdKind::banner);
    const int c = story.Count(Action::request, AdNetwork::C, AdKind::banner);
    // Enough loads to see both networks: with an even draw, all 16 going to the same one has a
    // chance of 2 in 65536.
    constexpr int kLoads = 16;
    for (int i = 0; i < kLoads; ++i)
        ads->LoadBanner();
    const int fromA = story.Count(Action::request, AdNetwork::A, AdKind::banner) - a;
    const int fromC = story.Count(Action::request, AdNetwork::C, AdKind::banner) - c;
    // Each load must ask exactly one of the two networks, whichever is drawn.
    EXPECT_EQ(fromA + fromC, kLoads);
    EXPECT_GT(fromA, 0);
    EXPECT_GT(fromC, 0);
}

TEST_F(GameAdsMediationTest, NoAdOverTheLoadingScreenAndBannersOnlyOnTheirBoards) {
    auto* boards = engine::GameObject::Create("BoardManager")->AddComponent<Brivo::BoardManager>();
    auto* banner = engine::GameObject::Create("BannerController")->AddComponent<Brivo::BannerController>();
    banner->boardsWithBanner = {Board::mainMenu};
    // The loading screen is up before the mediation starts, so the first ads load behind it.
    boards->ShowBoard(Board::loadingScreen);
    GameAds* ads = Begin({{"InterstitialSort", {"3", 0}}, {"BannerCategory", {"1", 1}}});
    // The two kinds differ here: the interstitial is kept and comes when the loading screen goes,
    // while the rewarded video is refused with false and does not come later, as the list of shows
    // further down proves.
    ads->ShowInterstital();
    EXPECT_FALSE(ads->Show_RewardedVideo(1));
    Step();
    // The network's banner counts as shown in the story although the strip is not on screen:
    // whether it is visible depends on the board, not on the network.
    EXPECT_TRUE(story.Shows() == std::vector<std::string>{"C banner"}) << story.Shows().size();
    EXPECT_EQ(engine::UiEventSystem::FindActiveButton("Button_AdBanner"), nullptr);
    boards->ShowBoard(Board::mainMenu);
    Step();
    EXPECT_EQ(story.Shows(), (std::vector<std::string>{"C banner", "A interstitial"}))
        << "the interstitial asked for comes once the loading screen has gone";
    // The strip is looked for only once the interstitial has gone.
    ASSERT_TRUE(Await([] { return !engine::AdPresenter::IsShowing(); }));
    EXPECT_NE(engine::UiEventSystem::FindActiveButton("Button_AdBanner"), nullptr);
    boards->ShowBoard(Board::gameplay);
    Step();
    EXPECT_EQ(engine::UiEventSystem::FindActiveButton("Button_AdBanner"), nullptr);
    ads->DestroyAllAds();
    // Back on a board that takes a banner, so a strip that was merely hidden by the gameplay board
    // would return here.
    boards->ShowBoard(Board::mainMenu);
    Step();
    EXPECT_EQ(engine::UiEventSystem::FindActiveButton("Button_AdBanner"), nullptr) << "destroyed";
}

}  // namespace
}  // namespace adstest
