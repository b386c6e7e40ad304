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
    // What a test loads is reached through static calls and would still be there for the next
    // test. Clearing it here also covers a test that an ASSERT ended early.
    ~TuningTest() override { Tuning::Clear(); }
    test::ErrorCapture capture;
    // A reference rather than a copy, so it shows lines captured later and follows a clear of
    // `capture.lines`. It is bound to a member of `capture` and has to stay declared after it.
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
    // The path breaks off in the middle: "camera" exists but has no "gameOver". The default 9
    // comes back.
    EXPECT_FLOAT_EQ(Tuning::GetFloat("camera.gameOver.speed", 9), 9.0f);
    EXPECT_EQ(Tuning::GetInts("shop.prices", {7}), (std::vector<int>{0, 500, 1500}));
    EXPECT_EQ(Tuning::GetFloats("shop.curve", {}), (std::vector<float>{0, 0.05f, 1, 0.4f}));
    EXPECT_EQ(Tuning::GetInts("shop.missing", {7, 8}), (std::vector<int>{7, 8}));
    // Two of the lookups above named missing keys, so this also pins that a missing key is not an
    // error. Only a value that is present and unusable gets reported.
    EXPECT_TRUE(errors.empty());
}

TEST_F(TuningTest, WrongKindsKeepTheDefaultAndAreReportedOnce) {
    std::string error;
    // The text is valid JSON, so loading succeeds. Kinds are judged only when a getter asks for a
    // key, because only then is the wanted kind known.
    ASSERT_TRUE(
        Tuning::LoadText(R"({"a": "fast", "b": [1, 2], "c": 2.5, "d": [1, "x", 3], "e": [1, 2.5], "f": []})",
                         "t.json", error));
    struct Case {
        const char* key;
        const char* kind;
    };
    EXPECT_FLOAT_EQ(Tuning::GetFloat("a", 7), 7.0f);
    // Repeated on purpose: the second lookup must give the default again without adding a second
    // line.
    EXPECT_FLOAT_EQ(Tuning::GetFloat("a", 7), 7.0f);
    EXPECT_EQ(Tuning::GetVector3("b", {1, 1, 1}), (Vector3{1, 1, 1}));
    EXPECT_EQ(Tuning::GetInt("c", 4), 4);
    // The array has three elements, so here the string alone causes the refusal. One bad element
    // gives up the whole vector, not just its own component.
    EXPECT_EQ(Tuning::GetVector3("d", {}), (Vector3{}));
    EXPECT_EQ(Tuning::GetInts("e", {3}), (std::vector<int>{3}));
    // An empty array is refused as a list of numbers, so the default {2} stays instead of an empty
    // vector.
    EXPECT_EQ(Tuning::GetFloats("f", {2}), (std::vector<float>{2}));
    // Seven lookups over six keys leave six lines, since the repeated "a" adds none.
    ASSERT_EQ(errors.size(), 6u);
    for (const Case c :
         {Case{"'a'", "a number"}, Case{"'b'", "three numbers"}, Case{"'c'", "a whole number"},
          Case{"'d'", "three numbers"}, Case{"'e'", "whole numbers"}, Case{"'f'", "list of numbers"}}) {
        bool found = false;
        // Key, wanted kind and file name must stand in the same line. The quotes in the key keep a
        // bare letter from matching inside some other word.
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
    // The three texts are cut off in the middle, valid JSON with an array at the top, and empty.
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

// Damage a hand-edited or corrupted file can hold: never an abort or a stack overflow, always the built-in
// value and one line. A file that cannot be read as a whole is refused with the reason (the game logs it
// once); a value out of its type's range is reported when it is looked up.
TEST_F(TuningTest, DamagedValuesAndFilesGiveTheBuiltInValueAndOneLine) {
    enum class Read { Float, Int, Vector };
    struct Case {
        const char* name;
        std::string text;
        Read read;
        // A double holds each int and each float exactly, so one field and an exact comparison
        // serve all three getters.
        double expected;       // the value read, or the default (-1) when it is refused
        // Null means that the load must succeed.
        const char* refusal;   // part of the load error when the whole file is refused
        const char* reported;  // part of the one line logged by the lookup
    };
    // Opens depth + 1 objects, so the closing loop runs one step further than the opening one. For
    // example, nested(1) gives {"a": {"b": 1}}.
    auto nested = [](int depth) {
        std::string text = "{\"a\": ";
        for (int i = 0; i < depth; ++i)
            text += "{\"b\": ";
        text += "1";
        for (int i = 0; i <= depth; ++i)
            text += "}";
        return text;
    };
    // The size of a number decides where it fails. 1e400 does not fit a double and refuses the
    // whole file, while 1e39 fits a double but not a float and is reported by the lookup.
    // -2147483648.0 counts as whole despite its decimal point. The largest float is expected as
    // 3.4e38f because the getter's result has already been rounded to float.
    const std::vector<Case> cases = {
        {"number overflow", R"({"a": 1e400})", Read::Float, -1, "a number out of range", nullptr},
        {"negative overflow", R"({"a": [0, -1e400, 0]})", Read::Vector, -1, "a number out of range", nullptr},
        {"nesting far too deep", nested(100000), Read::Int, -1, "nested deeper than", nullptr},
        {"float beyond float", R"({"a": 1e39})", Read::Float, -1, nullptr, "at most 3.4e38"},
        {"vector beyond float", R"({"a": [0, 1e39, 0]})", Read::Vector, -1, nullptr, "at most 3.4e38"},
        {"int beyond int", R"({"a": 3000000000})", Read::Int, -1, nullptr, "from -2147483648 to 2147483647"},
        {"int far beyond int", R"({"a": -1e300})", Read::Int, -1, nullptr, "from -2147483648"},
        {"int beyond 64 bits", R"({"a": 18446744073709551616})", Read::Int, -1, nullptr, "from -2147483648"},
        {"int with a fraction", R"({"a": 2.5})", Read::Int, -1, nullptr, "a whole number"},
        {"largest int", R"({"a": 2147483647})", Read::Int, 2147483647, nullptr, nullptr},
        {"smallest int", R"({"a": -2147483648.0})", Read::Int, -2147483648.0, nullptr, nullptr},
        {"largest float", R"({"a": 3.4e38})", Read::Float, 3.4e38f, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the key "a", so lines left from the case before would spoil the count.
        // The expected counts also need each load to start the once-only reporting afresh.
        capture.lines.clear();
        std::string error;
        EXPECT_EQ(Tuning::LoadText(c.text, "t.json", error), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_NE(error.find("t.json"), std::string::npos) << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        }
        // Both lookups must give the same value, yet together they may log one line at most.
        for (int lookup = 0; lookup < 2; ++lookup) {
            double got = 0;
            switch (c.read) {
                case Read::Float:
                    got = Tuning::GetFloat("a", -1);
                    break;
                case Read::Int:
                    got = Tuning::GetInt("a", -1);
                    break;
                case Read::Vector:
                    // Both vector cases put the bad number in y. A -1 there shows that the default
                    // vector came back, as the file's other components are 0.
                    got = Tuning::GetVector3("a", {-1, -1, -1}).y;
                    break;
            }
            EXPECT_EQ(got, c.expected);
        }
        // A refused file gives its reason through `error` and logs nothing here, so its count is
        // 0.
        ASSERT_EQ(errors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(errors[0].find("'a'"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.reported), std::string::npos) << errors[0];
        }
    }
}

TEST_F(TuningTest, TheShippedFileParsesAndHoldsEveryCameraState) {
    std::string error;
    ASSERT_TRUE(Tuning::Load(std::string(BRIVO_SOURCE_DIR) + "/assets/tuning.json", error)) << error;
    for (const char* state : {"mainMenu", "gamePlay", "gameOver", "gameWin", "transitToNextChunk"}) {
        const std::string key = std::string("camera.") + state;
        // The default -1 fails the check, so a missing speed is caught just like one that is zero
        // or negative. The zero vector does the same for the offset below.
        EXPECT_GT(Tuning::GetFloat(key + ".speed", -1), 0) << state;
        EXPECT_NE(Tuning::GetVector3(key + ".offset", {}), (Vector3{})) << state;
    }
    // The defaults are chosen so that the check fails when both keys are missing: -1 is not less
    // than -2.
    EXPECT_LT(Tuning::GetFloat("fog.start", -1), Tuning::GetFloat("fog.end", -2));
    EXPECT_EQ(Tuning::GetFloats("parking.groundScales", {}).size(), 9u) << "one scale per lot size";
    EXPECT_NE(Tuning::GetVector3("barrier.warningSeconds", {}), (Vector3{}));
    EXPECT_NE(Tuning::GetVector3("winCoins.place3", {}), (Vector3{}));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace engine
