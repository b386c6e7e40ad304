// `brivo layout` at the top of the level range: a range that ends at the last int ends too.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "RunBrivo.h"

namespace scenario {
namespace {

TEST(LayoutTool, ARangeEndingAtTheLastLevelPrintsEachLevelOnceAndEnds) {
    ScratchDir dir("layout");
    const RunResult r = RunBrivo({"layout", "--levels", "2147483646-2147483647"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, first, second, extra;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_NE(first.find("2147483646"), std::string::npos) << r.out;
    EXPECT_NE(second.find("2147483647"), std::string::npos) << r.out;
    EXPECT_FALSE(std::getline(lines, extra)) << r.out;
    const RunResult one = RunBrivo({"layout", "--level", "2147483647"}, dir.path());
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("level 2147483647 (shown as 2147483648)"), std::string::npos) << one.out;
}

}  // namespace
}  // namespace scenario
