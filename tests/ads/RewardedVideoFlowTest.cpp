// Rewarded videos from the screens of the real main scene, shown by the stand-in networks of the game's own
// services server: a continue and a doubling paid once through the real buttons, sound and time back after
// each, and a late reward that pays the screen it was shown for once, after the game has moved on and
// another video was asked for.
#include "AdsTestKit.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "screens/ScreensTestKit.h"

namespace adstest {
namespace {

using Board = Brivo::BoardManager::Board;
using Brivo::PluginsBinding;
using screentest::Game;
using BonusType = PluginsBinding::BonusType;

class RewardedVideoFlowTest : public screentest::ScreensTest {
  protected:
    ~RewardedVideoFlowTest() override {
        engine::AdNetworks::Shutdown();
        engine::Http::Shutdown();
        engine::MainThreadDispatcher::Instance().Drain();
        engine::ServicesConfig::SetCurrent({});
        engine::AdPresenter::SetViewer(engine::AdPresenter::Viewer::watch);
        engine::Time::SetTimeScale(1);
    }

    // The services server with network A alone filling, `reportDelay` late, before the scene is built.
    void Serve(double reportDelay) {
        app::ServicesServerOptions options;
        options.settingsFile = servicestest::AssetFile("settings.json");
        for (app::AdNetworkSettings& network : options.ads.networks) {
            network.latency = 0;
            network.fill = 0;
            network.rewardedSeconds = 1;
        }
        options.ads.networks[0].fill = 100;
        options.ads.networks[0].reportDelay = reportDelay;
        server = std::make_unique<app::ServicesServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        engine::ServicesConfig config;
        config.enabled = true;
        config.UseServicesAt(server->BaseUrl());
        engine::ServicesConfig::SetCurrent(config);
    }
    // Steps the game, resting between frames so that the networks report; false after 20 s.
    static bool Await(Game& g, const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            g.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Wins a level and taps the result screen's offer to double its coins for a video.
    static testing::AssertionResult WinAndAskToDoubleTheCoins(Game& g) {
        Win(g, 10, 2, 5);
        if (!Await(g, [] { return Result().showDoubleCoinsObject && Result().showDoubleCoinsObject->show; }))
            return testing::AssertionFailure() << "the result screen offers no doubling";
        if (!screentest::Click(g, "Button_DoubleCoinsForVideo"))
            return testing::AssertionFailure() << "Button_DoubleCoinsForVideo cannot be tapped";
        return testing::AssertionSuccess();
    }
    static bool VideoReady() { return Brivo::GameAds::Instance()->GetReloadedRewarded(); }

    std::unique_ptr<app::ServicesServer> server;
};

TEST_F(RewardedVideoFlowTest, TheContinueAndTheDoublingArePaidOnceThroughTheirButtonsWithSoundAndTimeBack) {
    Serve(0);
    Game g;
    g.FinishLoad();
    ASSERT_TRUE(Await(g, VideoReady));
    LoseOn(g, 1);
    ASSERT_TRUE(Await(g, [] { return Popup().continueButton && Popup().continueButton->show; }));
    g.StepSeconds(1);
    ASSERT_TRUE(screentest::Click(g, "Button_Resume"));
    EXPECT_TRUE(engine::AdPresenter::IsShowing());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 0.0f);
    ASSERT_TRUE(Await(g, [&g] { return !g.game->gameOver; }));
    EXPECT_TRUE(g.game->gameIsRunning);
    EXPECT_EQ(engine::Prefs::GetInt("ContinueRV"), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 1.0f);

    ASSERT_TRUE(Await(g, VideoReady));
    const int before = static_cast<int>(Currency().coinsValue);
    ASSERT_TRUE(WinAndAskToDoubleTheCoins(g));
    ASSERT_TRUE(Await(g, [] { return PluginsBinding::Instance()->bonusType == BonusType::none; }));
    g.StepSeconds(1);
    EXPECT_EQ(static_cast<int>(Currency().coinsValue) - before, Result().doubleCoinsButtonValue);
    EXPECT_EQ(engine::Prefs::GetInt("ContinueRV"), 1) << "a doubling counts no continue";
}

TEST_F(RewardedVideoFlowTest, ALateRewardPaysTheScreenItWasShownForOnceAfterTheGameMovedOn) {
    Serve(1);
    Game g;
    g.FinishLoad();
    ASSERT_TRUE(Await(g, VideoReady));
    const int before = static_cast<int>(Currency().coinsValue);
    ASSERT_TRUE(WinAndAskToDoubleTheCoins(g));
    ASSERT_TRUE(Await(g, [] { return !engine::AdPresenter::IsShowing(); }));
    // Closed; its reward is on its way. The player asks for a continue with nothing ready, and moves on.
    PluginsBinding* plugins = PluginsBinding::Instance();
    EXPECT_FALSE(VideoReady());
    plugins->ShowVideo(BonusType::continueGame);
    EXPECT_EQ(plugins->bonusType, BonusType::continueGame);
    ASSERT_TRUE(Await(g, [] { return Result().resultScreenAnim->hideResultScreenButton->show; }));
    ASSERT_TRUE(screentest::Click(g, "Button_HideResultScreen"));
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::loadingScreen));
    ASSERT_TRUE(Await(g, [plugins] { return plugins->bonusType == BonusType::none; }));
    g.StepSeconds(2);
    EXPECT_EQ(static_cast<int>(Currency().coinsValue) - before, Result().doubleCoinsButtonValue)
        << "the doubling it was shown for, once";
    EXPECT_EQ(engine::Prefs::GetInt("ContinueRV"), 0) << "never the continue asked for since";
    EXPECT_FALSE(g.game->gameOver);
}

}  // namespace
}  // namespace adstest
