// The game's services through its command line: with nothing configured it embeds its own server (settings,
// statistics, and the privacy link traced headless), --offline asks nothing, --services points it elsewhere,
// a bad --config stops it before it runs, and a request still waiting on a stalled server does not hold up
// the exit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "RunBrivo.h"
#include "platform/net/HttpRequest.h"

namespace scenario {
namespace {

using Json = nlohmann::json;

// Returns the trace lines whose ev equals the given name, in file order. A missing trace gives an
// empty list, so the tests assert the size before they index.
std::vector<Json> TraceLines(const std::filesystem::path& path, const std::string& ev) {
    std::vector<Json> found;
    for (const std::string& line : ReadLines(path)) {
        Json j = Json::parse(line);
        if (j["ev"] == ev)
            found.push_back(std::move(j));
    }
    return found;
}

// Long enough in real time for a loopback request to end, however fast the simulated frames run.
std::vector<std::string> GameArgs(std::vector<std::string> extra) {
    // 600 frames of 0.05 s make 30 s of simulated time, so a script that quits at 25 s ends the
    // run first, and a run without a script plays all the frames.
    std::vector<std::string> args{"--headless", "--data-dir", "d",    "--trace", "t.jsonl",
                                  "--frames",   "600",        "--dt", "0.05"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(ServicesScenario, WithNothingConfiguredTheGameServesItselfAndOfflineAsksNothing) {
    ScratchDir dir("services-embedded");
    dir.Write("script.txt", "at 3 click OpenPrivacyLink\nat 25 quit\n");
    RunResult r = RunBrivo(GameArgs({"--script", "script.txt"}), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<Json> services = TraceLines(dir / "t.jsonl", "services");
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]["source"], "embedded");
    EXPECT_EQ(services[0]["applied"], 16);
    // Reads the preference back in a second process, after the game has exited, so it shows what
    // was stored on disk and not what the game held in memory.
    const RunResult stored = RunBrivo({"prefs", "get", "BannerCategory_Int", "--data-dir", "d"}, dir.path());
    EXPECT_EQ(stored.out, "1\n");
    const std::vector<Json> stats = TraceLines(dir / "t.jsonl", "stat");
    ASSERT_EQ(stats.size(), 1u);
    // Time and frame vary from run to run, so they are copied from the line itself. All other
    // fields are compared exactly: an extra or a missing one fails the test, while the order of
    // keys does not matter.
    EXPECT_EQ(stats[0],
              Json::parse(R"({"t":)" + stats[0]["t"].dump() + R"(,"frame":)" + stats[0]["frame"].dump() +
                          R"(,"ev":"stat","name":"PlayTime","value":0,"result":"sent"})"));
    // The embedded server kept its statistics in the game's own data folder, so the serve command
    // can dump them from there.
    const RunResult kept = RunBrivo({"serve", "--dump-stats", "--data-dir", "d"}, dir.path());
    EXPECT_NE(kept.out.find(R"("statistics":{"PlayTime":0})"), std::string::npos) << kept.out;
    const std::vector<Json> links = TraceLines(dir / "t.jsonl", "link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]["url"], "https://zelmo.example/privacy");

    // A second folder is needed: the check for services.db below would otherwise find the one from
    // the embedded run.
    ScratchDir off("services-offline");
    r = RunBrivo(GameArgs({"--offline"}), off.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    services = TraceLines(off / "t.jsonl", "services");
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]["source"], "offline");
    EXPECT_TRUE(services[0].contains("error"));
    EXPECT_FALSE(std::filesystem::exists(off / "d" / "services.db")) << "offline starts no server";
}

TEST(ServicesScenario, ARequestStalledAtExitEndsWithTheRunNotAtItsTimeOut) {
    ScratchDir dir("services-stall");
    BrivoProcess serve({"serve", "--port", "0", "--data-dir", "s", "--fault", "stall"}, dir.path());
    std::string line;
    ASSERT_TRUE(serve.ReadLine(line));
    const std::string url = "http://127.0.0.1:" + line.substr(line.rfind(':') + 1);
    // The steady clock is not moved by changes of the system time, so the difference is real
    // elapsed time.
    const auto start = std::chrono::steady_clock::now();
    const RunResult r =
        RunBrivo({"--headless", "--data-dir", "d", "--trace", "t.jsonl", "--frames", "30", "--services", url},
                 dir.path());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The bound is the client's own total time-out: a run that ended sooner cannot have waited for
    // it.
    EXPECT_LT(seconds, engine::HttpRequest::kTotalTimeoutSeconds) << "the exit waited for the time-out";
    // A missing trace would also give an empty list; the state line counted next shows that the
    // trace was written.
    EXPECT_TRUE(TraceLines(dir / "t.jsonl", "services").empty()) << "the request had not ended";
    EXPECT_EQ(TraceLines(dir / "t.jsonl", "state").size(), 1u) << "the run still wrote its last state";
}

TEST(ServicesScenario, AConfigurationThatCannotBeUsedStopsTheRunBeforeItStarts) {
    ScratchDir dir("services-config");
    // One row of the table: what labels a failure, text is the content of the file, and mention is
    // a piece of the message expected on standard error. An empty text means that no file is
    // written.
    struct Case {
        const char* what;
        std::string text;
        std::string mention;
    };
    // 1e400 is beyond the largest double, about 1.8e308, so it is valid JSON text that cannot be
    // stored. The last row needs the json delimiter because its text contains a parenthesis
    // followed by a quote, which would end a plain raw string.
    for (const Case& c : std::vector<Case>{
             {"missing file", "", "cannot be read"},
             {"not JSON", "{settingsHost:", "not JSON"},
             {"number overflow", R"({"settingsHost": "http://a", "x": -1e400})", "a number out of range"},
             {"unknown key", R"({"settingsHots": "http://a"})", "unknown key 'settingsHots'"},
             {"short key", R"({"networkBSdkKey": "abc"})", "networkBSdkKey must be"},
             {"not a web address", R"json({"privacyUrl": "javascript:alert(1)"})json", "privacyUrl"},
         }) {
        // Nothing creates none.json. The other rows overwrite the same c.json, which works because
        // each run has ended before the next row is written.
        const std::string file = c.text.empty() ? "none.json" : dir.Write("c.json", c.text).string();
        const RunResult r =
            RunBrivo({"--headless", "--frames", "2", "--data-dir", "d", "--config", file}, dir.path());
        // Code 2 is also distinct from the 127 that RunBrivo gives when the binary could not be
        // started.
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("abc"), std::string::npos) << "a key is never quoted back";
        // The rows share one folder, so a data folder made by one row would fail the later rows
        // too.
        EXPECT_FALSE(std::filesystem::exists(dir / "d")) << c.what;
    }
}

}  // namespace
}  // namespace scenario
