/*
 * Drives the game manager through taps, runs, wins, losses, continues, restarts and level changes,
 * and checks its flags together with the order of the hooks it raises. A typical test builds a
 * game, steps it past the start-up, brings it to a state by direct calls, empties the hook log and
 * then makes the call under test. Emptying the log at that point matters, because the expected
 * lists are compared whole. Delayed effects appear only as the simulated clock is stepped.
 */
#include <gtest/gtest.h>

#include "flow/FlowTestKit.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Time.h"

namespace flowtest {
namespace {

using GameManagerTest = FlowTest;

TEST_F(GameManagerTest, HeldTouchStartsARunOnlyInsideTheTapZones) {
    struct Case {
        float x, y;  // fractions of the screen, origin bottom left
        bool starts;
    };
    const Case cases[] = {
        {0.5f, 0.40f, true},   // zone 1
        {0.5f, 0.48f, false},  // the top edge of zone 1 is outside
        {0.5f, 0.30f, true},   // 0.3 H belongs to zone 3, left of 0.7 W
        {0.8f, 0.30f, false},  // ... and not right of it
        {0.6f, 0.25f, true},   // zone 3
        {0.8f, 0.25f, false},  // the band right of 0.7 W
        {0.7f, 0.25f, false},  // 0.7 W itself is outside zone 3
        {0.9f, 0.20f, false},  // 0.2 H belongs to zone 3, so right of 0.7 W it is outside
        {0.9f, 0.19f, true},   // zone 2, any x
        {0.5f, 0.60f, false},  // the upper part never starts a run
    };
    // A started run leaves the main menu, so every case needs its own game and clean process
    // state.
    for (const Case& c : cases) {
        ResetProcessState();
        Game g;
        g.FinishLoad();
        ASSERT_TRUE(g.game->allowTapToDrive);
        ASSERT_TRUE(g.boards->CurrentBoardIs(Board::mainMenu));
        const float w = static_cast<float>(g.e.input().screenWidth());
        const float h = static_cast<float>(g.e.input().screenHeight());
        // The fractions become pixels here; 0.5 and 0.40 on a screen W by H touch the point 0.5 W,
        // 0.40 H. The press takes effect in the next frame, hence the single step before the
        // checks.
        g.e.input().PointerDown({c.x * w, c.y * h});
        g.Step();
        EXPECT_EQ(g.game->gameIsRunning, c.starts) << "x " << c.x << " y " << c.y;
        EXPECT_EQ(g.boards->CurrentBoardIs(Board::gameplay), c.starts) << "x " << c.x << " y " << c.y;
    }
}

// The pointer goes down once and is never released. The same hold is ignored on the shop board,
// ignored again on the menu while taps are disallowed, and starts the run on the first frame where
// both conditions are met.
TEST_F(GameManagerTest, HeldTouchDoesNothingOffTheMainMenuOrBeforeTapIsAllowed) {
    Game g;
    g.FinishLoad();
    g.boards->ShowBoard(Board::shop);
    g.e.input().PointerDown({540, 700});
    g.Step(3);
    EXPECT_FALSE(g.game->gameIsRunning);

    g.boards->ShowBoard(Board::mainMenu);
    g.game->allowTapToDrive = false;
    g.Step(3);
    EXPECT_FALSE(g.game->gameIsRunning);
    g.game->allowTapToDrive = true;
    g.Step();
    EXPECT_TRUE(g.game->gameIsRunning);
}

TEST_F(GameManagerTest, GameOverIsRefusedAfterAWinAndASecondTime) {
    // Counts across both games below: it must still be 0 after the refused game over and exactly 1
    // after the accepted one.
    int looseSounds = 0;
    const int listener = engine::AudioSystem::AddPlayListener(
        [&](const engine::AudioClip& clip, float, float) { looseSounds += clip.name() == "loose" ? 1 : 0; });
    {
        Game g;
        g.FinishLoad();
        g.game->LevelStartRun();
        g.game->GameWin();
        // Drops the hooks of the start and the win, so the count below concerns the refused call
        // alone.
        g.TakeHooks();
        g.game->GameOver();
        EXPECT_TRUE(g.game->gameWin);
        EXPECT_FALSE(g.game->gameOver);
        EXPECT_EQ(g.Count("OnGameOver"), 0);
        EXPECT_EQ(looseSounds, 0);
    }
    {
        Game g;
        g.FinishLoad();
        g.game->LevelStartRun();
        // Cleared after the run has started, so that the single heavy impact expected below can
        // come from the game over alone.
        engine::Haptics::ClearRecordedImpacts();
        g.TakeHooks();
        g.game->GameOver();
        // Neither this repeated call nor the win after it may add a hook, a sound or an impact, or
        // change the flags set by the first game over.
        g.game->GameOver();
        g.game->GameWin();
        EXPECT_TRUE(g.game->gameOver);
        EXPECT_FALSE(g.game->gameWin);
        EXPECT_FALSE(g.game->gameIsRunning);
        EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnBoardHide:gameplay",
                                                           "OnBoardShow:continueGamePopup", "OnGameOver"}));
        EXPECT_EQ(looseSounds, 1);
        EXPECT_EQ(engine::Haptics::RecordedImpacts(),
                  (std::vector<engine::HapticStrength>{engine::HapticStrength::Heavy}));
    }
    // The listener refers to a local counter, so it has to be removed before the test returns.
    engine::AudioSystem::RemovePlayListener(listener);
}

