/*
 * Checks how the query part of the page's address becomes run options. ParsePageOptions returns
 * the options it understood together with a list of problems, so a bad parameter costs only
 * itself. The tables pair a query with the expected values and the number of problems.
 */
#include "app/web/PageOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace app {
namespace {

TEST(PageOptionsTest, ReadsTheAddressLikeTheCommandLine) {
    struct Case {
        const char* query;
        bool autoplay;
        std::optional<int> levels;
        int fast;
        std::optional<std::uint32_t> seed;
        std::size_t problems;
    };
    // The bounds are tried from both sides: fast takes 1 to 60 and stays 0 when absent or refused,
    // and seed takes up to 4294967295, the largest 32-bit value, so one more is a problem and does
    // not wrap to 0. Names are percent-decoded too, as %65 is the letter e. Levels without
    // autoplay counts as a problem, and an empty piece between two ampersands does not.
    const Case cases[] = {
        {"", false, std::nullopt, 0, std::nullopt, 0},
        {"?", false, std::nullopt, 0, std::nullopt, 0},
        {"?autoplay&levels=2&fast=20&seed=7", true, 2, 20, 7u, 0},
        {"autoplay=1&&levels=3", true, 3, 0, std::nullopt, 0},
        {"?se%65d=4294967295", false, std::nullopt, 0, 4294967295u, 0},
        {"?fast=1", false, std::nullopt, 1, std::nullopt, 0},
        {"?fast=60", false, std::nullopt, 60, std::nullopt, 0},
        // Each bad parameter is named and left out; the rest still holds.
        {"?fast=0&autoplay", true, std::nullopt, 0, std::nullopt, 1},
        {"?fast=61", false, std::nullopt, 0, std::nullopt, 1},
        {"?fast=2x", false, std::nullopt, 0, std::nullopt, 1},
        {"?autoplay&levels=0", true, std::nullopt, 0, std::nullopt, 1},
        {"?autoplay&levels=", true, std::nullopt, 0, std::nullopt, 1},
        {"?seed=-1", false, std::nullopt, 0, std::nullopt, 1},
        {"?seed=4294967296", false, std::nullopt, 0, std::nullopt, 1},
        {"?autoplay=yes", false, std::nullopt, 0, std::nullopt, 1},
        {"?levels=2", false, std::nullopt, 0, std::nullopt, 1},
        {"?volume=3&fast=4", false, std::nullopt, 4, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const PageOptions page = ParsePageOptions(c.query);
        EXPECT_EQ(page.options.autoplay, c.autoplay);
        EXPECT_EQ(page.options.levels, c.levels);
        EXPECT_EQ(page.fast, c.fast);
        EXPECT_EQ(page.options.seed, c.seed);
        EXPECT_EQ(page.problems.size(), c.problems);
    }
}

TEST(PageOptionsTest, ServicesTakeAWebAddressOrNone) {
    struct Case {
        const char* query;
        std::string services;
        bool offline;
        std::size_t problems;
    };
    // The address is checked after decoding, so %20 is refused as a space inside it. Trailing
    // slashes are all removed, leaving a base that paths can be appended to. When services and
    // offline are both given, offline wins, the address stays empty and one problem is reported.
    const Case cases[] = {
        {"?services=http%3A%2F%2F127.0.0.1%3A8088%2F", "http://127.0.0.1:8088", false, 0},
        {"?services=https://settings.example/base//", "https://settings.example/base", false, 0},
        {"?offline", "", true, 0},
        {"?services=javascript:alert(1)", "", false, 1},
        {"?services=http://a%20b", "", false, 1},
        {"?services=", "", false, 1},
        {"?offline=no", "", false, 1},
        {"?services=http://127.0.0.1:9&offline", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const PageOptions page = ParsePageOptions(c.query);
        EXPECT_EQ(page.options.services, c.services);
        EXPECT_EQ(page.options.offline, c.offline);
        EXPECT_EQ(page.problems.size(), c.problems);
    }
}

TEST(PageOptionsTest, NamesTheParameterThatWasNotUnderstood) {
    const PageOptions page = ParsePageOptions("?fast=99&colour%20scheme=dark");
    // Problems come in the order of the parameters, and the count has to hold before the two
    // entries are indexed.
    ASSERT_EQ(page.problems.size(), 2u);
    EXPECT_NE(page.problems[0].find("'fast=99'"), std::string::npos) << page.problems[0];
    EXPECT_NE(page.problems[1].find("unknown parameter"), std::string::npos) << page.problems[1];
}

}  // namespace
}  // namespace app
