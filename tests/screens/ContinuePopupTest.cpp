// The continue popup of a lost run, in the real main scene: what it offers by platform and video, its
// countdown on real time, the continue for a video and what a failed or late video does.
#include "screens/ScreensTestKit.h"

#include "platform/store/ObscuredPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace screentest {
namespace {

using ContinuePopupTest = ScreensTest;

TEST(CompletedPercent, RoundsInSinglePrecisionWithHalvesToEven) {
    struct Case {
        int parked, total, percent;
    };
    const Case cases[] = {
        {7, 20, 35},  // 0.35f × 100 is a hair under 35 in single precision and rounds back to it
        {5, 8, 62},   // 62.5: the even neighbour
        {7, 8, 88},   // 87.5: the even neighbour
        {1, 8, 12},   // 12.5
        {3, 8, 38},   // 37.5
        {1, 3, 33},  {8, 8, 100}, {0, 5, 0}, {0, 0, 0},  // a level without places never divides by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brivo::ContinueGameController::CompletedPercent(c.parked, c.total), c.percent)
            << c.parked << " of " << c.total;
}

TEST_F(ContinuePopupTest, OffersTheContinueOnlyFromTheSecondPlatformWithAVideoReady) {
    struct Case {
        int chunk;
        bool videoReady;
        bool continueOffered;
        bool noThanksAtOnce;  // else after 1 s (a video is ready but the platform is the first)
    };
    const Case cases[] = {
        {0, true, false, false},
        {0, false, false, true},
        {2, true, true, false},
        {2, false, false, true},
    };
    for (const Case& c : cases) {
        flowtest::ResetProcessState();
        Game g;
        g.FinishLoad();
        SetVideoReady(c.videoReady);
        LoseOn(g, c.chunk);
        const std::string label = "chunk " + std::to_string(c.chunk) + (c.videoReady ? " video" : " none");
        ASSERT_TRUE(g.boards->CurrentBoardIs(Board::continueGamePopup)) << label;
        Brivo::ContinueGameController& popup = Popup();
        EXPECT_EQ(Shown(popup.continueButton), c.continueOffered) << label;
        EXPECT_EQ(Shown(popup.timerCircle), c.continueOffered) << label;
        EXPECT_EQ(Shown(popup.statsPanel), !c.continueOffered) << label;
        EXPECT_EQ(Shown(popup.noThanxButton), c.noThanksAtOnce) << label;
        EXPECT_FALSE(popup.showCountDown) << label;
        g.StepSeconds(0.9);
        EXPECT_EQ(Shown(popup.noThanxButton), c.noThanksAtOnce) << label;
        g.StepSeconds(0.2);
        EXPECT_EQ(Shown(popup.noThanxButton), !c.continueOffered) << label;
        EXPECT_EQ(popup.levelTxt->text, "Level 1") << label;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(popup.chunks[static_cast<std::size_t>(i)]->enabled(), i < c.chunk)
                << label << " marker " << i;
    }
}

TEST_F(ContinuePopupTest, CountdownRunsOnRealTimeShowsNoThanksAtThreeSecondsAndEndsAtTen) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    LoseOn(g, 2);
    // A rewarded video pauses the game; the countdown does not care.
    engine::Time::SetTimeScale(0);
    Brivo::ContinueGameController& popup = Popup();
    const engine::Image& ring = *popup.gameoverPopupTimer;
    g.StepSeconds(2.9);
    EXPECT_NEAR(ring.fillAmount, 0.71f, 0.01f);
    EXPECT_FALSE(Shown(popup.noThanxButton));
    g.StepSeconds(0.2);
    EXPECT_TRUE(Shown(popup.noThanxButton));
    EXPECT_TRUE(Shown(popup.continueButton));
    g.StepSeconds(6.8);
    EXPECT_TRUE(ring.enabled());
    EXPECT_TRUE(Shown(popup.continueButton));
    g.StepSeconds(0.2);
    EXPECT_FALSE(ring.enabled());
    EXPECT_FALSE(Shown(popup.continueButton));
    EXPECT_FALSE(Shown(popup.timerCircle));
    EXPECT_TRUE(Shown(popup.statsPanel));
    EXPECT_TRUE(Shown(popup.noThanxButton));
    // Nothing else happens: the run stays lost until the player restarts.
    g.StepSeconds(2);
    EXPECT_TRUE(g.game->gameOver);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::continueGamePopup));
}