TEST_F(GameManagerTest, GameOverWithVibrationOffGivesNoHaptic) {
    Game g;
    g.FinishLoad();
    // The switch is set after the start-up and before the impacts are cleared, so nothing recorded
    // earlier can spoil the check for an empty list.
    Brivo::FallingBallSfxManager::SetVibrationEnabled(false);
    engine::Haptics::ClearRecordedImpacts();
    g.game->LevelStartRun();
    g.game->GameOver();
    EXPECT_TRUE(engine::Haptics::RecordedImpacts().empty());
}

TEST_F(GameManagerTest, ContinueOnALaterChunkSendsNoSecondLevelStart) {
    RecordingSink sink;
    Game g;
    g.FinishLoad();
    g.game->LevelStartRun();
    EXPECT_EQ(sink.Count("level_start"), 1);
    // The chunk is set by hand, as if the car had passed one platform. The continue then raises
    // its hooks and resumes the run, but the level_start count stays at 1.
    Brivo::LevelManager::currentLevelChunkID = 1;
    g.game->GameOver();
    g.TakeHooks();
    g.game->ContinueLevelAfterGameOver();
    EXPECT_EQ(sink.Count("level_start"), 1);
    EXPECT_TRUE(g.game->gameIsRunning);
    EXPECT_FALSE(g.game->gameOver);
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnGameContinue", "OnBoardHide:continueGamePopup",
                                                       "OnBoardShow:gameplay", "OnGameRun"}));

    // On the first platform a continued run counts as a new start of the level.
    Brivo::LevelManager::currentLevelChunkID = 0;
    g.game->GameOver();
    g.game->ContinueLevelAfterGameOver();
    EXPECT_EQ(sink.Count("level_start"), 2);
}

TEST_F(GameManagerTest, ContinueIsRefusedOffTheContinuePopup) {
    Game g;
    g.FinishLoad();
    g.game->LevelStartRun();
    g.game->GameOver();
    // Replaces the popup that the game over opened; the continue must then leave the game over
    // flag set and the run stopped.
    g.boards->ShowBoard(Board::resultScreen);
    g.game->ContinueLevelAfterGameOver();
    EXPECT_TRUE(g.game->gameOver);
    EXPECT_FALSE(g.game->gameIsRunning);
}

