// Plays the real game binary in a window on a virtual display (Xvfb) and checks two screenshots of the demo
// scene: something is drawn, the sky gradient runs from its bottom colour up to its top colour, the sliding
// panel moves between the shots, and its title is drawn. And the game itself with a store it cannot save to:
// the player sees that progress cannot be saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PngFile.h"
#include "VirtualDisplay.h"
#include "content/DemoVisuals.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// A run goes on this long past its last screenshot: a slow frame of the software rasteriser on a busy machine
// must not carry the run past the shot.
constexpr double kShotMargin = 2.0;

struct Rgb {
    int r, g, b;
};

Rgb ToRgb(engine::Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

bool Near(const Png& png, int x, int y, Rgb expected, int tolerance) {
    return std::abs(png.At(x, y, 0) - expected.r) <= tolerance &&
           std::abs(png.At(x, y, 1) - expected.g) <= tolerance &&
           std::abs(png.At(x, y, 2) - expected.b) <= tolerance;
}

class DesktopScreenshotTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 540, kHeight = 960;
    // The first shot comes while the panel is still sliding (it starts with the first frame and takes
    // kSlideSeconds), the second well after it has come to rest.
    static constexpr double kSlidingShot = 1.0, kRestingShot = 5.0;

    static void SetUpTestSuite() {
        if (!display_.Start(
                "brivo-desktop",
                "Xvfb is not installed (apt-get install xvfb); the window test needs a virtual display"))
            return;
        const fs::path& dir = display_.dir;
        fs::create_directories(dir / "data");
        std::string& failure = display_.failure;

        const std::string sliding = (dir / "sliding.png").string(), resting = (dir / "resting.png").string();
        const std::string log = (dir / "brivo.log").string();
        const pid_t game =
            Spawn({BRIVO_BINARY, "--data-dir", (dir / "data").string(), "--scene", "Demo", "--width",
                   std::to_string(kWidth), "--height", std::to_string(kHeight), "--screenshot",
                   std::to_string(kSlidingShot) + ":" + sliding, "--screenshot",
                   std::to_string(kRestingShot) + ":" + resting, "--seconds",
                   std::to_string(kRestingShot + kShotMargin)},
                  Environment({{"DISPLAY", display_.display()}, {"ALSOFT_DRIVERS", "null"}}), log);
        if (game < 0) {
            failure = std::string("cannot start ") + BRIVO_BINARY;
            return;
        }
        const int status = WaitFor(game, std::chrono::seconds(120));
        gameLog_ = ReadFile(log);
        if (status != 0) {
            failure = "brivo exited with " + std::to_string(status) + ":\n" + gameLog_;
            return;
        }
        if (!LoadPng(sliding, sliding_) || !LoadPng(resting, resting_))
            failure = "brivo wrote no screenshots:\n" + gameLog_;
    }

    static void TearDownTestSuite() { display_.Stop(); }

    void SetUp() override {
        if (!display_.skip.empty())
            GTEST_SKIP() << display_.skip;
        ASSERT_TRUE(display_.failure.empty()) << display_.failure;
        ASSERT_EQ(sliding_.width, kWidth);
        ASSERT_EQ(sliding_.height, kHeight);
        ASSERT_EQ(resting_.width, kWidth);
        ASSERT_EQ(resting_.height, kHeight);
    }

    // Canvas units (origin at the centre, y up) to a pixel column and a top-down row of the screenshot.
    static int Column(float canvasX) {
        return static_cast<int>(std::lround(kWidth / 2.0 + canvasX * Scale()));
    }
    static int Row(float canvasY) { return static_cast<int>(std::lround(kHeight / 2.0 - canvasY * Scale())); }
    static double Scale() { return std::min(kWidth / 1080.0, kHeight / 1920.0); }

    // Rightmost column of the row that shows the panel's colour, or -1.
    static int PanelRightEdge(const Png& png) {
        const int row = Row(content::demo::kPanelRest.y);
        for (int x = kWidth - 1; x >= 0; --x)
            if (Near(png, x, row, ToRgb(content::demo::kPanel), 8))
                return x;
        return -1;
    }

    static inline SuiteDisplay display_;
    static inline std::string gameLog_;
    static Png sliding_, resting_;
};

Png DesktopScreenshotTest::sliding_, DesktopScreenshotTest::resting_;

