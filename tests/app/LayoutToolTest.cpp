// `brivo layout`: what it prints is what the build used, derived values say what they derive from, and the
// plot draws the rows it was given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LayoutPlot.h"
#include "app/LayoutTool.h"

namespace app {
namespace {

using nlohmann::json;

// A single level prints one JSON object, so the whole output can be parsed at once; malformed
// output makes parse throw, which fails the calling test. EXPECT is used because the ASSERT macros
// cannot appear in a function that returns a value.
json Describe(int level) {
    std::ostringstream out, err;
    LayoutCommand command;
    command.level = level;
    command.json = true;
    EXPECT_EQ(RunLayoutTool(command, out, err), 0);
    return json::parse(out.str());
}

std::string Text(int level) {
    std::ostringstream out, err;
    LayoutCommand command;
    command.level = level;
    EXPECT_EQ(RunLayoutTool(command, out, err), 0);
    return out.str();
}

// Levels with four and five trains on a platform, five of them on two rails (level 38, chunk 1), cut
// parking, and level 0 without trains on its first platform.
TEST(LayoutToolTest, ThePrintedRangesAndAmountsAreTheOnesTheBuildUsed) {
    // These count how often each special case turned up. Were the levels to change so that none
    // did, the checks on those cases would pass without testing anything, so the counts must end
    // above zero.
    int shrunk = 0, cut = 0, crowded = 0;
    for (const int level : {0, 38, 90}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const json report = Describe(level);
        for (const json& p : report["platforms"]) {
            const float from = p["trainFillFrom"], to = p["trainFillTo"];
            const float ruleMin = p["minTrainFillAmount"], ruleMax = p["maxTrainFillAmount"];
            // From four trains on, the range in use is narrower than the rule's. A rule of 0.3 to
            // 0.9, for instance, would give 0.099 to 0.594.
            if (p["trainsCount"].get<int>() >= 4) {
                EXPECT_NEAR(from, ruleMin * 0.33f, 1e-6f);
                EXPECT_NEAR(to, ruleMax * 0.66f, 1e-6f);
                ++shrunk;
            } else {
                // Without scaling the values must be passed on untouched, so the comparison is
                // exact.
                EXPECT_EQ(from, ruleMin);
                EXPECT_EQ(to, ruleMax);
            }
            int onRails = 0;
            for (const json& h : p["holders"]) {
                // A holder has two train slots, A and B, and a piece count of 0 marks an empty
                // one, whose fill is not checked.
                for (const char* train : {"A", "B"}) {
                    if (h[std::string("pieces") + train].get<int>() == 0)
                        continue;
                    ++onRails;
                    const float fill = h[std::string("fill") + train];
                    EXPECT_GE(fill, from - 1e-6f);
                    EXPECT_LE(fill, to + 1e-6f);
                }
            }
            EXPECT_EQ(p["trainsOnRails"], onRails);
            EXPECT_LE(onRails, 2 * p["railsCount"].get<int>());
            // Trains drawn beyond the free slots are not placed. Two rails give four slots, so
            // five drawn trains leave one out and the platform counts as crowded.
            crowded += onRails < p["trainsCount"].get<int>() ? 1 : 0;
            const float drawn = p["parkingFillDrawn"], factor = p["parkingFillCut"],
                        used = p["parkingFillAmount"];
            // The report gives the drawn fill, the factor and the product, so the three must
            // agree; a factor below 1 means that parking was cut.
            EXPECT_NEAR(used, drawn * factor, 1e-6f);
            cut += factor < 1 ? 1 : 0;
        }
    }
    EXPECT_GT(shrunk, 0);
    EXPECT_GT(cut, 0);
    EXPECT_GT(crowded, 0);

    // The text says the same, with the derived values labelled.
    const std::string text = Text(38);
    EXPECT_NE(text.find("rules of the level: train fill"), std::string::npos) << text;
    EXPECT_NE(text.find("trains 5 drawn, 4 placed (4 slots on 2 rails)"), std::string::npos) << text;
    EXPECT_NE(text.find("(the rule's range x 0.33 .. x 0.66, for 4 or more trains)"), std::string::npos)
        << text;
    // A regular expression is used since the amounts vary; only the wording and the order of drawn
    // value, factor and result are fixed.
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(
            R"(parking fill [0-9.]+ drawn, x [0-9.]+ for long or many trains = [0-9.]+, x 8 rounded: _)")))
        << text;
}

// End points are in SVG coordinates, where a larger y is lower on the screen.
struct Segment {
    std::string colour;
    float x0, y0, x1, y1;
};

