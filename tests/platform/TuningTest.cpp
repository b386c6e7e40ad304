// Designer values: what a file gives, what holds when it is missing, damaged or of the wrong kind, and that
// the reasons are said once and clearly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Tuning.h"

namespace engine {
namespace {

class TuningTest : public testing::Test {
  protected:
    ~TuningTest() override { Tuning::Clear(); }
    test::ErrorCapture capture;
    const std::vector<std::string>& errors = capture.lines;
};

TEST_F(TuningTest, ValuesComeFromTheFileAndDefaultsFillTheGaps) {
    std::string error;
    ASSERT_TRUE(Tuning::LoadText(R"({
        // comments are allowed
        "camera": {"gamePlay": {"offset": [0, 40.5, -30], "speed": 2.5}},
        "pool": {"size": 48},
        "shop": {"prices": [0, 500, 1500], "curve": [0, 0.05, 1, 0.4]}
    })",
                                 "t.json", error))
        << error;
    EXPECT_EQ(Tuning::GetVector3("camera.gamePlay.offset", {}), (Vector3{0, 40.5f, -30}));
    EXPECT_FLOAT_EQ(Tuning::GetFloat("camera.gamePlay.speed", 9), 2.5f);
    EXPECT_EQ(Tuning::GetInt("pool.size", 1), 48);
    EXPECT_FLOAT_EQ(Tuning::GetFloat("camera.gameOver.speed", 9), 9.0f);
    EXPECT_EQ(Tuning::GetInts("shop.prices", {7}), (std::vector<int>{0, 500, 1500}));
    EXPECT_EQ(Tuning::GetFloats("shop.curve", {}), (std::vector<float>{0, 0.05f, 1, 0.4f}));
    EXPECT_EQ(Tuning::GetInts("shop.missing", {7, 8}), (std::vector<int>{7, 8}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(TuningTest, WrongKindsKeepTheDefaultAndAreReportedOnce) {
    std::string error;
    ASSERT_TRUE(
        Tuning::LoadText(R"({"a": "fast", "b": [1, 2], "c": 2.5, "d": [1, "x", 3], "e": [1, 2.5], "f": []})",
                         "t.json", error));
    struct Case {
        const char* key;
        const char* kind;
    };
    EXPECT_FLOAT_EQ(Tuning::GetFloat("a", 7), 7.0f);
    EXPECT_FLOAT_EQ(Tuning::GetFloat("a", 7), 7.0f);
    EXPECT_EQ(Tuning::GetVector3("b", {1, 1, 1}), (Vector3{1, 1, 1}));
    EXPECT_EQ(Tuning::GetInt("c", 4), 4);
    EXPECT_EQ(Tuning::GetVector3("d", {}), (Vector3{}));
    EXPECT_EQ(Tuning::GetInts("e", {3}), (std::vector<int>{3}));
    EXPECT_EQ(Tuning::GetFloats("f", {2}), (std::vector<float>{2}));
    ASSERT_EQ(errors.size(), 6u);
    for (const Case c :
         {Case{"'a'", "a number"}, Case{"'b'", "three numbers"}, Case{"'c'", "a whole number"},
          Case{"'d'", "three numbers"}, Case{"'e'", "whole numbers"}, Case{"'f'", "list of numbers"}}) {
        bool found = false;
        for (const std::string& e : errors)
            found |= e.find(c.key) != std::string::npos && e.find(c.kind) != std::string::npos &&
                     e.find("t.json") != std::string::npos;
        EXPECT_TRUE(found) << c.key;
    }
}

TEST_F(TuningTest, UnusableFilesAreRefusedWithTheReasonAndLeaveTheDefaults) {
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case c : {Case{"{\"camera\": ", "not valid JSON"}, Case{"[1, 2]", "one JSON object"},
                         Case{"", "not valid JSON"}}) {
        std::string error;
        EXPECT_FALSE(Tuning::LoadText(c.text, "broken.json", error));
        EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FLOAT_EQ(Tuning::GetFloat("camera.gamePlay.speed", 3), 3.0f);
    }
    std::string error;
    EXPECT_FALSE(Tuning::Load("/nonexistent/tuning.json", error));
    EXPECT_NE(error.find("/nonexistent/tuning.json"), std::string::npos);
}

TEST_F(TuningTest, TheShippedFileParsesAndHoldsEveryCameraState) {
    std::string error;
    ASSERT_TRUE(Tuning::Load(std::string(BRIVO_SOURCE_DIR) + "/assets/tuning.json", error)) << error;
    for (const char* state : {"mainMenu", "gamePlay", "gameOver", "gameWin", "transitToNextChunk"}) {
        const std::string key = std::string("camera.") + state;
        EXPECT_GT(Tuning::GetFloat(key + ".speed", -1), 0) << state;
        EXPECT_NE(Tuning::GetVector3(key + ".offset", {}), (Vector3{})) << state;
    }
    EXPECT_LT(Tuning::GetFloat("fog.start", -1), Tuning::GetFloat("fog.end", -2));
    EXPECT_EQ(Tuning::GetFloats("parking.groundScales", {}).size(), 9u) << "one scale per lot size";
    EXPECT_NE(Tuning::GetVector3("barrier.warningSeconds", {}), (Vector3{}));
    EXPECT_NE(Tuning::GetVector3("winCoins.place3", {}), (Vector3{}));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace engine
