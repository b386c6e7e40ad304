/*
 * Writes trace events through a TraceWriter and reads the file back as one JSON object per line.
 * The fixture opens a new file before the test body and closes and removes it afterwards; the
 * bodies read it through RawLines or Lines, mostly while the writer is still open, so a line held
 * back in a buffer would be missed. Expected lines are parsed as ordered_json, which makes key
 * order part of the comparison. The last two tests use a writer of their own to cover a failed
 * open and a failed write.
 */
#include "app/TraceWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

class TraceWriterTest : public testing::Test {
  protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the bodies can rely on an open
    // writer.
    void SetUp() override { ASSERT_TRUE(writer_.Open(path_)) << writer_.Error(); }
    void TearDown() override {
        // Runs even if the test has closed the writer already, so Close has to accept a second
        // call.
        writer_.Close();
        std::filesystem::remove(path_);
    }

    // Reads while the writer may still be open: every written line must already be in the file.
    std::vector<std::string> RawLines() const {
        // Binary mode hands the bytes over unchanged, so a raw carriage return in the file would
        // show up in the line.
        std::ifstream in(path_, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::vector<Json> Lines() const {
        std::vector<Json> lines;
        // Json::parse throws on malformed text, which fails the test. Reading through here
        // therefore also proves that every line is complete JSON by itself.
        for (const std::string& line : RawLines())
            lines.push_back(Json::parse(line));
        return lines;
    }

    // One file per test and process: CTest runs the tests of this suite in parallel, and other runs of the
    // suite may share the machine.
    std::string path_ = testing::TempDir() + "brivo_trace_" + std::to_string(::getpid()) + "_" +
                        testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    TraceWriter writer_;
};

TEST_F(TraceWriterTest, StandardEventsHaveTheirFieldsAfterTimeFrameAndEvent) {
    // Pairs one call with the line it must write.
    struct Case {
        std::function<void(TraceWriter&)> write;
        const char* line;
    };
    // Floats must be written in their short form: 0.8f widened to double would be
    // 0.800000011920929 and differ from the expected 0.8. Analytics params that parse as JSON are
    // nested as an object, while "{broken" is kept as a string. In the ad rows a rotation of -1,
    // an empty error and an unset early flag leave their keys out, whereas rotation 1 is written.
    const std::vector<Case> cases{
        {[](TraceWriter& w) { w.WriteLog(0.5, 30, engine::LogLevel::Error, "no fill"); },
         R"({"t":0.5,"frame":30,"ev":"log","level":"error","text":"no fill"})"},
        {[](TraceWriter& w) { w.WriteLog(0.0, 0, engine::LogLevel::Info, "start"); },
         R"({"t":0.0,"frame":0,"ev":"log","level":"info","text":"start"})"},
        {[](TraceWriter& w) { w.WriteSound(1.25, 75, "shootCar", 0.8f, 1.1f); },
         R"({"t":1.25,"frame":75,"ev":"sound","clip":"shootCar","volume":0.8,"pitch":1.1})"},
        {[](TraceWriter& w) { w.WriteHaptic(2, 120, "light"); },
         R"({"t":2.0,"frame":120,"ev":"haptic","strength":"light"})"},
        {[](TraceWriter& w) { w.WriteHook(3, 180, "OnGameOver"); },
         R"({"t":3.0,"frame":180,"ev":"hook","name":"OnGameOver"})"},
        {[](TraceWriter& w) { w.WriteHook(3, 180, "OnBoardShown", "resultBoard"); },
         R"({"t":3.0,"frame":180,"ev":"hook","name":"OnBoardShown","board":"resultBoard"})"},
        {[](TraceWriter& w) { w.WriteAnalytics(4, 240, "level_end", R"({"level":3,"win":true})"); },
         R"({"t":4.0,"frame":240,"ev":"analytics","event":"level_end","params":{"level":3,"win":true}})"},
        {[](TraceWriter& w) { w.WriteAnalytics(4, 240, "level_start", "{broken"); },
         R"({"t":4.0,"frame":240,"ev":"analytics","event":"level_start","params":"{broken"})"},
        {[](TraceWriter& w) { w.WriteStat(5, 300, "Level", 4, "sent"); },
         R"({"t":5.0,"frame":300,"ev":"stat","name":"Level","value":4,"result":"sent"})"},
        {[](TraceWriter& w) { w.WriteServicesApplied(5, 300, "embedded", 16); },
         R"({"t":5.0,"frame":300,"ev":"services","source":"embedded","applied":16})"},
        {[](TraceWriter& w) { w.WriteServicesFailed(5, 300, "url", "timed out"); },
         R"({"t":5.0,"frame":300,"ev":"services","source":"url","error":"timed out"})"},
        {[](TraceWriter& w) { w.WriteLink(5, 300, "mailto:a@b.example"); },
         R"({"t":5.0,"frame":300,"ev":"link","url":"mailto:a@b.example"})"},
        {[](TraceWriter& w) { w.WriteAd(6, 360, "B", "rewarded", "close", -1, {}, true); },
         R"({"t":6.0,"frame":360,"ev":"ad","network":"B","kind":"rewarded","action":"close","early":true})"},
        {[](TraceWriter& w) { w.WriteAd(6, 360, "A", "interstitial", "show", 1); },
         R"({"t":6.0,"frame":360,"ev":"ad","network":"A","kind":"interstitial","action":"show","rotation":1})"},
        {[](TraceWriter& w) { w.WriteAd(6, 360, "C", "banner", "failed", -1, "No fill"); },
         R"({"t":6.0,"frame":360,"ev":"ad","network":"C","kind":"banner","action":"failed","error":"No fill"})"},
    };
    // The calls go to one file in table order, so line i belongs to case i. The size check has to
    // come before the loop that indexes by case.
    for (const Case& c : cases)
        c.write(writer_);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), cases.size());
    // ordered_json compares key order too.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i], Json::parse(cases[i].line)) << cases[i].line;
}

TEST_F(TraceWriterTest, StateLinesCarryNestedFields) {
    TraceFields car;
    // Add returns the fields for chaining. This object is built apart because it becomes an
    // element of the cars array below.
    car.Add("state", "Parked").Add("used", true).AddNumbers("position", {1.5f, 0.0f, -2.25f});
    TraceFields fields;
    // 1234567890123 doesn't fit in 32 bits, so a narrowed value would show. AddRaw takes JSON
    // text, and "[1, 2]" must arrive as an array rather than a string. The empty TraceFields in
    // cars must give {}.
    fields.Add("board", "gameplay")
        .Add("level", 7)
        .Add("timeScale", 0.5f)
        .Add("coinsValue", 1234567890123LL)
        .Add("transition", TraceFields().Add("active", false))
        .AddArray("cars", {car, TraceFields()})
        .AddRaw("extra", "[1, 2]");
    writer_.Write(10.0, 600, "state", fields);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line breaks in this literal fall between JSON tokens, where the parser skips them; the
    // written event itself is a single line.
    EXPECT_EQ(lines[0], Json::parse(R"({"t":10.0,"frame":600,"ev":"state","board":"gameplay","level":7,
        "timeScale":0.5,"coinsValue":1234567890123,"transition":{"active":false},
        "cars":[{"state":"Parked","used":true,"position":[1.5,0.0,-2.25]},{}],"extra":[1,2]})"));
}

TEST_F(TraceWriterTest, FieldsCannotReplaceTimeFrameOrEvent) {
    // Fields named t, frame or ev are dropped, and the ok field after them must still get through.
    // The line keeps time 1.0, frame 60 and event "state" from the arguments.
    writer_.Write(1.0, 60, "state",
                  TraceFields().Add("t", 99).Add("frame", 99).Add("ev", "fake").Add("ok", 1));
    EXPECT_EQ(Lines().at(0), Json::parse(R"({"t":1.0,"frame":60,"ev":"state","ok":1})"));
}

TEST_F(TraceWriterTest, TextRoundTripsThroughEscaping) {
    // Holds characters that JSON must escape, a control character, a NUL, non-ASCII text and a
    // slash. The NUL is appended as a char because a string built from a literal would end at it.
    const std::vector<std::string> texts{"say \"hi\"",
                                         "back\\slash",
                                         "two\nlines\r\n",
                                         "tab\there",
                                         std::string("bell\x07 and nul ") + '\0' + "!",
                                         "BŁĄD: zażółć",
                                         "</script>"};
    for (const std::string& text : texts)
        writer_.WriteLog(0, 0, engine::LogLevel::Info, text);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), texts.size());  // newlines inside texts never split a line
    // Comparing the parsed text with the original covers escaping and reading back in one step.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(lines[i]["text"], texts[i]);
}

