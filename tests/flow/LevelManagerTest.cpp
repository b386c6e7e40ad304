/*
 * Checks how the level manager loads levels, stores the level number and moves the platform
 * indicator along. Tests either look at the state straight after the game is built, while the
 * first load is still in progress, or step past the start-up and then call the manager directly.
 * The chunk number is static and shared by the whole process, so tests set it by hand to begin in
 * the middle of a level. Tests that need a level to end at a known platform install their own end
 * rule first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "flow/FlowTestKit.h"
#include "platform/EngineTestKit.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace flowtest {
namespace {

using LevelManagerTest = FlowTest;

// Installed as the manager's end-of-level rule. It is asked after the chunk number has advanced:
// moving from 2 to 3 goes on, while moving from 3 to 4 ends the level.
bool EndsLevelAfterFourPlatforms() {
    return Brivo::LevelManager::currentLevelChunkID >= 4;
}

// No frame is stepped: the number, the text and the stored key must be in place as soon as the
// scene has loaded.
TEST_F(LevelManagerTest, FreshInstallStartsAtLevelZeroShownAsLevelOne) {
    Game g;
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 0);
    EXPECT_EQ(g.levels->levelTxt->text, "Level 1");
    EXPECT_TRUE(engine::ObscuredPrefs::HasKey("currentLevelID"));
}

TEST_F(LevelManagerTest, FirstLoadLeavesTheBoardsAloneAndWaitsForATap) {
    Game g;
    // Building the game only begins the first load; it is completed in later frames.
    EXPECT_TRUE(g.levels->loadingLevel);
    EXPECT_TRUE(g.game->allowTapToDrive);
    g.FinishLoad();
    // The only boards of the start-up are the car cannon's: the loading screen at once, the menu at 1.2 s.
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnBoardHide:mainMenu", "OnBoardShow:loadingScreen",
                                                       "OnLevelLoadIsDone", "OnBoardHide:loadingScreen",
                                                       "OnBoardShow:mainMenu"}));
    EXPECT_TRUE(g.levels->isLevelLoaded);
    EXPECT_FALSE(g.levels->loadingLevel);
    EXPECT_FALSE(g.levels->bypassFirst);
    EXPECT_FALSE(g.levels->dontStartLevelAutomatically);
    EXPECT_FALSE(g.game->gameIsRunning);
    EXPECT_NE(engine::SceneManager::GetSceneByName(content::kLevelsScene), nullptr);
}

TEST_F(LevelManagerTest, LoadAfterAWinShowsTheMenuThenStartsTheRun) {
    RecordingSink sink;
    Game g;
    g.levels->lastChunkPassed = EndsLevelAfterFourPlatforms;
    g.FinishLoad();
    g.game->LevelStartRun();
    // Takes the chunk number from 0 to 4, where the installed rule ends the level and the win
    // follows.
    for (int i = 0; i < 4; ++i)
        g.levels->NextChunk();
    ASSERT_TRUE(g.game->gameWin);
    // The win opens the result screen, whose next button loads the next level.
    g.StepSeconds(0.2);
    ASSERT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen));
    g.game->LoadNextLevel();
    // The loading screen was already shown inside the call above, so its show hook is dropped here
    // and the list below has only its hide hook.
    g.TakeHooks();
    g.StepSeconds(2);
    EXPECT_EQ(g.TakeHooks(),
              (std::vector<std::string>{"OnLevelUnload", "OnLevelLoadStarts", "OnLevelLoadIsDone",
                                        "OnBoardHide:loadingScreen", "OnBoardShow:mainMenu",
                                        "OnBoardHide:mainMenu", "OnBoardShow:gameplay", "OnGameRun"}));
    EXPECT_TRUE(g.game->gameIsRunning);
    EXPECT_FALSE(g.game->gameWin);
    EXPECT_EQ(g.levels->levelTxt->text, "Level 2");
    // The first level_start comes from the manual start, the second from the run that begins by
    // itself after the load.
    EXPECT_EQ(sink.Count("level_start"), 2);
}

TEST_F(LevelManagerTest, LoadDuringALoadNeitherLoadsNorSaves) {
    Game g;
    ASSERT_TRUE(g.levels->loadingLevel);
    // The first load is still in progress, so this request is dropped altogether: level 5 is
    // neither stored nor shown, and just one load completes.
    g.levels->LoadLevel(5);
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 0);
    EXPECT_EQ(g.levels->levelTxt->text, "Level 1");
    g.FinishLoad();
    EXPECT_EQ(g.Count("OnLevelLoadStarts"), 0);
    EXPECT_EQ(g.Count("OnLevelLoadIsDone"), 1);
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 0);
}

TEST_F(LevelManagerTest, NextChunkAdvancesTheIndicatorAndRaisesNextChunk) {
    Game g;
    g.levels->lastChunkPassed = EndsLevelAfterFourPlatforms;
    g.FinishLoad();
    g.TakeHooks();
    g.levels->NextChunk();
    EXPECT_EQ(Brivo::LevelManager::currentLevelChunkID, 1);
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnLevelNextChunk"}));
    // No frame has run since the call, so the fill reaches the value of chunk 1 at once, whereas
    // the mark is still below full scale and needs the 0.3 s stepped below to grow.
    EXPECT_FLOAT_EQ(g.levels->levelStepsFill->fillAmount, g.levels->levelStepsFillTriggers[1]);
    engine::GameObject* mark = g.levels->chunkIndicators[1].get();
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_LT(mark->transform()->localScale().x, g.levels->chunkIndicatorsTransScale1.x);
    g.StepSeconds(0.3);
    EXPECT_EQ(mark->transform()->localScale(), g.levels->chunkIndicatorsTransScale1);
}

TEST_F(LevelManagerTest, NextChunkFromTheLastPlatformWinsWithoutNextChunkHook) {
    Game g;
    g.levels->lastChunkPassed = EndsLevelAfterFourPlatforms;
    g.FinishLoad();
    g.game->LevelStartRun();
    // Starts one platform before the end, so a single call reaches 4 and wins.
    Brivo::LevelManager::currentLevelChunkID = 3;
    g.TakeHooks();
    g.levels->NextChunk();
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnGameWin"}));
    // The win takes the place of the indicator's animation, so its routine must not have been
    // started.
    EXPECT_FALSE(g.levels->IsRoutineRunning("ChunkIndicatorCor"));
    EXPECT_TRUE(g.game->gameWin);
    EXPECT_FALSE(g.game->gameIsRunning);
}

TEST_F(LevelManagerTest, ChunkBeyondTheOrdinaryIndicatorsPopsInTheSpecialOne) {
    Game g;
    g.FinishLoad();
    // Leaves marks 0 to 2. The step from chunk 2 to 3 then finds no ordinary mark and has to use
    // the special one, while the fill still takes its value from trigger 3.
    g.levels->chunkIndicators.resize(3);
    Brivo::LevelManager::currentLevelChunkID = 2;
    g.levels->NextChunk();
    engine::GameObject* special = g.levels->specialChunkIndicator.get();
    EXPECT_TRUE(special->activeSelf());
    g.StepSeconds(0.3);
    EXPECT_EQ(special->transform()->localScale(), g.levels->chunkIndicatorsTransScale1);
    EXPECT_FLOAT_EQ(g.levels->levelStepsFill->fillAmount, g.levels->levelStepsFillTriggers[3]);
}

TEST_F(LevelManagerTest, ResetEmptiesTheIndicator) {
    Game g;
    g.FinishLoad();
    // Fills the bar and grows a mark first, so that the reset has something to undo.
    g.levels->NextChunk();
    g.StepSeconds(0.3);
    g.levels->ResetChunkIndicators();
    EXPECT_EQ(g.levels->levelStepsFill->fillAmount, 0.0f);
    for (const auto& mark : g.levels->chunkIndicators) {
        EXPECT_FALSE(mark->activeSelf());
        // A mark must be both inactive and shrunk to zero, since the other tests expect it to grow
        // back to full scale when its chunk is reached.
        EXPECT_EQ(mark->transform()->localScale(), engine::Vector3::zero());
    }
    EXPECT_FALSE(g.levels->specialChunkIndicator->activeSelf());
}

// The stored level is a whole int: a negative one is damage and plays as level 0; the next level after the
// last one (2147483647) is the last one again; the text shows the number + 1 without overflowing.
TEST_F(LevelManagerTest, StoredLevelsAtTheEdgesOfTheRange) {
    struct Case {
        int stored;
        int loaded;
        const char* text;
        int next;
        const char* nextText;
        bool reported;
    };
    const Case cases[] = {
        {-4, 0, "Level 1", 1, "Level 2", true},
        {2147483646, 2147483646, "Level 2147483647", 2147483647, "Level 2147483648", false},
        {2147483647, 2147483647, "Level 2147483648", 2147483647, "Level 2147483648", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetProcessState();
        // Written before the game is built, because the load in its constructor reads the key. The
        // error capture likewise has to exist by then to catch the report.
        engine::ObscuredPrefs::SetInt("currentLevelID", c.stored);
        engine::test::ErrorCapture errors;
        Game g;
        EXPECT_EQ(Brivo::LevelManager::currentLevelID(), c.loaded);
        EXPECT_EQ(engine::ObscuredPrefs::GetInt("currentLevelID"), c.loaded)
            << "the load stores what it plays";
        EXPECT_EQ(g.levels->levelTxt->text, c.text);
        g.FinishLoad();
        g.levels->LoadNextLevel();
        g.StepSeconds(1);
        EXPECT_EQ(Brivo::LevelManager::currentLevelID(), c.next);
        EXPECT_EQ(g.levels->levelTxt->text, c.nextText);
        // The message names -4, so it must be seen in the first case and be absent in the two
        // others.
        EXPECT_EQ(errors.Saw("the stored level -4 is not a level"), c.reported);
    }
}

TEST_F(LevelManagerTest, LevelNumberSurvivesARestartOfTheProgram) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brivo_flow_persist_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "store.db").string();
    {
        engine::Store store;
        ASSERT_TRUE(store.Open(path));
        engine::Store::SetCurrent(&store);
        Game g;
        g.FinishLoad();
        g.levels->LoadNextLevel();
        g.StepSeconds(1);
        engine::ObscuredPrefs::Save();
        // The game is still alive here and is destroyed before the store, as locals go in reverse
        // order. Detaching first means its teardown no longer has this store as the current one.
        engine::Store::SetCurrent(nullptr);
    }
    // A new process would begin with chunk 0, but this static value survives within the test and
    // has to be put back by hand.
    Brivo::LevelManager::currentLevelChunkID = 0;
    engine::Store store;
    ASSERT_TRUE(store.Open(path));
    engine::Store::SetCurrent(&store);
    {
        Game g;
        EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 1);
        EXPECT_EQ(g.levels->levelTxt->text, "Level 2");
    }
    engine::Store::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(LevelManagerTest, FillAnimatesToTheNextChunksValue) {
    Game g;
    g.FinishLoad();
    // Called on its own, this moves the fill to the value of chunk 1 without a call to advance the
    // chunk.
    g.levels->SetNextChunkIndicator();
    g.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(g.levels->levelStepsFill->fillAmount, g.levels->levelStepsFillTriggers[1]);
    // Judged here by its effect on the boards: right after the call the gameplay board is the
    // current one.
    g.levels->AllowToLoadNextLevel();
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::gameplay));
}

}  // namespace
}  // namespace flowtest
