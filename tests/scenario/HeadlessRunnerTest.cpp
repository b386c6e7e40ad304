// The headless runner through its command line: bad input is refused before anything runs, a damaged store
// never stops the game, and a run is the same every time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <cstring>
#include <filesystem>

#include "RunBrivo.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// The faulty line sits last, after a valid dump. A runner that read and ran one line at a time
// would already have opened the trace and the data folder by then, so the two missing paths show
// that the whole script is parsed first.
TEST(HeadlessRunner, BadScriptLineExitsTwoAndRunsNothing) {
    ScratchDir dir("badscript");
    dir.Write("s.txt", "at 0.1 dump\n# fine\nat 0.2 fly 1 2\n");
    RunResult r =
        RunBrivo({"--headless", "--data-dir", "d", "--script", "s.txt", "--trace", "t.jsonl"}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("script:3:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "t.jsonl")) << "nothing may run after a bad script";
    EXPECT_FALSE(fs::exists(dir / "d")) << "nothing may run after a bad script";
}

TEST(HeadlessRunner, UsageErrorsExitTwoWithAUsageLine) {
    ScratchDir dir("usage");
    // One case for each kind of mistake: an unknown flag, a flag without its value, two run
    // lengths at once, and a value out of range.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--no-such-flag"}, {"--frames"}, {"--frames", "10", "--seconds", "1"}, {"--dt", "0"}}) {
        RunResult r = RunBrivo(args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
}

TEST(HeadlessRunner, UnusableDataDirectoryExitsOneWithTheReason) {
    ScratchDir dir("datadir");
    // A regular file stands where the parent folder would have to be, so creating file/sub fails
    // whatever the user's permissions are, even for root.
    dir.Write("file", "not a folder");
    RunResult r = RunBrivo({"--headless", "--frames", "2", "--data-dir", "file/sub"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("file/sub"), std::string::npos) << r.err;
}

TEST(HeadlessRunner, DamagedStoreIsSetAsideAndTheGameStarts) {
    ScratchDir dir("damaged");
    fs::create_directories(dir / "d");
    // 3000 equal bytes cannot start with the header of an SQLite database, so the file exists but
    // does not open as one.
    dir.Write("d/brivo.db", std::string(3000, '\x5a'));
    RunResult r = RunBrivo({"--headless", "--frames", "30", "--data-dir", "d"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dir / "d"))
        keptAside |= entry.path().filename().string().rfind("brivo.db.damaged", 0) == 0;
    EXPECT_TRUE(keptAside);
    // Writing a value afterwards shows that the same folder holds a usable store again, not just
    // that one run got through without it.
    RunResult get = RunBrivo({"prefs", "set", "k", "3", "--data-dir", "d"}, dir.path());
    EXPECT_EQ(get.exitCode, 0) << get.err;
}

TEST(HeadlessRunner, SameSeedAndScriptGiveTheSameTrace) {
    ScratchDir dir("determinism");
    dir.Write("s.txt", "at 0.5 dump\nat 1.0 tap 0.5 0.1\nat 2.0 dump\nat 3 quit\n");
    // Each run gets its own data folder. With a shared one the second run would start from
    // whatever the first had stored, and the traces could differ for that reason alone.
    for (const char* name : {"a", "b"}) {
        // Offline: the services answer in real time, at whichever frame their answer happens to come.
        RunResult r =
            RunBrivo({"--headless", "--offline", "--seed", "7", "--data-dir", std::string("d") + name,
                      "--script", "s.txt", "--trace", std::string(name) + ".jsonl"},
                     dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string a = ReadFile(dir / "a.jsonl"), b = ReadFile(dir / "b.jsonl");
    // Two empty traces would compare equal as well, so the comparison below means something only
    // once this holds.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST(HeadlessRunner, TraceLinesCarryTimeFrameAndEventAndDumpsWriteState) {
    ScratchDir dir("trace");
    dir.Write("s.txt", "at 0.5 dump\nat 1.5 dump\nat 2 quit\n");
    RunResult r =
        RunBrivo({"--headless", "--data-dir", "d", "--script", "s.txt", "--trace", "t.jsonl"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> stateTimes;
    for (const std::string& line : ReadLines(dir / "t.jsonl")) {
        auto j = nlohmann::json::parse(line);
        ASSERT_TRUE(j.contains("t") && j.contains("frame") && j.contains("ev")) << line;
        if (j["ev"] == "state") {
            EXPECT_TRUE(j.contains("board") && j.contains("level")) << line;
            stateTimes.push_back(j["t"].get<double>());
        }
    }
    // Two dumps and the final state at exit; each dump reports the frame its time falls in.
    ASSERT_EQ(stateTimes.size(), 3u);
    // A dump may be stamped up to one frame of 1/60 s away from the time asked for: for 0.5 that
    // allows about 0.483 to 0.517. The extra 1e-6 absorbs floating-point rounding.
    EXPECT_NEAR(stateTimes[0], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(stateTimes[1], 1.5, 1.0 / 60 + 1e-6);
}

// A terminal closing, a quit key or a kill request ends the run like the end of a script: exit code 0, the
// final state written, the store saved.
TEST(HeadlessRunner, StopSignalsEndTheRunCleanlyWithTheStoreSaved) {
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDir dir("signal");
        {
            BrivoProcess game({"--headless", "--autoplay", "--data-dir", "d", "--trace", "t.jsonl"},
                              dir.path());
            std::string line;
            // Waiting for a win means the signal arrives in the middle of play, with progress to
            // save. If the game exits early, ReadLine returns false, the loop ends and the check
            // below prints the game's errors.
            while (game.ReadLine(line) && line.find(" result win ") == std::string::npos) {
            }
            ASSERT_NE(line.find(" result win "), std::string::npos) << ReadFile(dir / ".stderr");
            game.Signal(signal);
            EXPECT_EQ(game.Wait(), 0);
        }
        const std::vector<std::string> lines = ReadLines(dir / "t.jsonl");
        ASSERT_FALSE(lines.empty());
        const auto last = nlohmann::json::parse(lines.back());
        ASSERT_EQ(last["ev"], "state") << "the state at exit is the last line";
        RunResult level =
            RunBrivo({"prefs", "get", "currentLevelID", "--obscured", "--data-dir", "d"}, dir.path());
        EXPECT_EQ(level.exitCode, 0) << level.err;
        // The match is exact: if the final state says level 3, the store must give back 3, neither
        // the level before nor the one after.
        EXPECT_EQ(level.out, std::to_string(last["level"].get<int>()) + "\n");
    }
}

// A trace or screenshot path that is the player's store, however it is spelt, is refused before anything is
// opened: the store keeps its content.
TEST(HeadlessRunner, OutputsThatWouldOverwriteTheStoreAreRefused) {
    ScratchDir dir("outputs");
    ASSERT_EQ(
        RunBrivo({"prefs", "set", "coinsValue", "77", "--obscured", "--data-dir", "d"}, dir.path()).exitCode,
        0);
    fs::create_symlink(dir / "d" / "brivo.db", dir / "link.jsonl");
    // A hard link is a second name for the same file, with no target to resolve. Comparing paths
    // cannot reveal it; only the identity of the file can.
    fs::create_hard_link(dir / "d" / "brivo.db", dir / "hard.jsonl");
    // Besides the database itself, the list covers SQLite's -wal and -shm companions and a store
    // set aside as damaged. The folder sub is never created here, so that spelling has to be
    // recognised without it.
    const std::vector<std::vector<std::string>> refused = {
        {"--trace", "d/brivo.db"},
        {"--trace", "d/./sub/../brivo.db-wal"},
        {"--trace", dir.path() / "d" / "brivo.db-shm"},
        {"--trace", "d/brivo.db.damaged-20240101-120000"},
        {"--trace", "link.jsonl"},
        {"--trace", "hard.jsonl"},
        {"--screenshot", "0.5:d/brivo.db"},
    };
    for (const std::vector<std::string>& output : refused) {
        SCOPED_TRACE(output[1]);
        std::vector<std::string> args = {"--headless", "--frames", "3", "--data-dir", "d"};
        args.insert(args.end(), output.begin(), output.end());
        const RunResult r = RunBrivo(args, dir.path());
        // A refused output counts as a failed run, 1, and not as a usage error, which exits with
        // 2.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("will not write"), std::string::npos) << r.err;
        // The balance is read back after every case, because all of them share one store and the
        // trace message then names the path that harmed it.
        const RunResult coins =
            RunBrivo({"prefs", "get", "coinsValue", "--obscured", "--data-dir", "d"}, dir.path());
        EXPECT_EQ(coins.out, "77\n") << coins.err;
    }
    // The refusal depends on the store's own files, not on the folder they are in.
    const RunResult beside =
        RunBrivo({"--headless", "--frames", "3", "--data-dir", "d", "--trace", "d/t.jsonl"}, dir.path());
    EXPECT_EQ(beside.exitCode, 0) << "other files of the data folder are fine: " << beside.err;
}

// A trace that cannot be written ends the run with exit code 1 and says why.
TEST(HeadlessRunner, ATraceThatCannotBeWrittenEndsTheRunWithExitOne) {
    ScratchDir dir("fulltrace");
    // On Linux /dev/full opens normally and fails each write with a disk-full error. Checking only
    // that the trace opened would miss this; the result of writing or flushing has to be checked
    // too.
    const RunResult r =
        RunBrivo({"--headless", "--frames", "600", "--data-dir", "d", "--trace", "/dev/full"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("trace: cannot write /dev/full"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace scenario