TEST_F(ContinuePopupTest, ACrashOnALaterPlatformContinuedForAVideoPlaysOnFromWhereItWasLost) {
    // Level 2 with a held touch: the cars fill the first platform and one meets a train on the second.
    engine::ObscuredPrefs::SetInt("currentLevelID", 1);
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    g.e.input().PointerDown({270, 96});
    for (int i = 0; i < 60 * 20 && !g.game->gameOver; ++i)
        g.Step();
    g.e.input().PointerUp({270, 96});
    ASSERT_TRUE(g.game->gameOver);
    ASSERT_GE(Brivo::LevelManager::currentLevelChunkID, 1);
    const int chunk = Brivo::LevelManager::currentLevelChunkID;
    // Cars already on their way may meet the train too.
    g.StepSeconds(1);
    const int crashed = Cannon().crashedCars;
    const int parked = Cannon().parkedCars;
    ASSERT_GE(crashed, 1);

    ASSERT_TRUE(Click(g, "Button_Resume"));
    EXPECT_EQ(Brivo::PluginsBinding::Instance()->bonusType, Brivo::PluginsBinding::BonusType::continueGame);
    // The countdown waits for the video, its ring where it was.
    const float fill = Popup().gameoverPopupTimer->fillAmount;
    g.StepSeconds(1);
    EXPECT_EQ(Popup().gameoverPopupTimer->fillAmount, fill);
    g.TakeHooks();
    Reward();
    EXPECT_EQ(g.Count("OnGameContinue"), 1);
    EXPECT_FALSE(g.game->gameOver);
    EXPECT_TRUE(g.game->gameIsRunning);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::gameplay));
    EXPECT_EQ(Popup().gameoverPopupTimer->fillAmount, 1.0f);
    EXPECT_EQ(Brivo::LevelManager::currentLevelChunkID, chunk);
    EXPECT_EQ(Cannon().crashedCars, 0);
    EXPECT_EQ(Cannon().parkedCars, parked - crashed);
    // Input comes back a second later and the shots go on into the places handed out again.
    g.StepSeconds(1.1);
    EXPECT_TRUE(Cannon().allowInput);
    g.e.input().PointerDown({270, 96});
    g.StepSeconds(0.2);
    g.e.input().PointerUp({270, 96});
    g.Step();
    EXPECT_GT(Cannon().parkedCars, parked - crashed);
}

TEST_F(ContinuePopupTest, AVideoClosedWithoutRewardRestartsTheCountdownWithTheOfferStillMade) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    LoseOn(g, 1);
    g.StepSeconds(4);
    ASSERT_TRUE(Click(g, "Button_Resume"));
    CloseWithoutReward();
    g.Step();
    Brivo::ContinueGameController& popup = Popup();
    EXPECT_GT(popup.gameoverPopupTimer->fillAmount, 0.99f);
    EXPECT_TRUE(Shown(popup.continueButton));
    EXPECT_TRUE(Shown(popup.timerCircle));
    EXPECT_TRUE(g.game->gameOver);
    g.StepSeconds(9.8);
    EXPECT_TRUE(Shown(popup.continueButton));
    g.StepSeconds(0.4);
    EXPECT_FALSE(Shown(popup.continueButton));
}

TEST_F(ContinuePopupTest, APressAfterTheVideoWentAwayKeepsTheCountdownGoing) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    LoseOn(g, 1);
    g.StepSeconds(1);
    SetVideoReady(false);
    ASSERT_TRUE(Click(g, "Button_Resume"));
    EXPECT_EQ(Brivo::PluginsBinding::Instance()->bonusType, Brivo::PluginsBinding::BonusType::none);
    const float fill = Popup().gameoverPopupTimer->fillAmount;
    g.StepSeconds(2.5);
    EXPECT_LT(Popup().gameoverPopupTimer->fillAmount, fill);
    EXPECT_TRUE(Shown(Popup().noThanxButton));
}

TEST_F(ContinuePopupTest, OneRewardContinuesOnceHoweverOftenTheButtonWasPressedOrTheRewardReported) {
    flowtest::RecordingSink sink;
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    LoseOn(g, 1);
    g.StepSeconds(1.1);
    ASSERT_TRUE(Click(g, "Button_Resume"));
    ASSERT_TRUE(Click(g, "Button_Resume"));
    g.TakeHooks();
    Reward();
    Reward();
    EXPECT_EQ(g.Count("OnGameContinue"), 1);
    EXPECT_EQ(g.Count("OnGameRun"), 1);
    int watched = 0;
    for (const auto& d : sink.deliveries)
        watched += d.event == "ad_watch" ? 1 : 0;
    EXPECT_EQ(watched, 1);
    // A reward that turns up after the run went on pays nothing either.
    Popup().VideoAdWatchedSuccesfull();
    EXPECT_EQ(g.Count("OnGameContinue"), 1);
}

TEST_F(ContinuePopupTest, RestartReloadsTheLevelOnceAndLateTapsDoNothing) {
    flowtest::RecordingSink sink;
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    LoseOn(g, 1);
    // The no-thanks button shows at 3 s and takes its place within a second.
    g.StepSeconds(4.1);
    g.TakeHooks();
    ASSERT_TRUE(Click(g, "Button_Restart"));
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::loadingScreen));
    EXPECT_EQ(sink.Count("level_end"), 1);
    // The popup has gone: its buttons are out of reach, and their handlers refuse.
    Popup().Button_Restart();
    Popup().Button_Resume();
    Popup().VideoAdFailedOrCancel();
    g.StepSeconds(1.5);
    EXPECT_EQ(g.Count("OnGameRestart"), 1);
    EXPECT_EQ(g.Count("OnLevelLoadStarts"), 1);
    EXPECT_EQ(sink.Count("level_end"), 1);
    EXPECT_FALSE(g.game->gameOver);
    EXPECT_FALSE(Shown(Popup().continueButton));
    EXPECT_FALSE(Click(g, "Button_Resume"));
}

}  // namespace
}  // namespace screentest
