// The safe JSON reader: documents as the game's files and responses have them, texts it must refuse without
// throwing or running out of stack, and typed reads that never overflow.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/JsonValue.h"

namespace engine {
namespace {

// Wraps inner in depth pairs of open and close: Nested(3, "[", "]") gives "[[[1]]]", and Nested(2,
// "{\"a\":", "}") gives {"a":{"a":1}}.
std::string Nested(int depth, const char* open, const char* close, const char* inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(JsonValueTest, ReadsASettingsResponseByMemberName) {
    JsonValue root;
    std::string error;
    ASSERT_TRUE(JsonValue::Parse(R"([
        {"id": 1, "key_name": "interstitialEvery", "string_value": "", "int_value": 3},
        {"id": 2, "key_name": "privacyUrl", "string_value": "https://example.org/p", "int_value": null,
         "int_value": 7}
    ])",
                                 root, error))
        << error;
    ASSERT_TRUE(root.IsArray());
    ASSERT_EQ(root.items().size(), 2u);
    const JsonValue& first = root.items()[0];
    // The keys come in the order of the document, not sorted.
    EXPECT_EQ(first.keys(), (std::vector<std::string>{"id", "key_name", "string_value", "int_value"}));
    EXPECT_EQ(first.Find("key_name")->text(), "interstitialEvery");
    EXPECT_EQ(first.Find("int_value")->ToInt(), 3);
    EXPECT_EQ(first.Find("missing"), nullptr);
    EXPECT_EQ(root.Find("id"), nullptr) << "an array has no members";
    const JsonValue& second = root.items()[1];
    EXPECT_EQ(second.Find("string_value")->text(), "https://example.org/p");
    EXPECT_EQ(second.Find("int_value")->ToInt(), 7) << "a repeated name reads as its last value";
}

TEST(JsonValueTest, TypedReadsAnswerOnlyForValuesTheirTypeHolds) {
    struct Case {
        const char* text;
        // An empty optional means that the read must give no value, rather than a clamped or
        // converted one.
        std::optional<int> asInt;
        std::optional<float> asFloat;
        std::optional<bool> asBool;
    };
    // A whole number written with a fraction, such as -7.0, still reads as an int. 2147483648 is
    // one above INT_MAX, so only the float read answers, and 18446744073709551615 is beyond signed
    // 64-bit range as well. Large integers compare as the nearest float. 3e38 is just under the
    // largest float, about 3.4e38, while 1e39 is above it and gives nothing. The quoted 12 shows
    // that strings are not converted.
    const std::vector<Case> cases = {
        {"42", 42, 42.0f, std::nullopt},
        {"-7.0", -7, -7.0f, std::nullopt},
        {"2.5", std::nullopt, 2.5f, std::nullopt},
        {"2147483647", INT_MAX, 2147483647.0f, std::nullopt},
        {"-2147483648", INT_MIN, -2147483648.0f, std::nullopt},
        {"2147483648", std::nullopt, 2147483648.0f, std::nullopt},
        {"18446744073709551615", std::nullopt, 18446744073709551615.0f, std::nullopt},
        {"3e38", std::nullopt, 3e38f, std::nullopt},
        {"1e39", std::nullopt, std::nullopt, std::nullopt},
        {"-1e300", std::nullopt, std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt, true},
        {"\"12\"", std::nullopt, std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue value;
        std::string error;
        ASSERT_TRUE(JsonValue::Parse(c.text, value, error)) << error;
        EXPECT_EQ(value.ToInt(), c.asInt);
        EXPECT_EQ(value.ToFloat(), c.asFloat);
        EXPECT_EQ(value.ToBool(), c.asBool);
    }
}

TEST(JsonValueTest, RefusesWhatIsNotJsonWithTheReasonAndLeavesNull) {
    struct Case {
        const char* name;
        // A std::string and not a pointer, because Nested returns a temporary that the case has to
        // keep.
        std::string text;
        const char* reason;
    };
    // The positions can be counted out: the cut off text has 11 characters, so its end is reported
    // at column 12, and in the first overflow case 1e400 ends at byte 11. Depth 65 is the first
    // one refused by default; 200000 levels must be refused without using up the stack.
    const std::vector<Case> cases = {
        {"empty", "", "unexpected end of input"},
        {"cut off", "{\"a\": [1, 2", "line 1, column 12"},
        {"trailing comma", "[1, 2,]", "syntax error"},
        {"number overflow", "{\"a\": 1e400}", "a number out of range at byte 11"},
        {"negative overflow", "[-1e400]", "a number out of range"},
        {"bad literal", "{\"key\": secret-value}", "invalid literal"},
        {"objects too deep", Nested(65, "{\"a\":", "}"), "nested deeper than 64 levels"},
        {"arrays far too deep", Nested(200000, "[", "]"), "nested deeper than 64 levels"},
        {"two documents", "{} {}", "syntax error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonValue value;
        std::string error;
        // The value is filled first, so that finding null at the end proves the failed Parse
        // cleared it and did not just leave a new value as it was.
        ASSERT_TRUE(JsonValue::Parse("[1]", value, error));
        EXPECT_FALSE(JsonValue::Parse(c.text, value, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The reason may say where and what kind of error it is, but must not carry an exception
        // tag or the document's own text. "secret" can only come from the bad literal case and
        // "1e400" from the two overflow cases.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << "the reason quotes the text: " << error;
        EXPECT_EQ(error.find("1e400"), std::string::npos) << "the reason quotes the text: " << error;
        EXPECT_TRUE(value.IsNull());
    }
}

TEST(JsonValueTest, LimitsSetTheDepthAndWhetherCommentsAreAllowed) {
    JsonValue value;
    std::string error;
    // The limit itself is still accepted, and the number inside does not count as a level: three
    // arrays pass with maxDepth 3 and four do not.
    EXPECT_TRUE(JsonValue::Parse(Nested(64, "[", "]"), value, error)) << error;
    EXPECT_TRUE(JsonValue::Parse(Nested(3, "[", "]"), value, error, {.maxDepth = 3, .allowComments = true}));
    EXPECT_FALSE(JsonValue::Parse(Nested(4, "[", "]"), value, error, {.maxDepth = 3, .allowComments = true}));
    const char* commented = "{ // a designer's note\n \"a\": 1 /* and another */ }";
    // No limits are passed here, so this also fixes that comments are allowed by default.
    EXPECT_TRUE(JsonValue::Parse(commented, value, error)) << error;
    EXPECT_EQ(value.Find("a")->ToInt(), 1);
    // The text parsed a moment ago, so allowComments is what makes it fail.
    EXPECT_FALSE(JsonValue::Parse(commented, value, error, {.maxDepth = 64, .allowComments = false}));
}

}  // namespace
}  // namespace engine