TEST_F(DesktopScreenshotTest, DrawsAScene) {
    for (const Png* png : {&sliding_, &resting_}) {
        std::set<int> colours;
        for (int y = 0; y < kHeight; y += 4)
            for (int x = 0; x < kWidth; x += 4)
                colours.insert((png->At(x, y, 0) >> 4) << 8 | (png->At(x, y, 1) >> 4) << 4 |
                               png->At(x, y, 2) >> 4);
        EXPECT_GT(colours.size(), 40u) << "the frame is nearly one colour";
    }
}

TEST_F(DesktopScreenshotTest, SkyGradientRunsFromTheBottomColourUpToTheTopColour) {
    const engine::Color top = content::demo::kSkyTop, bottom = content::demo::kSkyBottom;
    // Sampled at the left edge, above everything the scene puts in the sky.
    for (float height : {0.99f, 0.9f, content::demo::kSkyFrom + 0.02f}) {
        const int row = static_cast<int>((1 - height) * kHeight);
        const Rgb expected = ToRgb(engine::Color::Lerp(bottom, top, 1 - (row + 0.5f) / kHeight));
        for (const Png* png : {&sliding_, &resting_})
            EXPECT_TRUE(Near(*png, 3, row, expected, 6))
                << "row " << row << ": " << png->At(3, row, 0) << "," << png->At(3, row, 1) << ","
                << png->At(3, row, 2) << " instead of " << expected.r << "," << expected.g << ","
                << expected.b;
    }
}

TEST_F(DesktopScreenshotTest, PanelSlidesInBetweenTheShots) {
    const int rest = Column(content::demo::kPanelRest.x + content::demo::kPanelSize.x / 2) - 1;
    const int resting = PanelRightEdge(resting_), sliding = PanelRightEdge(sliding_);
    EXPECT_NEAR(resting, rest, 3) << "the panel is not at its place";
    EXPECT_LT(sliding, rest - 40) << "the panel had already arrived in the first shot";
}

TEST_F(DesktopScreenshotTest, TitleIsDrawnInsideThePanel) {
    const engine::Vector2 centre = content::demo::kPanelRest, size = content::demo::kTitleSize;
    const Rgb title = ToRgb(content::demo::kTitle);
    int inside = 0;
    for (int y = Row(centre.y + size.y / 2); y < Row(centre.y - size.y / 2); ++y)
        for (int x = Column(centre.x - size.x / 2); x < Column(centre.x + size.x / 2); ++x)
            inside += Near(resting_, x, y, title, 40);
    // "BRIVO" in bold covers thousands of pixels at this size; stray dark pixels would be a few.
    EXPECT_GT(inside, 1500);
}

// Another process holds the store's write lock for the whole run: every save fails, the game tells the
// player at the bottom of the window and exits with 1.
TEST(DesktopSaveNoticeTest, ProgressThatCannotBeSavedIsShown) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP()
            << "Xvfb is not installed (apt-get install xvfb); the window test needs a virtual display";
    const fs::path dir = fs::path(::testing::TempDir()) / ("brivo-save-notice-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = (dir / "data").string(), shot = (dir / "notice.png").string();
    const std::string log = (dir / "brivo.log").string();
    ASSERT_EQ(
        WaitFor(Spawn({BRIVO_BINARY, "prefs", "set", "k", "1", "--data-dir", data}, Environment({}), log),
                std::chrono::seconds(60)),
        0);
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data" / "brivo.db").c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(xvfb, (dir / "xvfb.log").string(), error)) << error;
    const pid_t game = Spawn({BRIVO_BINARY, "--data-dir", data, "--width", "540", "--height", "960",
                              "--screenshot", "1:" + shot, "--seconds", std::to_string(1 + kShotMargin)},
                             Environment({{"DISPLAY", display.display()}, {"ALSOFT_DRIVERS", "null"}}), log);
    ASSERT_GT(game, 0);
    const int status = WaitFor(game, std::chrono::seconds(120));
    sqlite3_exec(lock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    const std::string output = ReadFile(log);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("could not be saved"), std::string::npos) << output;
    Png png;
    ASSERT_TRUE(LoadPng(shot, png)) << output;
    // The notice's panel, between its lower edge and the text: dark red over whatever the scene draws.
    int red = 0;
    const int row = png.height - 30;
    for (int x = png.width / 2 - 100; x < png.width / 2 + 100; ++x)
        red += png.At(x, row, 0) > 110 && png.At(x, row, 1) < 70 && png.At(x, row, 2) < 70 ? 1 : 0;
    EXPECT_GT(red, 190) << "no notice at the bottom of the window";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace desktop_test
