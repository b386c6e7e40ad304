/*
 * Checks how script text turns into timed commands, first from strings through ParseScript, then
 * from files on disk through LoadScript. Expected commands are built with Cmd and compared as
 * whole lists, so order and source line count as much as the values. A bad script has to give an
 * exact message and no commands, which a table of texts and messages pins down. The LoadScript
 * tests write a temporary script, load it and remove it afterwards.
 */
#include "app/Script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace app {
namespace {

using Kind = ScriptCommand::Kind;

// The line comes before the coordinates because the commands here have one in any case, while x, y
// and name may be left out. A command with a name but no position has to spell out the zeros:
// Cmd(3, Kind::Key, 6, 0, 0, "back").
ScriptCommand Cmd(double time, Kind kind, int line, float x = 0, float y = 0, std::string name = {}) {
    ScriptCommand c;
    c.time = time;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.name = std::move(name);
    c.line = line;
    return c;
}

TEST(ParseScript, ReadsEveryCommand) {
    const ScriptParseResult r = ParseScript(
        "at 0 press 0.25 0.75\n"
        "at 0.5 move 1 0\n"
        "at 1 release\n"
        "at 1.25 tap 0 1\n"
        "at 2 click Button_Restart\n"
        "at 3 key back\n"
        "at 4 dump\n"
        "at 5e0 quit\n");
    ASSERT_TRUE(r.ok) << r.error;
    // The fractions (0.25, 0.5, 0.75, 1.25) are exact in binary, so they can be compared without a
    // tolerance.
    EXPECT_EQ(r.commands, (std::vector<ScriptCommand>{
                              Cmd(0, Kind::Press, 1, 0.25f, 0.75f),
                              Cmd(0.5, Kind::Move, 2, 1, 0),
                              Cmd(1, Kind::Release, 3),
                              Cmd(1.25, Kind::Tap, 4, 0, 1),
                              Cmd(2, Kind::Click, 5, 0, 0, "Button_Restart"),
                              Cmd(3, Kind::Key, 6, 0, 0, "back"),
                              Cmd(4, Kind::Dump, 7),
                              Cmd(5, Kind::Quit, 8),
                          }));
}

TEST(ParseScript, SkipsCommentsAndBlankLinesButCountsThem) {
    // Covers a UTF-8 byte order mark, an empty line, a line of blanks, tab indentation, a CRLF
    // ending, a '#' directly after a word and a last line without a newline.
    const ScriptParseResult r = ParseScript(
        "\xEF\xBB\xBF# opening comment\n"
        "\n"
        "   \t\n"
        "\tat 1   dump   # trailing comment\r\n"
        "at 2 click Shop#not part of the name\n"
        "#at 3 quit\n"
        "at 4 quit");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.commands,
              (std::vector<ScriptCommand>{Cmd(1, Kind::Dump, 4), Cmd(2, Kind::Click, 5, 0, 0, "Shop"),
                                          Cmd(4, Kind::Quit, 7)}));
}

TEST(ParseScript, EmptyScriptHasNoCommands) {
    // A script with nothing to do is a success, not an error: ok is true and the list is empty.
    for (const char* text : {"", "\n\n", "# only a comment\n"}) {
        const ScriptParseResult r = ParseScript(text);
        EXPECT_TRUE(r.ok) << text;
        EXPECT_TRUE(r.commands.empty()) << text;
    }
}

TEST(ParseScript, SortsByTimeKeepingFileOrderForEqualTimes) {
    const ScriptParseResult r = ParseScript(
        "at 2 quit\n"
        "at 1 press 0.5 0.5\n"
        "at 0.5 dump\n"
        "at 1 release\n"
        "at 1 dump\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<int> lines;
    for (const ScriptCommand& c : r.commands)
        lines.push_back(c.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 2, 4, 5, 1}));
}