TEST_F(TraceWriterTest, InvalidUtf8IsReplacedNotFatal) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain '(' and can't continue it. The bad
    // byte becomes U+FFFD (EF BF BD) and the '(' is kept.
    writer_.WriteLog(0, 0, engine::LogLevel::Error, "bad \xC3\x28 byte");
    // A second event shows that the writer still works after the bad text.
    writer_.WriteHook(0, 1, "next");
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["text"], "bad \xEF\xBF\xBD( byte");
    EXPECT_EQ(lines[1]["name"], "next");
}

TEST_F(TraceWriterTest, LinesFromManyThreadsStayWhole) {
    // Four threads share one writer and write 200 lines apiece, 800 in total.
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        // n is captured by value since the loop changes it while the threads run. It is also
        // passed as the frame number, which tells afterwards who wrote a line.
        threads.emplace_back([this, n] {
            for (int i = 0; i < kLines; ++i)
                writer_.WriteStat(i, n, "thread" + std::to_string(n), i, "sent");
        });
    }
    // Joining before the file is read guarantees that the writes are over.
    for (std::thread& t : threads)
        t.join();
    // Mixed lines would fail to parse, and a frame outside 0 to 3 would make at() throw. How the
    // threads interleave is left open; just the count of 200 per thread is checked.
    std::vector<int> perThread(kThreads, 0);
    for (const Json& line : Lines())
        ++perThread.at(line["frame"].get<int>());
    EXPECT_EQ(perThread, std::vector<int>(kThreads, kLines));
}