// The pattern expects this attribute order and a stroke width of 2, so lines of another width are
// left out. The raw string needs its "re" delimiter because the pattern itself contains a
// parenthesis followed by a quote.
std::vector<Segment> Lines(const std::string& svg, const std::string& colour) {
    std::vector<Segment> found;
    const std::regex line(
        R"re(<line x1="([-0-9.e]+)" y1="([-0-9.e]+)" x2="([-0-9.e]+)" y2="([-0-9.e]+)" stroke="(#[0-9a-f]{6})" stroke-width="2")re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it) {
        // Group 5 is the stroke colour, which tells one series from another.
        if ((*it)[5] == colour)
            found.push_back(
                {colour, std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4])});
    }
    return found;
}

TEST(LayoutToolTest, ThePlotDrawsEachSeriesOverTheLevels) {
    // Trains rise then stay, the fastest train stays, places fall.
    const std::vector<DifficultyRow> rows{{10, 2, 50, 30}, {11, 6, 50, 20}, {12, 6, 50, 10}};
    const std::string svg = DifficultyPlotSvg(rows);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    ASSERT_EQ(svg.rfind("<svg", 0), 0u);
    for (const char* title : {"trains on rails", "fastest train", "parking places", "levels 10 to 12"})
        EXPECT_NE(svg.find(title), std::string::npos) << title;
    const std::vector<Segment> trains = Lines(svg, "#e05a4f"), speed = Lines(svg, "#2e5aac"),
                               places = Lines(svg, "#2e8b6e");
    // Three rows make two joined segments for each series.
    ASSERT_EQ(trains.size(), 2u);
    ASSERT_EQ(speed.size(), 2u);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_LT(trains[0].y1, trains[0].y0) << "rising (screen y runs down)";
    EXPECT_FLOAT_EQ(trains[1].y1, trains[1].y0);
    // The start of the first segment and the end of the second share a height because the value is
    // 50 in all the rows.
    EXPECT_FLOAT_EQ(speed[0].y0, speed[1].y1);
    EXPECT_GT(places[0].y1, places[0].y0);
    EXPECT_FLOAT_EQ(trains[0].x1, trains[1].x0) << "one level axis";
    // Series drawn in different colours must start at the same x for the first level.
    EXPECT_FLOAT_EQ(trains[0].x0, places[0].x0);
}

TEST(LayoutToolTest, PlotFilesAreWrittenOrTheRunSaysWhyNot) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brivo-layout-plot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::string file;
        int status;
    };
    // The "missing" directory is never created, so opening the last file fails and the run must
    // return 1.
    for (const Case& c : {Case{(dir / "curve.png").string(), 0}, Case{(dir / "curve.svg").string(), 0},
                          Case{(dir / "missing" / "curve.png").string(), 1}}) {
        SCOPED_TRACE(c.file);
        std::ostringstream out, err;
        LayoutCommand command;
        command.range = std::pair{3, 5};
        command.json = true;
        command.plot = c.file;
        EXPECT_EQ(RunLayoutTool(command, out, err), c.status);
        // One JSON line a level, whether the plot could be written or not.
        std::istringstream lines(out.str());
        // Counts up from the first level of the range; lines for 3, 4 and 5 leave it at 6, so a
        // lost or extra line shows up.
        int level = 3;
        for (std::string line; std::getline(lines, line); ++level)
            EXPECT_EQ(json::parse(line)["level"], level);
        EXPECT_EQ(level, 6);
        if (c.status != 0) {
            EXPECT_NE(err.str().find("cannot write the plot to " + c.file), std::string::npos) << err.str();
            continue;
        }
        std::ifstream in(c.file, std::ios::binary);
        // A PNG begins with an 8-byte signature, then the 4-byte length and 4-byte type of its
        // first chunk. Width follows at byte 16 and height at byte 20, so 24 bytes are enough.
        std::string head(24, '\0');
        in.read(head.data(), 24);
        if (c.file.ends_with(".png")) {
            EXPECT_EQ(head.substr(1, 3), "PNG");
            const auto at = [&](int i) {
                // char may be signed, and a byte above 127 would then turn negative and spoil the
                // sum; the low byte of 960 is 192.
                return static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
            };
            // PNG stores integers with the high byte first: 3 * 256 + 192 = 960, and below 2 * 256
            // + 208 = 720.
            EXPECT_EQ((at(16) << 24) | (at(17) << 16) | (at(18) << 8) | at(19), 960) << "width";
            EXPECT_EQ((at(20) << 24) | (at(21) << 16) | (at(22) << 8) | at(23), 720) << "height";
        } else {
            EXPECT_EQ(head.rfind("<svg", 0), 0u);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