// One table row: a script and the full message it must produce, including the 1-based number of
// the offending line.
struct ErrorCase {
    std::string text;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. It shows the script text, with newlines escaped, as the parameter in test output.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class ParseScriptError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParseScriptError, RejectsTheWholeScriptWithTheFirstError) {
    const ScriptParseResult r = ParseScript(GetParam().text);
    // The commands before the bad line are dropped too: in "at 0 dump\nat 1 fly\n" the valid dump
    // must not survive.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_TRUE(r.commands.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseScriptError,
    testing::Values(ErrorCase{"at 0 dump\nat 1 fly\n", "script:2: unknown command 'fly'"},
                    ErrorCase{"# c\n\nat\n", "script:3: expected 'at T COMMAND'"},
                    ErrorCase{"at 1\n", "script:1: expected 'at T COMMAND'"},
                    ErrorCase{"after 1 quit\n", "script:1: expected 'at T COMMAND'"},
                    ErrorCase{"AT 1 quit\n", "script:1: expected 'at T COMMAND'"},
                    ErrorCase{"at soon quit\n", "script:1: T must be a number, got 'soon'"},
                    ErrorCase{"at nan quit\n", "script:1: T must be a number, got 'nan'"},
                    ErrorCase{"at 1s quit\n", "script:1: T must be a number, got '1s'"},
                    ErrorCase{"at -1 quit\n", "script:1: T must be >= 0, got '-1'"},
                    ErrorCase{"\n\n\nat 1 press 0.5\n", "script:4: 'press' needs X and Y"},
                    ErrorCase{"at 1 move\n", "script:1: 'move' needs X and Y"},
                    ErrorCase{"at 1 tap 0.5\n", "script:1: 'tap' needs X and Y"},
                    ErrorCase{"\n\n\n\nat 1 tap 1.5 0\n", "script:5: X must be between 0 and 1"},
                    ErrorCase{"at 1 press 0 -0.1\n", "script:1: Y must be between 0 and 1"},
                    ErrorCase{"at 1 press left 0\n", "script:1: X must be a number, got 'left'"},
                    ErrorCase{"at 1 move 0 top\n", "script:1: Y must be a number, got 'top'"},
                    ErrorCase{"\n\n\n\n\nat 1 dump now\n", "script:6: unexpected text after 'dump'"},
                    ErrorCase{"at 1 quit 0\n", "script:1: unexpected text after 'quit'"},
                    ErrorCase{"at 1 release 0 0\n", "script:1: unexpected text after 'release'"},
                    ErrorCase{"at 1 press 0 0 0\n", "script:1: unexpected text after 'press X Y'"},
                    ErrorCase{"at 1 click\n", "script:1: 'click' needs NAME"},
                    ErrorCase{"at 1 click A B\n", "script:1: unexpected text after 'click NAME'"},
                    ErrorCase{"at 1 key\n", "script:1: 'key' needs a key name (back)"},
                    ErrorCase{"at 1 key home\n", "script:1: unknown key 'home' (only 'back')"},
                    ErrorCase{"at 1 key back now\n", "script:1: unexpected text after 'key back'"},
                    ErrorCase{"at 1 fly\nat 2 swim\n", "script:1: unknown command 'fly'"},
                    ErrorCase{"at 1 dump\r\nat x dump\r\n", "script:2: T must be a number, got 'x'"}));

class LoadScriptTest : public testing::Test {
  protected:
    // std::filesystem::remove returns false for a file that isn't there, so a test that writes no
    // file passes through here as well.
    void TearDown() override { std::filesystem::remove(path_); }
    // One file per test and process: CTest runs the tests of this suite in parallel, and other runs of the
    // suite may share the machine.
    std::string path_ = testing::TempDir() + "brivo_script_" + std::to_string(::getpid()) + "_" +
                        testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
};

TEST_F(LoadScriptTest, ParsesTheFile) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadScript reads it.
    std::ofstream(path_) << "at 1 quit\nat 0 dump\n";
    const ScriptParseResult r = LoadScript(path_);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.commands, (std::vector<ScriptCommand>{Cmd(0, Kind::Dump, 2), Cmd(1, Kind::Quit, 1)}));
}

TEST_F(LoadScriptTest, ReportsParseErrorsOfTheFile) {
    std::ofstream(path_) << "at 1 quit\nat 0 fly\n";
    EXPECT_EQ(LoadScript(path_).error, "script:2: unknown command 'fly'");
}

TEST_F(LoadScriptTest, UnreadablePathNamesPathAndReason) {
    // The parent directory is missing, so opening fails. The expected reason is the system's own
    // wording for that error.
    const std::string missing = testing::TempDir() + "brivo_no_such_dir/script.txt";
    const ScriptParseResult r = LoadScript(missing);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "script: cannot read " + missing + ": No such file or directory");

    // A directory exists but can't be read as a script. The reason is left open here, and rfind
    // with position 0 checks that the message starts with the prefix.
    const std::string directory = testing::TempDir();
    const ScriptParseResult d = LoadScript(directory);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error.rfind("script: cannot read " + directory + ": ", 0), 0u) << d.error;
}

}  // namespace
}  // namespace app
