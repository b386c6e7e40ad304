// The banner area, the cross-promotion places, the version text and the privacy link as the main scene
// builds them, and what a paid rewarded video counts and sends.
#include <gtest/gtest.h>

#include "flow/FlowTestKit.h"
#include "platform/EngineTestKit.h"
#include "platform/core/OperatingSystem.h"
#include "platform/core/Time.h"
#include "platform/net/ServicesConfig.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/BannerController.h"
#include "services/CrosspromoController.h"
#include "services/PluginsBinding.h"
#include "services/ServicesSink.h"

namespace flowtest {
namespace {

using Brivo::BannerController;
using Brivo::PluginsBinding;
using BonusType = PluginsBinding::BonusType;

// Installs itself for its own lifetime and installs null on the way out, so no report can reach a
// destroyed sink.
class StatSink : public Brivo::ServicesSink {
  public:
    StatSink() { Install(this); }
    ~StatSink() override { Install(nullptr); }
    void SettingsApplied(int) override {}
    void SettingsFailed(std::string_view) override {}
    void Statistic(std::string_view name, int value, StatResult result) override {
        stats.push_back(std::string(name) + "=" + std::to_string(value) + " " + ToString(result));
    }
    // One text per report in the form name=value result, for example "ContinueRV=5 dropped".
    std::vector<std::string> stats;
};

class BannerAndLinksTest : public FlowTest {
  protected:
    // The configuration and the time scale are static and outlive a test. Restoring them in the
    // destructor also covers a test that an ASSERT leaves early.
    ~BannerAndLinksTest() override {
        engine::ServicesConfig::SetCurrent({});
        engine::Time::SetTimeScale(1);
    }
    // Returns the first object of that name which is not already marked for destruction, or null.
    // Callers assert on the result before they use it.
    engine::GameObject* Named(const std::string& name) {
        for (const auto& object : g.e.objects())
            if (object->name() == name && !object->isMarkedForDestroy())
                return object.get();
        return nullptr;
    }
    Game g;
};

TEST_F(BannerAndLinksTest, RefreshWaitsTwoSecondsOfGameTimeFromTheLastCallAndTheBackdropStartsHidden) {
    BannerController* banner = BannerController::Instance();
    ASSERT_NE(banner, nullptr);
    g.Step();
    ASSERT_TRUE(banner->BGImageAnim);
    EXPECT_EQ(banner->bannerBG->GetComponent<engine::Image>()->color.a, 0.0f);
    EXPECT_FALSE(banner->editorBannerTest->activeSelf());
    EXPECT_TRUE(banner->IsBoardWithBanner(Board::gameplay));
    EXPECT_FALSE(banner->IsBoardWithBanner(Board::shop));
    EXPECT_FALSE(banner->IsIphoneWithOnscreenDownButton());

    // The first call would fire at 2 s, but the second one at 1 s moves the refresh to 3 s. The
    // checks at 2.5 s and 3.1 s lie on either side of that, so a first call that was still pending
    // would show up as a refresh already gone at 2.5 s.
    banner->RefreshBanner(2);
    g.StepSeconds(1);
    banner->RefreshBanner(2);
    g.StepSeconds(1.5);
    EXPECT_TRUE(banner->IsInvoking("RefreshBanner")) << "the first call's refresh was cancelled";
    g.StepSeconds(0.6);
    EXPECT_FALSE(banner->IsInvoking("RefreshBanner"));

    banner->RefreshBanner(2);
    engine::Time::SetTimeScale(0);
    // Three seconds of frames exceed the two-second delay, so only a wait measured in scaled time
    // can still be pending.
    g.StepSeconds(3);
    EXPECT_TRUE(banner->IsInvoking("RefreshBanner")) << "game time stands still at time scale 0";
}

TEST_F(BannerAndLinksTest, CrosspromoTakesThePositionOfTheBoardsFirstEntry) {
    auto* crosspromo = g.e.FindObjectOfType<Brivo::CrosspromoController>();
    ASSERT_NE(crosspromo, nullptr);
    // Boards and positions are matched by index. The shop stands at 0 and 2, so an x of 1 rather
    // than 3 shows that the search stops at the first match.
    crosspromo->boardsWithCrosspromoVideo = {Board::shop, Board::mainMenu, Board::shop};
    crosspromo->positions = {{1, 1}, {2, 2}, {3, 3}};
    EXPECT_TRUE(crosspromo->IsBoardWithCrosspromo(Board::shop));
    EXPECT_EQ(crosspromo->currentPositions.x, 1);
    // The query also writes currentPositions when it finds the board, so the order of these checks
    // matters: the miss must come after a hit for there to be a position to keep.
    EXPECT_FALSE(crosspromo->IsBoardWithCrosspromo(Board::loadingScreen));
    EXPECT_EQ(crosspromo->currentPositions.x, 1) << "a miss keeps the last position";
    EXPECT_TRUE(crosspromo->IsBoardWithCrosspromo(Board::mainMenu));
    EXPECT_EQ(crosspromo->currentPositions.x, 2);
}

TEST_F(BannerAndLinksTest, VersionTextShowsThreeSecondsOfGameTime) {
    engine::GameObject* version = Named("AppVersion");
    ASSERT_NE(version, nullptr);
    g.Step();
    EXPECT_EQ(version->GetComponent<engine::Text>()->text,
              "v" + engine::OperatingSystem::Version() + " b" + engine::OperatingSystem::BuildId());
    engine::Time::SetTimeScale(0);
    g.StepSeconds(4);
    EXPECT_TRUE(version->activeSelf()) << "game time stands still at time scale 0";
    engine::Time::SetTimeScale(1);
    // Only time at scale 1 counts: the four seconds before add nothing, 2.9 s stay below the limit
    // of three, and the next 0.2 s cross it.
    g.StepSeconds(2.9);
    EXPECT_TRUE(version->activeSelf());
    g.StepSeconds(0.2);
    EXPECT_FALSE(version->activeSelf());
}

TEST_F(BannerAndLinksTest, PrivacyButtonOpensTheConfiguredPageAndWithoutOneSaysSo) {
    engine::OperatingSystem::ClearOpenedUrls();
    engine::ServicesConfig config;
    config.privacyUrl = "https://zelmo.example/privacy";
    // The configuration is replaced as a whole, and the click reads the one current at that
    // moment, which is why the same button can be tried again below with an empty one.
    engine::ServicesConfig::SetCurrent(config);
    g.FinishLoad();
    // The link is a control of the main menu: it takes taps once the menu has slid in.
    g.StepSeconds(3);
    engine::GameObject* privacy = Named("OpenPrivacyLink");
    ASSERT_NE(privacy, nullptr);
    privacy->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(engine::OperatingSystem::OpenedUrls(),
              std::vector<std::string>{"https://zelmo.example/privacy"});

    // Capturing starts only here, so the line found below belongs to the second click. The list of
    // opened pages is not cleared in between and must still hold just the one from the first
    // click.
    engine::test::ErrorCapture errors;
    engine::ServicesConfig::SetCurrent({});
    privacy->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(engine::OperatingSystem::OpenedUrls().size(), 1u);
    EXPECT_TRUE(errors.Saw("no privacy page")) << errors.lines.size();
}

TEST_F(BannerAndLinksTest, APaidVideoCountsItsKindSendsTheCountAndRefreshesTheBanner) {
    struct Case {
        BonusType bonus;
        const char* counter;  // null: nothing is counted
    };
    StatSink sink;
    g.FinishLoad();
    PluginsBinding* plugins = PluginsBinding::Instance();
    BannerController* banner = BannerController::Instance();
    // A start value other than zero shows that the stored count is raised, not set: the first case
    // takes 4 to 5 and must report "ContinueRV=5 dropped".
    engine::Prefs::SetInt("ContinueRV", 4);
    for (const Case& c : std::vector<Case>{{BonusType::continueGame, "ContinueRV"},
                                           {BonusType::addCoins, "AddCoinRV"},
                                           {BonusType::doubleCoins, nullptr},
                                           {BonusType::none, nullptr}}) {
        // One sink serves all four cases, so it is emptied before each to leave only the reports
        // of the current video.
        sink.stats.clear();
        // Both counters are read before the video is paid, because each case checks the one that
        // should rise and also that the other stays put.
        const int continues = engine::Prefs::GetInt("ContinueRV"), coins = engine::Prefs::GetInt("AddCoinRV");
        plugins->bonusType = c.bonus;
        plugins->VideoWatchedWithSuccess();
        const std::string name = c.counter ? c.counter : "";
        // The comparison adds 1 when this is the counter of the case and 0 otherwise. For a bonus
        // without a counter, the name matches neither key and both values must be unchanged.
        EXPECT_EQ(engine::Prefs::GetInt("ContinueRV"), continues + (name == "ContinueRV")) << name;
        EXPECT_EQ(engine::Prefs::GetInt("AddCoinRV"), coins + (name == "AddCoinRV")) << name;
        // Not logged in here (the services are off): the upload is dropped, and said so.
        const std::vector<std::string> expected =
            c.counter
                ? std::vector<std::string>{name + "=" + std::to_string(engine::Prefs::GetInt(c.counter)) +
                                           " dropped"}
                : std::vector<std::string>{};
        EXPECT_EQ(sink.stats, expected);
        EXPECT_TRUE(banner->IsInvoking("RefreshBanner"));
        // Goes past a two-second wait, so a refresh of that length has run out before the next
        // case looks for one of its own.
        g.StepSeconds(2.1);
    }
    // Of the four videos only the first one was a continue, so the count has moved by one in
    // total.
    EXPECT_EQ(engine::Prefs::GetInt("ContinueRV"), 5);
}

}  // namespace
}  // namespace flowtest