// The second call restarts the wait instead of queueing another load. Were the first call's 0.75 s
// still running, the load would come 0.25 s after the second call, not 0.75 s.
TEST_F(GameManagerTest, TwoNextLevelCallsHalfASecondApartLoadOnce) {
    Game g;
    g.FinishLoad();
    g.game->LoadNextLevel();
    g.StepSeconds(0.5);
    g.game->LoadNextLevel();
    const double second = g.e.time().unscaledTime;
    g.TakeHooks();
    double loadAt = -1;
    // Runs for 2 s, long enough for a second load to show up in the count. The level number checks
    // the same thing from another side: one load takes it from 0 to 1, two would make it 2.
    for (int i = 0; i < 120; ++i) {
        g.Step();
        if (loadAt < 0 && g.Count("OnLevelLoadStarts") == 1)
            loadAt = g.e.time().unscaledTime;
    }
    EXPECT_EQ(g.Count("OnLevelLoadStarts"), 1);
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 1);
    // The tolerance is one and a half frames, 0.025 s, because the load can be noticed only at a
    // frame boundary.
    EXPECT_NEAR(loadAt - second, 0.75, 1.5 / 60);
}

TEST_F(GameManagerTest, RestartIsRefusedOffTheContinuePopup) {
    for (Board board : {Board::resultScreen, Board::gameplay}) {
        ResetProcessState();
        Game g;
        g.FinishLoad();
        g.game->LevelStartRun();
        g.game->GameOver();
        g.boards->ShowBoard(board);
        g.TakeHooks();
        g.game->ReloadLevelAfterGameOver(0.5f);
        // Waits well past the 0.5 s delay, so a restart that was merely postponed would also be
        // caught.
        g.StepSeconds(2);
        EXPECT_TRUE(g.TakeHooks().empty()) << Brivo::BoardManager::ToString(board);
        EXPECT_TRUE(g.game->gameOver);
    }
}

TEST_F(GameManagerTest, RestartShowsLoadingWaitsAndReloadsWithoutStartingTheRun) {
    Game g;
    g.FinishLoad();
    g.game->LevelStartRun();
    g.game->GameOver();
    g.TakeHooks();
    g.game->ReloadLevelAfterGameOver(0.5f);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::loadingScreen));
    // Checks both sides of the 0.5 s delay: after 27 frames (0.45 s) the old state still stands,
    // and after 6 more (0.55 s) the reload has cleared the game over flag.
    g.StepSeconds(0.45);
    EXPECT_TRUE(g.game->gameOver);
    g.StepSeconds(0.1);
    EXPECT_FALSE(g.game->gameOver);
    g.StepSeconds(1.5);
    // The loading screen comes before the unload, and the restart hook falls between the start and
    // the end of the load. The list ends at the main menu with no OnGameRun, so the player must
    // tap again, on the same level 0.
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{
                                 "OnBoardHide:continueGamePopup", "OnBoardShow:loadingScreen",
                                 "OnLevelUnload", "OnLevelLoadStarts", "OnGameRestart", "OnLevelLoadIsDone",
                                 "OnBoardHide:loadingScreen", "OnBoardShow:mainMenu"}));
    EXPECT_FALSE(g.game->gameIsRunning);
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 0);
}

TEST_F(GameManagerTest, RunAndTransitSetTheirFlagsBeforeTheHooks) {
    Game g;
    g.FinishLoad();
    // Each flag starts at the value that would fail its check, so a hook that is never raised
    // fails the test too.
    bool runningWhenRaised = false, transitWhenRaised = false, transitAfterEnd = true;
    g.game->OnGameRun.Add(&g, std::function<void()>([&] { runningWhenRaised = g.game->gameIsRunning; }));
    g.game->OnStartTransitToAnotherPlatform.Add(
        &g, std::function<void()>([&] { transitWhenRaised = g.game->transitionToAnotherPlatform; }));
    g.game->OnEndTransitToAnotherPlatform.Add(
        &g, std::function<void()>([&] { transitAfterEnd = g.game->transitionToAnotherPlatform; }));
    // Time is stopped first to show that starting a run puts the time scale back to 1.
    engine::Time::SetTimeScale(0);
    g.game->LevelStartRun();
    EXPECT_TRUE(runningWhenRaised);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    g.game->StartTransitToAnotherPlatform();
    g.game->EndTransitToAnotherPlatform();
    EXPECT_TRUE(transitWhenRaised);
    EXPECT_FALSE(transitAfterEnd);
}

}  // namespace
}  // namespace flowtest
