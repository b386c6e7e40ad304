// Every save point of the game commits to the file at once: a second store opened on the same file (as after
// a crash) sees the value the moment the game has stored it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cars/CarsCannon.h"
#include "flow/FlowTestKit.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "platform/store/Store.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/CurrencyManager.h"
#include "screens/RateMeController.h"
#include "screens/ResultScreenController.h"
#include "services/GameAds.h"

namespace flowtest {
namespace {

namespace fs = std::filesystem;

// One row of the table: act brings the game to a save point, then key is read from the file and
// compared with expected. The obscured flag picks the reader, as the two kinds of value are read
// by different calls.
struct SavePoint {
    const char* name;
    std::function<void(Game&)> act;
    const char* key;
    bool obscured;
    int expected;
};

class SavePointsTest : public FlowTest, public testing::WithParamInterface<SavePoint> {
  protected:
    // Runs after the base constructor's reset, so it is the removal of the directory that gives
    // this store an empty file. The store becomes current before a test body builds its game, so
    // the game's own writes go to the file.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("brivo-save-points-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        ASSERT_TRUE(store_.Open(Path()));
        engine::Store::SetCurrent(&store_);
    }
    // The body's game is already gone by now. The store is detached before it is closed, and
    // closed before its file is deleted.
    void TearDown() override {
        engine::Store::SetCurrent(nullptr);
        store_.Close();
        fs::remove_all(dir_);
    }
    std::string Path() const { return (dir_ / "brivo.db").string(); }

    fs::path dir_;
    engine::Store store_;
};

// Asks for the instance on every call, because each case builds a new game and a kept pointer
// would outlive its own.
Brivo::CurrencyManager& Currency() {
    return *Brivo::CurrencyManager::Instance();
}

TEST_P(SavePointsTest, CommitsAtOnce) {
    const SavePoint& point = GetParam();
    {
        Game g;
        g.FinishLoad();
        point.act(g);
        // Opened while the game still runs and without any explicit save by the test, so a value
        // held back until shutdown would be missed. The fallback of -1 tells a missing key from a
        // stored 0, which several rows expect.
        engine::Store onDisk;
        ASSERT_TRUE(onDisk.Open(Path()));
        const int stored =
            point.obscured ? onDisk.GetObscuredInt(point.key, -1) : onDisk.GetInt(point.key, -1);
        EXPECT_EQ(stored, point.expected);
    }
}

// The last argument turns the row's name into the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Points, SavePointsTest,
    testing::Values(
        SavePoint{"LevelLoaded", [](Game& g) { g.levels->LoadNextLevel(); }, "currentLevelID", true, 1},
        SavePoint{"GameOver",
                  [](Game& g) {
                      g.game->LevelStartRun();
                      // The coins are added during the run, and the row expects all 3 in the file
                      // once the game over has been called.
                      Currency().AddCoin(3, true);
                      g.game->GameOver();
                  },
                  "coinsValue", true, 3},
        SavePoint{"GameWin",
                  [](Game& g) {
                      g.game->LevelStartRun();
                      Currency().AddCoin(9, true);
                      g.game->GameWin();
                  },
                  "coinsValue", true, 9},
        SavePoint{"Spend",
                  [](Game&) {
                      Currency().AddCoin(20, true);
                      // Expects the balance after the purchase, 20 - 5 = 15; a file still holding
                      // 20 would mean that only the earlier amount was written.
                      Currency().SpendCoint(5);
                  },
                  "coinsValue", true, 15},
        SavePoint{"SoundSwitch", [](Game&) { Brivo::FallingBallSfxManager::SetSfxEnabled(false); },
                  "sfxEnabled", false, 0},
        SavePoint{"VibrationSwitch", [](Game&) { Brivo::FallingBallSfxManager::SetVibrationEnabled(false); },
                  "vibrationEnabled", false, 0},
        SavePoint{"RateMeShown",
                  [](Game&) {
                      engine::ObscuredPrefs::SetInt("currentLevelID", 3);
                      Brivo::RateMeController::Instance()->TryShow();
                  },
                  "csr", false, 0},
        SavePoint{"BestScore",
                  [](Game& g) {
                      g.game->LevelStartRun();
                      Brivo::CarsCannon::Instance()->parkedCars = 30;
                      g.game->GameWin();
                      // The best score is expected after these two seconds rather than at the win
                      // itself, and equals the 30 parked cars set above.
                      g.StepSeconds(2);
                  },
                  "BestScore", false, 30},
        SavePoint{"DoubleCoinsPaid",
                  [](Game& g) {
                      Brivo::GameAds::Instance()->isLoaderFANRewarded = true;
                      g.game->LevelStartRun();
                      g.game->GameWin();
                      // Gives the result screen time to open before its button is pressed.
                      g.StepSeconds(2);
                      Brivo::ResultScreenController::Instance()->Button_DoubleCoinsForVideo();
                      // Raises the rewarded video's event by hand, so the payment runs without an
                      // ad being played.
                      Brivo::GameAds::OnWatchVideoGiftEvent.Invoke();
                  },
                  "coinsValue", true, 300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace flowtest
