// JSON read safely, for every file and response the game reads (tuning, settings, configuration). Parse()
// never throws and never recurses deeper than its limit: text that is not JSON, nests deeper than the limit
// or holds a number out of range (1e400) is refused with one line saying what is wrong and where (never
// quoting the text, which may hold a secret), and the caller keeps its built-in values. The typed reads below
// answer "nothing" for a value of the wrong kind or out of the asked type's range, so no cast is ever
// undefined.
//
//   engine::JsonValue root;
//   std::string error;
//   if (!engine::JsonValue::Parse(text, root, error)) { Log::Error("settings: " + error); return; }
//   for (const engine::JsonValue& entry : root.items())
//       if (const engine::JsonValue* name = entry.Find("key_name"); name && name->IsString()) ...
//   std::optional<int> value = entry.Find("int_value") ? entry.Find("int_value")->ToInt() : std::nullopt;
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonValue {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    struct Limits {
        // Arrays and objects inside each other; the root object or array is level 1.
        std::size_t maxDepth = 64;
        // "//" and "/* */" comments, as hand-edited files have them.
        bool allowComments = true;
    };

    // Replaces `out` with the document; false with the reason in `error` (and `out` null) otherwise.
    static bool Parse(std::string_view text, JsonValue& out, std::string& error, Limits limits);
    static bool Parse(std::string_view text, JsonValue& out, std::string& error) {
        return Parse(text, out, error, Limits{});
    }

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    std::optional<bool> ToBool() const;
    // A finite number, as read.
    std::optional<double> ToDouble() const;
    // A number that a float holds without overflowing.
    std::optional<float> ToFloat() const;
    // A whole number within the range of int (2.0 counts; 2.5 and 3e9 do not).
    std::optional<int> ToInt() const;
    // The text of a string; empty for anything else.
    const std::string& text() const { return text_; }

    // The elements of an array, or the values of an object's members; empty for anything else.
    const std::vector<JsonValue>& items() const { return items_; }
    // The names of an object's members, in the order of the text, one per item.
    const std::vector<std::string>& keys() const { return keys_; }
    // An object's member by name (the last one when a name repeats); null when absent or not an object.
    const JsonValue* Find(std::string_view key) const;

  private:
    friend class JsonBuilder;

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::string> keys_;
};

}  // namespace engine
