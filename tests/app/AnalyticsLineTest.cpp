/*
 * Holds the analytics line writer to the exact text that the nlohmann JSON library produces. The
 * test sends a table of awkward times, names and parameters through WriteAnalyticsLine and
 * compares each whole line with the one LibraryLine builds from the same input.
 */
#include "app/AnalyticsLine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace app {
namespace {

// What the JSON library writes for the same line.
std::string LibraryLine(double t, const std::string& game, const std::string& event,
                        const Brivo::AnalyticsParameters& parameters) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& entry : parameters.entries) {
        const std::string& key = entry.first;
        // Each value is stored with its own type. Assigning by key overwrites, so a repeated key
        // keeps its last value, and the library's default object sorts its keys.
        std::visit([&params, &key](const auto& v) { params[key] = v; }, entry.second);
    }
    const nlohmann::json line = {{"t", t}, {"game", game}, {"event", event}, {"params", params}};
    return line.dump() + "\n";
}

TEST(AnalyticsLineTest, WritesWhatTheJsonLibraryWrites) {
    struct Case {
        const char* name;
        double t;
        std::string game, event;
        Brivo::AnalyticsParameters parameters;
    };
    Brivo::AnalyticsParameters levelEnd;
    levelEnd.Add("result", "win");
    levelEnd.Add("level_number", 12);
    // Must come out as action -3 and then level_number 2: sorted by key, with the first
    // level_number gone.
    Brivo::AnalyticsParameters twice;
    twice.Add("level_number", 1);
    twice.Add("action", -3);
    twice.Add("level_number", 2);
    Brivo::AnalyticsParameters awkward;
    awkward.Add("quote\"and\\slash", std::string("tab\tline\nbell\x07 end\x1f"));
    awkward.Add("", "");
    Brivo::AnalyticsParameters many;
    for (int i = 0; i < 20; ++i)
        many.Add("k" + std::to_string(i), i);
    const std::vector<Case> cases = {
        {"no parameters", 0.0, "Brivo!", "level_start", {}},
        {"parameters in key order", 0.11666667275130749, "Brivo!", "level_end", levelEnd},
        {"a key given twice keeps its last value", 21.0, "Brivo!", "ad_watch", twice},
        {"escapes", 1e-7, "Bri\"vo", "e\\v", awkward},
        {"large and small times", 123456789012.25, "g", "e", {}},
        {"more parameters than the fast path takes", 1e300, "g", "e", many},
    };
    std::string out;
    out.reserve(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same buffer serves every case without being cleared here, so the writer has to
        // replace its contents; text left from the case before would fail the comparison.
        WriteAnalyticsLine(out, c.t, c.game, c.event, c.parameters);
        EXPECT_EQ(out, LibraryLine(c.t, c.game, c.event, c.parameters));
    }
}

}  // namespace
}  // namespace app