TEST_F(TraceWriterTest, OpeningAgainStartsAFreshFile) {
    writer_.WriteHaptic(0, 0, "heavy");
    // Open is called on a writer that is still open, with no Close in between. The file must be
    // emptied, so the "heavy" line is gone.
    ASSERT_TRUE(writer_.Open(path_));
    writer_.WriteHaptic(1, 60, "medium");
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["strength"], "medium");
}

TEST_F(TraceWriterTest, WritingWhileClosedDoesNothing) {
    writer_.Close();
    EXPECT_FALSE(writer_.IsOpen());
    writer_.WriteHaptic(0, 0, "light");
    // The file exists since SetUp opened it, but the dropped write must have left it empty.
    EXPECT_TRUE(RawLines().empty());
}

TEST(TraceWriter, OpenFailureSaysWhichFileAndWhy) {
    TraceWriter writer;
    const std::string path = testing::TempDir() + "brivo_no_such_dir/trace.jsonl";
    EXPECT_FALSE(writer.Open(path));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.Error(), "trace: cannot open " + path + ": No such file or directory");
    // Writing after a failed Open has to return without harm; nothing is checked beyond that.
    writer.WriteHaptic(0, 0, "light");
}

TEST(TraceWriter, AFailedWriteIsKeptAndClosesTheFile) {
    TraceWriter writer;
    // This Linux device opens normally but refuses data with "No space left on device", so Open
    // succeeds and the failure comes with the first write.
    ASSERT_TRUE(writer.Open("/dev/full")) << writer.Error();
    EXPECT_FALSE(writer.Failed());
    writer.WriteHook(0.5, 30, "OnGameRun");
    // The failure has to be visible as soon as WriteHook returns, so the line must reach the
    // system within that call. Left in a buffer, it would still look like a success here.
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.IsOpen()) << "nothing more is tried";
    // The message stays readable after the file has been closed.
    EXPECT_EQ(writer.Error(), "trace: cannot write /dev/full: No space left on device");
}

}  // namespace
}  // namespace app
