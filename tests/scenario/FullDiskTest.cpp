// The data folder on a disk that fills up: a small tmpfs, mounted in a mount namespace of this test process
// alone (it vanishes with the process and is never seen outside). Where the machine does not allow that (no
// CAP_SYS_ADMIN, as for most users), the cases are skipped with the reason.
//
// A full disk is the machine's fault, never the store's: the store is left where it is and the game says so
// and exits 1 at start; a save that fails during play is logged, tried again at the next save point, and the
// run ends with exit code 1 when the last save failed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RunBrivo.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

class FullDiskTest : public testing::Test {
  protected:
    void SetUp() override {
        if (unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "no mount namespace of our own here (" << std::strerror(errno)
                         << "): the full-disk cases need a small tmpfs";
        // Mounts made from here on stay in this process's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "cannot make the mounts private (" << std::strerror(errno) << ")";
        fs::create_directories(disk_);
        if (mount("brivo-test", disk_.c_str(), "tmpfs", 0, "size=16m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs (" << std::strerror(errno) << ")";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_)
            umount(disk_.c_str());
    }

    // Writes a filler file until the disk is full.
    void Fill() const {
        std::FILE* filler = std::fopen((disk_ / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::vector<char> block(64 * 1024, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    void Free() const { fs::remove(disk_ / "filler"); }

    // Whether anything set the store aside as damaged.
    bool SomethingSetAside() const {
        for (const auto& entry : fs::directory_iterator(disk_ / "d"))
            if (entry.path().filename().string().find("damaged") != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> Data() const { return {"--data-dir", (disk_ / "d").string()}; }
    std::vector<std::string> With(std::vector<std::string> args) const {
        const std::vector<std::string> data = Data();
        args.insert(args.end(), data.begin(), data.end());
        return args;
    }

    // Waits until the game's standard error holds `text`; false after ten seconds.
    bool WaitForError(const std::string& text) const {
        for (int i = 0; i < 10000; ++i) {
            if (ReadFile(dir_ / ".stderr").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ScratchDir dir_{"fulldisk"};
    fs::path disk_ = dir_ / "disk";
    bool mounted_ = false;
};

TEST_F(FullDiskTest, AHealthyStoreIsLeftAloneAndEveryCommandSaysWhyAndExitsOne) {
    ASSERT_EQ(RunBrivo(With({"prefs", "set", "coinsValue", "500", "--obscured"}), dir_.path()).exitCode, 0);
    Fill();
    for (const std::vector<std::string>& command : {std::vector<std::string>{"prefs", "list"},
                                                    {"prefs", "get", "coinsValue", "--obscured"},
                                                    {"--headless", "--frames", "5"}}) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const RunResult r = RunBrivo(With(command), dir_.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("brivo.db"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
        EXPECT_FALSE(SomethingSetAside());
    }
    Free();
    const RunResult coins = RunBrivo(With({"prefs", "get", "coinsValue", "--obscured"}), dir_.path());
    EXPECT_EQ(coins.out, "500\n") << coins.err;
}

// The disk fills after the first win; with `freeAgain` it is freed once the failure has been reported, so
// that the next save point saves everything.
class FullDiskDuringPlayTest : public FullDiskTest, public testing::WithParamInterface<bool> {
  protected:
    // The exit code; `wonLevel` is the 0-based level of the first win, which was saved before the disk
    // filled.
    int Play(bool freeAgain, int& wonLevel) {
        BrivoProcess game(With({"--headless", "--autoplay", "--trace", "t.jsonl"}), dir_.path());
        std::string line;
        while (game.ReadLine(line) && line.find(" result win ") == std::string::npos) {
        }
        EXPECT_NE(line.find(" result win "), std::string::npos) << ReadFile(dir_ / ".stderr");
        wonLevel = std::atoi(line.c_str() + std::strlen("level ")) - 1;
        Fill();
        EXPECT_TRUE(WaitForError("[Store] cannot save")) << ReadFile(dir_ / ".stderr");
        if (freeAgain) {
            Free();
            // The next win is a save point.
            while (game.ReadLine(line) && line.find(" result win ") == std::string::npos) {
            }
        }
        game.Signal(SIGTERM);
        return game.Wait();
    }
};

TEST_P(FullDiskDuringPlayTest, AFailedSaveIsReportedAndTheLastSaveDecidesTheExitCode) {
    const bool freeAgain = GetParam();
    int wonLevel = -1;
    const int exitCode = Play(freeAgain, wonLevel);
    const std::string errors = ReadFile(dir_ / ".stderr");
    EXPECT_NE(errors.find("database or disk is full"), std::string::npos) << errors;
    if (freeAgain) {
        EXPECT_EQ(exitCode, 0) << errors;
    } else {
        EXPECT_EQ(exitCode, 1) << errors;
        EXPECT_NE(errors.find("brivo: the game's progress could not be saved"), std::string::npos) << errors;
    }
    Free();
    EXPECT_FALSE(SomethingSetAside());
    const RunResult level = RunBrivo(With({"prefs", "get", "currentLevelID", "--obscured"}), dir_.path());
    ASSERT_EQ(level.exitCode, 0) << level.err;
    int shown = -1;
    for (const std::string& line : ReadLines(dir_ / "t.jsonl")) {
        const auto j = nlohmann::json::parse(line);
        if (j["ev"] == "state")
            shown = j["level"].get<int>();
    }
    if (freeAgain) {
        EXPECT_EQ(level.out, std::to_string(shown) + "\n") << "the save after the disk was freed has it all";
    }
    EXPECT_GE(std::atoi(level.out.c_str()), wonLevel) << "what was saved before the disk filled is lost";
}

INSTANTIATE_TEST_SUITE_P(Disk, FullDiskDuringPlayTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FreedAgain" : "StaysFull"; });

}  // namespace
}  // namespace scenario
