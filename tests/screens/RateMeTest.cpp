// The rate-me prompt over the result screen, in the real main scene: at which won level it opens, once per
// installation, what its buttons do, and the result board it closes back onto.
#include "screens/ScreensTestKit.h"

#include <memory>

#include "platform/core/OperatingSystem.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"

namespace screentest {
namespace {

using RateMeTest = ScreensTest;

// Each level id starts from a reset process, because the stored "csr" flag would otherwise keep
// later rounds from prompting. Ids 0, 1 and 2 go straight to the result; id 3 prompts.
TEST_F(RateMeTest, OpensAtTheFirstWonLevelFromId3AndClosesBackOntoTheResult) {
    for (int levelID : {0, 1, 2, 3}) {
        flowtest::ResetProcessState();
        engine::ObscuredPrefs::SetInt("currentLevelID", levelID);
        Game g;
        g.FinishLoad();
        Win(g, 10, 0, 0);
        g.StepSeconds(0.25);
        const bool prompt = levelID >= 3;
        EXPECT_EQ(g.boards->CurrentBoardIs(Board::rateMePopup), prompt) << "level id " << levelID;
        // The flag drops to 0 as soon as the prompt opens, before any button is pressed.
        EXPECT_EQ(engine::Prefs::GetInt("csr", 1), prompt ? 0 : 1) << "level id " << levelID;
        if (!prompt)
            continue;
        g.StepSeconds(1.2);
        ASSERT_TRUE(Click(g, "Button_NO"));
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen));
        // A second press as the prompt leaves does nothing more.
        Click(g, "Button_NO");
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen));
    }
}

// State is deliberately not reset between the games here, so the flag stored by the first one is
// what holds the prompt back in the others.
TEST_F(RateMeTest, OpensOncePerInstallationWhicheverWayItWasLeft) {
    engine::ObscuredPrefs::SetInt("currentLevelID", 3);
    {
        Game g;
        g.FinishLoad();
        Win(g, 10, 0, 0);
        g.StepSeconds(0.25);
        ASSERT_TRUE(g.boards->CurrentBoardIs(Board::rateMePopup));
        // The game is left while the prompt shows.
    }
    // Both ids are high enough to prompt, and 3 is the very level that prompted before, so only
    // the stored flag can explain the result board.
    for (int levelID : {4, 3}) {
        engine::ObscuredPrefs::SetInt("currentLevelID", levelID);
        Game g;
        g.FinishLoad();
        Win(g, 10, 0, 0);
        g.StepSeconds(0.5);
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen)) << "level id " << levelID;
    }
}

// Stands in for a system that can't open links. The url is kept in a static member because the
// backend is handed over by unique_ptr and the test keeps no pointer to it.
struct RefusingBackend : engine::OsBackend {
    bool OpenUrl(const std::string& url) override {
        asked = url;
        return false;
    }
    static inline std::string asked;
};

TEST_F(RateMeTest, RateOpensTheStorePageAndClosesEvenWhenTheLinkCannotOpen) {
    for (bool opens : {true, false}) {
        flowtest::ResetProcessState();
        // The list is compared whole below, so it must hold nothing but the link opened in this
        // round.
        engine::OperatingSystem::ClearOpenedUrls();
        if (!opens)
            engine::OperatingSystem::SetBackend(std::make_unique<RefusingBackend>());
        engine::ObscuredPrefs::SetInt("currentLevelID", 3);
        Game g;
        g.FinishLoad();
        Win(g, 10, 0, 0);
        g.StepSeconds(1.5);
        ASSERT_TRUE(Click(g, "Button_YES"));
        const std::string link = "market://details?id=" + engine::OperatingSystem::ApplicationId();
        if (opens)
            EXPECT_EQ(engine::OperatingSystem::OpenedUrls(), std::vector<std::string>{link});
        else
            EXPECT_EQ(RefusingBackend::asked, link);
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen)) << (opens ? "opens" : "refused");
        // Takes the refusing backend out again, so that later tests don't run with it.
        engine::OperatingSystem::SetBackend(nullptr);
    }
}

// The count runs on under the prompt, and what it would reveal at its end is held back until the
// prompt closes. The ready video allows the coins offer, and with no best score stored 60 points
// are a new best.
TEST_F(RateMeTest, WhatTheCountEndedWithUnderThePromptShowsWhenItCloses) {
    engine::ObscuredPrefs::SetInt("currentLevelID", 3);
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    Win(g, 60, 0, 0);
    // Long enough for the count to end: it starts about 1.45 s after the win and adds 60 points in
    // three ticks of 25, 25 and 10.
    g.StepSeconds(4);
    ASSERT_TRUE(g.boards->CurrentBoardIs(Board::rateMePopup));
    ASSERT_TRUE(Count().countFinished());
    EXPECT_FALSE(Shown(Result().showDoubleCoinsObject));
    EXPECT_FALSE(Shown(Count().bestScoreAnim));
    EXPECT_FALSE(Shown(Count().hideResultScreenButton));
    ASSERT_TRUE(Click(g, "Button_NO"));
    // No frame is stepped after the press, so closing the prompt must itself show all three.
    EXPECT_TRUE(Shown(Result().showDoubleCoinsObject));
    EXPECT_TRUE(Shown(Count().bestScoreAnim));
    EXPECT_TRUE(Shown(Count().hideResultScreenButton));
    g.StepSeconds(1.2);
    EXPECT_TRUE(Click(g, "Button_HideResultScreen"));
}

}  // namespace
}  // namespace screentest
