/*
 * Feeds command lines, written as plain strings, through ParseCommandLine and checks the
 * ParseResult that comes back. Two tables do the bulk of the work: one holds lines that must
 * parse, with the options and command each must yield, the other holds lines that must fail, with
 * text the error has to contain. Both reach the parser through one helper, which turns the string
 * into an argc and argv pair. The remaining tests cover help and version, which win over errors
 * elsewhere on the line, and the usage text. No state passes from one case to the next.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

// Splits on spaces; every test line is written as a shell would pass it.
ParseResult Parse(const std::string& line) {
    // The first word takes the place of argv[0], so an empty line still gives argc 1 and must
    // parse to the defaults.
    std::vector<std::string> words{"brivo"};
    std::istringstream in(line);
    // Extraction skips runs of whitespace, so a word can be neither empty nor contain a space, and
    // quotes have no special meaning. An empty value is therefore written as "--trace=".
    for (std::string word; in >> word;)
        words.push_back(word);
    // The pointers are taken only once words is complete, because a later push_back could move the
    // strings and leave them dangling. No null pointer follows the last argument, so the parser
    // has to go by argc. Both vectors die on return, so the result must own the text the tests
    // read from it.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct GoodCase {
    std::string line;
    // An empty function means the line changes no option.
    std::function<void(Options&)> options;  // applied to the defaults
    // The four commands default to nullopt, so a row can stop at the last one it needs, and the
    // commands it leaves out are then required to be absent from the result.
    std::optional<PrefsCommand> prefs = {};
    // A layout row fills either the single level or the range: "--level 0" gives {0, {}, ...} and
    // "--levels 2-5" gives {{}, {2, 5}, ...}, both ends as typed.
    std::optional<LayoutCommand> layout = {};
    // A bare "serve" must equal a default ServeCommand, while "--port 0" is a real value and has
    // to be kept as 0 instead of turning into kDefaultPort.
    std::optional<ServeCommand> serve = {};
    std::optional<GalleryCommand> gallery = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing case would be shown as raw bytes instead of its command line.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << "'" << c.line << "'";
}

class CommandLineGood : public testing::TestWithParam<GoodCase> {};

TEST_P(CommandLineGood, FillsExactlyTheGivenFields) {
    const GoodCase& c = GetParam();
    const ParseResult r = Parse(c.line);
    // Stops here on failure, since comparing fields after a refused line would only bury the
    // parser's own message.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.error.empty());
    Options expected;
    // Calling an empty std::function throws bad_function_call, hence the test before the call.
    if (c.options)
        c.options(expected);
    // Whole structs are compared, so a line that also changes a field it did not name fails as
    // surely as one that misses its own.
    EXPECT_EQ(r.options, expected);
    EXPECT_EQ(r.prefs, c.prefs);
    EXPECT_EQ(r.layout, c.layout);
    EXPECT_EQ(r.serve, c.serve);
    EXPECT_EQ(r.gallery, c.gallery);
}

// Global options may stand before or after the command word: "--data-dir D prefs list" and "prefs
// get levelID --config C" both work. A lone "--" ends the options, which is how "--odd" becomes a
// value, while "-5" after "prefs set coins" is taken as a value without it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineGood,
    testing::Values(
        GoodCase{"", {}, {}, {}},
        GoodCase{"--headless --seed 42 --dt 0.02 --frames 600",
                 [](Options& o) {
                     o.headless = true;
                     o.seed = 42;
                     // The comparison is exact, so the parser has to arrive at the same float as
                     // this literal, not merely a near one.
                     o.dt = 0.02f;
                     o.frames = 600;
                 }},
        GoodCase{"--seed=4294967295 --seconds=2.5 --dt=1",
                 [](Options& o) {
                     // 4294967295 is 2^32 - 1, the largest seed accepted; 4294967296 is in the
                     // failing table.
                     o.seed = 4294967295u;
                     o.seconds = 2.5;
                     o.dt = 1.0f;
                 }},
        GoodCase{"--dt 0.000001", [](Options& o) { o.dt = 1e-6f; }},
        GoodCase{"--frames 0 --seed 0",
                 [](Options& o) {
                     // Zero is a legal count here, whereas "--frames -1" is refused.
                     o.frames = 0;
                     o.seed = 0;
                 }},
        GoodCase{"--data-dir D --config C.json --script s.txt --trace=t.jsonl",
                 [](Options& o) {
                     // This line mixes "--name value" with "--name=value"; both spellings must
                     // give the same kind of result.
                     o.dataDir = "D";
                     o.config = "C.json";
                     o.script = "s.txt";
                     o.trace = "t.jsonl";
                 }},
        GoodCase{"--levels 3 --autoplay",
                 [](Options& o) {
                     // Outside the layout command, --levels is a single count and is accepted only
                     // together with --autoplay.
                     o.autoplay = true;
                     o.levels = 3;
                 }},
        GoodCase{"--screenshot 1.5:a.png --screenshot=0:dir:b.png",
                 [](Options& o) {
                     // Repeating the option appends in the order typed. The split is at the first
                     // colon, so "0:dir:b.png" gives time 0 and the path "dir:b.png", with the
                     // later colon kept.
                     o.screenshots = {{1.5, "a.png"}, {0.0, "dir:b.png"}};
                 }},
        GoodCase{"--date 2024-02-29", [](Options& o) { o.date = "2024-02-29"; }},
        GoodCase{"--width 64 --height=8192",
                 [](Options& o) {
                     // 64 and 8192 are accepted while a width of 63 and a height of 8193 are
                     // refused, so these rows sit right on the limits.
                     o.width = 64;
                     o.height = 8192;
                 }},
        GoodCase{"prefs list", {}, PrefsCommand{PrefsCommand::List, "", "", false}},
        GoodCase{"--data-dir D prefs list", [](Options& o) { o.dataDir = "D"; },
                 PrefsCommand{PrefsCommand::List, "", "", false}},
        GoodCase{"prefs set checkKey 12 --data-dir D", [](Options& o) { o.dataDir = "D"; },
                 PrefsCommand{PrefsCommand::Set, "checkKey", "12", false}},
        GoodCase{"prefs set coins -5 --obscured --seed 9", [](Options& o) { o.seed = 9; },
                 PrefsCommand{PrefsCommand::Set, "coins", "-5", true}},
        GoodCase{"prefs set name -- --odd", {}, PrefsCommand{PrefsCommand::Set, "name", "--odd", false}},
        GoodCase{"prefs get levelID --config C", [](Options& o) { o.config = "C"; },
                 PrefsCommand{PrefsCommand::Get, "levelID", "", false}},
        GoodCase{"prefs get currentLevelID --obscured",
                 {},
                 PrefsCommand{PrefsCommand::Get, "currentLevelID", "", true}},
        GoodCase{"prefs reset", {}, PrefsCommand{PrefsCommand::Reset, "", "", false}},
        GoodCase{"layout --level 0 --json", {}, {}, LayoutCommand{0, {}, true, ""}},
        GoodCase{"--data-dir D layout --levels 2-5",
                 [](Options& o) { o.dataDir = "D"; },
                 {},
                 LayoutCommand{{}, std::pair{2, 5}, false, ""}},
        GoodCase{"layout --levels=3-3", {}, {}, LayoutCommand{{}, std::pair{3, 3}, false, ""}},
        GoodCase{"layout --levels 0-99 --plot curve.svg",
                 {},
                 {},
                 LayoutCommand{{}, std::pair{0, 99}, false, "curve.svg"}},
        GoodCase{"layout --plot out/c.png --levels 5-9 --json",
                 {},
                 {},
                 LayoutCommand{{}, std::pair{5, 9}, true, "out/c.png"}},
        GoodCase{"--services http://127.0.0.1:8088/ --headless",
                 [](Options& o) {
                     // The trailing slash is dropped. The row after this one shows that a path
                     // such as "/base" is kept.
                     o.services = "http://127.0.0.1:8088";
                     o.headless = true;
                 }},
        GoodCase{"--services https://settings.example/base",
                 [](Options& o) { o.services = "https://settings.example/base"; }},
        GoodCase{"--offline", [](Options& o) { o.offline = true; }},
        GoodCase{"--ad-viewer close-early", [](Options& o) { o.adViewer = "close-early"; }},
        GoodCase{"serve --ads a.json",
                 {},
                 {},
                 {},
                 ServeCommand{ServeCommand::kDefaultPort, "", {}, false, "a.json"}},
        GoodCase{"serve", {}, {}, {}, ServeCommand{}},
        GoodCase{"serve --port 0 --settings s.json --fault slow:2.5 --data-dir D",
                 [](Options& o) { o.dataDir = "D"; },
                 {},
                 {},
                 ServeCommand{0, "s.json", {ServerFault::Kind::Slow, 2.5}, false, ""}},
        GoodCase{"serve --fault=stall --port=65535",
                 {},
                 {},
                 {},
                 ServeCommand{65535, "", {ServerFault::Kind::Stall, 0}, false, ""}},
        GoodCase{"--data-dir D serve --dump-stats",
                 [](Options& o) { o.dataDir = "D"; },
                 {},
                 {},
                 ServeCommand{ServeCommand::kDefaultPort, "", {}, true, ""}},
        GoodCase{"gallery --out pics", {}, {}, {}, {}, GalleryCommand{"pics"}},
        GoodCase{"--out=a/b gallery --data-dir D",
                 [](Options& o) { o.dataDir = "D"; },
                 {},
                 {},
                 {},
                 GalleryCommand{"a/b"}}));

struct BadCase {
    std::string line;
    std::string mention;  // the error must contain this
};

// Needed for the same reason as the overload for GoodCase: each row type has to have its own.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << "'" << c.line << "'";
}

class CommandLineBad : public testing::TestWithParam<BadCase> {};

// The expected text is matched as a substring, so a row can pin a full phrase or just the option
// at fault, and wording around it may change freely.
TEST_P(CommandLineBad, FailsWithUsageExitAndOneLineNamingTheProblem) {
    const BadCase& c = GetParam();
    const ParseResult r = Parse(c.line);
    EXPECT_FALSE(r.ok);
    // Usage errors share exit code 2, which keeps them apart from the 0 of a good line.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find(c.mention), std::string::npos) << "error: " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    // An error can turn up after the command word was understood, as in "prefs list extra"; the
    // result must still not carry that command.
    EXPECT_FALSE(r.prefs.has_value());
    EXPECT_FALSE(r.layout.has_value());
    EXPECT_FALSE(r.gallery.has_value());
}

// Many rows sit one step past a limit: 2026-02-29 fails because 2026 is not a leap year, while
// 2024-02-29 passes. The meaning of --levels depends on context, so "--autoplay --levels 1-2" and
// "layout --levels 3" both fail, each using the form that belongs to the other. A following option
// is not swallowed as a value, so "--seed --headless" reports a missing value.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineBad,
    testing::Values(
        BadCase{"--bogus", "unknown option '--bogus'"}, BadCase{"-x", "unknown option '-x'"},
        BadCase{"--bogus=1", "unknown option '--bogus'"}, BadCase{"--seed", "--seed needs a value"},
        BadCase{"--seed --headless", "--seed needs a value"}, BadCase{"--seed -1", "--seed"},
        BadCase{"--seed 4294967296", "--seed"}, BadCase{"--seed 12abc", "--seed"}, BadCase{"--dt 0", "--dt"},
        BadCase{"--dt 1.5", "--dt"}, BadCase{"--dt abc", "--dt"}, BadCase{"--dt nan", "--dt"},
        BadCase{"--dt 1e-50", "--dt"}, BadCase{"--dt 0.00000099", "--dt must be a number from 0.000001 to 1"},
        BadCase{"--frames -1", "--frames"}, BadCase{"--frames 1.5", "--frames"},
        BadCase{"--frames 99999999999", "--frames"}, BadCase{"--seconds -0.5", "--seconds"},
        BadCase{"--seconds inf", "--seconds"}, BadCase{"--frames 10 --seconds 2", "--frames and --seconds"},
        BadCase{"--width 63", "--width"}, BadCase{"--height 8193", "--height"},
        BadCase{"--width=abc", "--width"}, BadCase{"--screenshot 1.png", "--screenshot"},
        BadCase{"--screenshot -1:a.png", "--screenshot"}, BadCase{"--screenshot x:a.png", "--screenshot"},
        BadCase{"--screenshot 2:", "--screenshot"},
        BadCase{"--date 2026-02-29", "--date must be a calendar date"}, BadCase{"--date 14.3.2026", "--date"},
        BadCase{"prefs list --date 2026-01-01", "--date"}, BadCase{"--levels 3", "--levels needs --autoplay"},
        BadCase{"--autoplay --levels 0", "--levels"}, BadCase{"--autoplay --levels 1-2", "--levels"},
        BadCase{"--headless=yes", "--headless takes no value"}, BadCase{"--help=x", "--help takes no value"},
        BadCase{"--data-dir=", "--data-dir"}, BadCase{"--trace=", "--trace"},
        BadCase{"fly", "unknown command 'fly'"}, BadCase{"--headless run", "unknown command 'run'"},
        BadCase{"prefs", "'prefs' needs"}, BadCase{"prefs fetch", "'fetch'"},
        BadCase{"prefs get", "'prefs get' needs KEY"},
        BadCase{"prefs set k", "'prefs set' needs KEY and VALUE"}, BadCase{"prefs list extra", "'extra'"},
        BadCase{"prefs get a b", "'b'"}, BadCase{"prefs list --obscured", "--obscured"},
        BadCase{"--obscured", "--obscured"}, BadCase{"prefs set k abc --obscured", "--obscured"},
        BadCase{"prefs list --frames 3", "--frames"}, BadCase{"prefs list --levels 1-2", "--levels"},
        BadCase{"prefs reset --headless", "--headless"}, BadCase{"layout", "'layout' needs --level"},
        BadCase{"layout --json", "'layout' needs --level"}, BadCase{"layout --level -1", "--level"},
        BadCase{"layout --level x", "--level"}, BadCase{"layout --levels 5-3", "--levels"},
        BadCase{"layout --levels 3", "--levels"}, BadCase{"layout --levels a-b", "--levels"},
        BadCase{"layout --levels -1-3", "--levels"},
        BadCase{"layout --level 1 --levels 1-2", "--level and --levels"},
        BadCase{"layout --level 1 extra", "'extra'"},
        BadCase{"layout --level 3 --plot c.png", "needs --levels"},
        BadCase{"layout --levels 1-3 --plot curve.txt", ".png or .svg"},
        BadCase{"layout --levels 1-3 --plot .svg", ".png or .svg"},
        BadCase{"--plot c.png", "only for 'layout'"}, BadCase{"--level 3", "--level is only for 'layout'"},
        BadCase{"--json", "--json"}, BadCase{"layout --level 2 --screenshot 1:a.png", "--screenshot"},
        BadCase{"--services ftp://h", "--services"},
        BadCase{"--ad-viewer later", "--ad-viewer must be watch"},
        BadCase{"--ads a.json", "--ads is only for 'serve'"}, BadCase{"--services http://", "--services"},
        BadCase{"--services 127.0.0.1:8088", "--services"},
        BadCase{"--offline --services http://h", "--services and --offline"},
        BadCase{"serve --offline", "--offline"}, BadCase{"--port 1", "--port is only for 'serve'"},
        BadCase{"serve --port 65536", "--port"}, BadCase{"serve --port -1", "--port"},
        BadCase{"serve --fault boom", "--fault"}, BadCase{"serve --fault slow:", "--fault"},
        BadCase{"serve --fault slow:-1", "--fault"}, BadCase{"serve --fault slow:1e9", "--fault"},
        BadCase{"serve --dump-stats --fault 500", "cannot be used with --dump-stats"},
        BadCase{"serve now", "'now'"}, BadCase{"serve --levels 2", "--levels"},
        BadCase{"prefs list --settings s.json", "--settings is only for 'serve'"},
        BadCase{"gallery", "'gallery' needs --out"}, BadCase{"gallery --out", "--out"},
        BadCase{"gallery --out d more", "'more'"}, BadCase{"--out d", "--out is only for 'gallery'"},
        BadCase{"gallery --out d --headless", "--headless"},
        BadCase{"gallery --out d --levels 3", "--levels"}));

TEST(CommandLine, HelpAndVersionAnswerEvenWhenTheRestIsWrong) {
    struct Case {
        std::string line;
        bool help;
        bool version;
    };
    // The help and version flags come last in the faulty lines, so a parser that returned at its
    // first error would fail here.
    for (const Case& c : std::vector<Case>{{"--help", true, false},
                                           {"-h", true, false},
                                           {"--frames x --bogus --help", true, false},
                                           {"prefs set --help", true, false},
                                           {"--version", false, true},
                                           {"--bogus --version", false, true}}) {
        const ParseResult r = Parse(c.line);
        EXPECT_TRUE(r.ok) << c.line;
        EXPECT_EQ(r.exitCode, 0) << c.line;
        EXPECT_EQ(r.options.help, c.help) << c.line;
        EXPECT_EQ(r.options.version, c.version) << c.line;
        // "prefs set --help" lacks both KEY and VALUE, so no command may be reported along with
        // the help request.
        EXPECT_FALSE(r.prefs.has_value()) << c.line;
    }
}

// Everything after "--" is plain text, so here the word must reach the prefs value and leave the
// help flag unset.
TEST(CommandLine, HelpAfterEndOfOptionsIsAValue) {
    const ParseResult r = Parse("prefs set note -- --help");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.options.help);
    // Reading through an empty optional is undefined behaviour, so the test has to stop here if no
    // command was filled in.
    ASSERT_TRUE(r.prefs.has_value());
    EXPECT_EQ(r.prefs->value, "--help");
}

TEST(CommandLine, UsageDocumentsEveryOptionAndCommand) {
    const std::string usage = UsageText();
    // The words are listed by hand, so a new option is checked only once it is added here.
    // "--level " ends in a space because the search is for substrings, and "--levels" would
    // otherwise satisfy it.
    for (const char* word :
         {"--headless",   "--data-dir", "--config", "--seed",        "--dt",       "--frames",
          "--seconds",    "--script",   "--trace",  "--autoplay",    "--levels",   "--screenshot",
          "--width",      "--height",   "--help",   "--version",     "--obscured", "--level ",
          "--json",       "prefs list", "get KEY",  "set KEY VALUE", "reset",      "layout",
          "--services",   "--offline",  "serve",    "--port",        "--settings", "--fault",
          "--dump-stats", "--date",     "gallery",  "--out"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    // Like the parse errors, the hint has to fit on one line.
    EXPECT_EQ(UsageHint().find('\n'), std::string::npos);
}

}  // namespace
}  // namespace app
