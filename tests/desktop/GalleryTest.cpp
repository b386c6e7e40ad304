// `brivo gallery` under a virtual display: it writes a picture of every skin, train, piece view and effect,
// the skins' contact sheet holds all of them, and the pictures show what they are of.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "PngFile.h"
#include "VirtualDisplay.h"
#include "content/CarContent.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

// Takes a plain function pointer, so a lambda passed here must not capture anything.
int CountIf(const Png& png, bool (*wanted)(int r, int g, int b)) {
    int n = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            n += wanted(png.At(x, y, 0), png.At(x, y, 1), png.At(x, y, 2)) ? 1 : 0;
    return n;
}

// The gallery runs once for the suite, and its exit status and log are kept in static members.
// SetUp then decides whether the pictures can be judged at all, so the test body may assume a run
// that ended with status 0.
class GalleryTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // On an early return status_ stays -1, and SetUp looks at the display's skip and failure
        // texts before it looks at the status.
        if (!display_.Start("brivo-gallery", "Xvfb is not installed; the gallery needs a display"))
            return;
        const std::string log = (display_.dir / "gallery.log").string();
        const pid_t pid = Spawn({BRIVO_BINARY, "gallery", "--out", (display_.dir / "out").string()},
                                Environment({{"DISPLAY", display_.display()}}), log);
        // A process that could not be started also gives -1, so it fails the same status check as
        // a bad exit.
        status_ = pid < 0 ? -1 : WaitFor(pid, std::chrono::seconds(180));
        log_ = ReadFile(log);
    }
    static void TearDownTestSuite() { display_.Stop(); }
    void SetUp() override {
        if (!display_.skip.empty())
            GTEST_SKIP() << display_.skip;
        ASSERT_TRUE(display_.failure.empty()) << display_.failure;
        ASSERT_EQ(status_, 0) << log_;
    }
    // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns a picture.
    static Png Load(const std::string& file) {
        Png png;
        EXPECT_TRUE(LoadPng((display_.dir / "out" / file).string(), png)) << file;
        return png;
    }

    static inline SuiteDisplay display_;
    static inline std::string log_;
    static inline int status_ = -1;
};

// One test, so that the gallery is drawn once (ctest runs each test in a process of its own).
TEST_F(GalleryTest, WritesEveryPictureAndEachShowsWhatItIsOf) {
    // Directory iteration has no fixed order; the set sorts the names, so its first element is the
    // lowest one.
    std::set<std::string> cars;
    for (const auto& entry : fs::directory_iterator(display_.dir / "out" / "cars"))
        cars.insert(entry.path().filename().string());
    EXPECT_EQ(cars.size(), content::CarSkinCount());
    EXPECT_EQ(*cars.begin(), "00-coral-hatch.png");
    for (const char* file :
         {"trains/type-0.png", "trains/type-3.png", "pieces/platform.png", "pieces/barrier-red.png",
          "pieces/barrier-green.png", "effects/fireworks.png", "effects/win-burst.png",
          "effects/explosion.png", "effects/skid-marks.png", "effects/coins.png", "cars.png", "trains.png"}) {
        EXPECT_TRUE(fs::exists(display_.dir / "out" / file)) << file;
        EXPECT_NE(log_.find(file), std::string::npos) << "a line for " << file;
    }

    const Png sheet = Load("cars.png");
    // Six columns by four rows of tiles, each 240 by 180, which makes 1440 by 720 pixels.
    EXPECT_EQ(sheet.width, 6 * 240);
    EXPECT_EQ(sheet.height, 4 * 180);
    // Tiles differ from one another: no two skins draw alike.
    std::set<std::vector<int>> signatures;
    for (int tile = 0; tile < 24; ++tile) {
        std::vector<int> signature;
        // Tiles run row by row: tile 7 is in column 1 of row 1 and starts at (240, 180).
        const int x0 = (tile % 6) * 240, y0 = (tile / 6) * 180;
        // Takes 10 by 10 samples from the middle of the tile, leaving out its margins. Each
        // channel is reduced to 16 levels, so tiny shade differences do not count: (200, 100, 50)
        // becomes 12, 6, 3 and packs into 3171.
        for (int y = y0 + 40; y < y0 + 160; y += 12)
            for (int x = x0 + 60; x < x0 + 180; x += 12)
                signature.push_back(sheet.At(x, y, 0) / 16 * 256 + sheet.At(x, y, 1) / 16 * 16 +
                                    sheet.At(x, y, 2) / 16);
        signatures.insert(signature);
    }
    // Equal signatures collapse in the set, so 24 entries mean that no two tiles match. The grid
    // and this number are written out here, while the file count above follows CarSkinCount.
    EXPECT_EQ(signatures.size(), 24u) << "the skins' sheet holds 24 different cars";

    const auto gold = [](int r, int g, int b) { return r > 200 && g > 140 && g < 230 && b < 110; };
    EXPECT_GT(CountIf(Load("effects/coins.png"), gold), 3000);
    const auto red = [](int r, int g, int b) { return r > 200 && g < 120 && b < 120; };
    // Green must beat red by more than 60 and red must stay below 170, which keeps white and
    // yellow pixels out.
    const auto green = [](int r, int g, int b) { return g > 200 && r < 170 && b < 200 && g > r + 60; };
    const Png stop = Load("pieces/barrier-red.png"), go = Load("pieces/barrier-green.png");
    // The two pictures are compared with each other because the scene may hold red or green pixels
    // of its own. Green needs a lead of more than 300 pixels; red only has to drop.
    EXPECT_GT(CountIf(go, green), CountIf(stop, green) + 300);
    EXPECT_LT(CountIf(go, red), CountIf(stop, red));
}

// Stands outside the fixture, so it runs even where no virtual display is installed. Both display
// variables are emptied for the child process, and the process id in the folder name keeps
// parallel runs apart.
TEST(GalleryWithoutDisplay, SaysItNeedsOne) {
    const fs::path dir = fs::path(testing::TempDir()) / ("brivo-nodisplay-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string log = (dir / "log").string();
    const pid_t pid = Spawn({BRIVO_BINARY, "gallery", "--out", (dir / "out").string()},
                            Environment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), log);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 1);
    EXPECT_NE(ReadFile(log).find("needs a display"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace desktop_test
