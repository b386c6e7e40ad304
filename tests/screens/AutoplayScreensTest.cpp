// The autoplay bot on the lost and won screens of the real main scene, with a network that pays every
// rewarded video it is asked to show: it continues a lost run for the video, watches the double-coins video
// and reports what it paid.
#include "screens/ScreensTestKit.h"

#include <sstream>

#include "app/Autoplay.h"

namespace screentest {
namespace {

using AutoplayScreensTest = ScreensTest;

// One frame of the bot, then of the game; a video asked for is watched to its reward.
void BotFrame(Game& g, app::Autoplay& bot) {
    bot.BeforeFrame(g.e);
    g.Step();
    Brivo::GameAds* ads = Brivo::GameAds::Instance();
    if (ads->_type != 0) {
        ads->_type = 0;
        Reward();
    }
}

TEST_F(AutoplayScreensTest, ContinuesALostRunForAVideoWhenOffered) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    std::ostringstream out;
    app::Autoplay bot(0, &out);
    LoseOn(g, 1);
    for (int i = 0; i < 60 * 3 && g.game->gameOver; ++i)
        BotFrame(g, bot);
    EXPECT_FALSE(g.game->gameOver);
    EXPECT_TRUE(g.game->gameIsRunning);
    EXPECT_EQ(bot.restarts(), 0);
}

TEST_F(AutoplayScreensTest, RestartsALostRunWhenNoVideoIsOffered) {
    Game g;
    g.FinishLoad();
    std::ostringstream out;
    app::Autoplay bot(0, &out);
    LoseOn(g, 1);
    for (int i = 0; i < 60 * 3 && g.game->gameOver; ++i)
        BotFrame(g, bot);
    EXPECT_EQ(bot.restarts(), 1);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::loadingScreen) || g.boards->CurrentBoardIs(Board::mainMenu));
}

TEST_F(AutoplayScreensTest, WatchesTheDoubleCoinsVideoThenPressesNextAndReportsTheCoinsPaid) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    std::ostringstream out;
    app::Autoplay bot(0, &out);
    Win(g, 10, 2, 5);
    for (int i = 0; i < 60 * 8 && bot.levelsDone() == 0; ++i)
        BotFrame(g, bot);
    ASSERT_EQ(bot.levelsDone(), 1);
    EXPECT_NE(out.str().find("points 17 coinsPaid 300 "), std::string::npos) << out.str();
    // The press on next is released in the bot's next frame.
    BotFrame(g, bot);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::loadingScreen));
}

}  // namespace
}  // namespace screentest
