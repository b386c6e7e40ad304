// nlohmann-json's SAX parser reads the text without recursion and reports an overflowing number as an error
// rather than throwing when the handler says so; the builder below counts the depth and stops the parse past
// the limit, so nothing downstream (the tree, its destruction, the readers' walks) can run out of stack.
#include "platform/core/JsonValue.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace engine {

// Builds a JsonValue tree from the parser's events; `open` holds the arrays and objects being filled.
class JsonBuilder {
  public:
    using Json = nlohmann::json;

    JsonBuilder(JsonValue& root, std::size_t maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return Add(JsonValue{}); }
    bool boolean(bool value) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::Bool;
        v.boolean_ = value;
        return Add(std::move(v));
    }
    bool number_integer(Json::number_integer_t value) { return Number(static_cast<double>(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Number(static_cast<double>(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Number(value); }
    bool string(Json::string_t& value) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::String;
        v.text_ = std::move(value);
        return Add(std::move(v));
    }
    bool binary(Json::binary_t&) { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(JsonValue::Kind::Object); }
    bool key(Json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(JsonValue::Kind::Array); }
    bool end_array() { return Close(); }
    // The reason says where, never what the text holds there: the text may carry a secret.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        constexpr int kNumberOverflow = 406;
        if (e.id == kNumberOverflow)
            return Fail("a number out of range at byte " + std::to_string(position));
        // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error while parsing
        // value - invalid literal; last read: '...'; expected ...", without its tag and from the quote on.
        std::string what = e.what();
        if (const auto tagEnd = what.find("] "); tagEnd != std::string::npos)
            what.erase(0, tagEnd + 2);
        if (const auto quote = what.find("; last read:"); quote != std::string::npos)
            what.erase(quote);
        return Fail(what);
    }

    const std::string& error() const { return error_; }

  private:
    bool Fail(std::string reason) {
        if (error_.empty())
            error_ = std::move(reason);
        return false;
    }

    bool Number(double value) {
        JsonValue v;
        v.kind_ = JsonValue::Kind::Number;
        v.number_ = value;
        return Add(std::move(v));
    }

    // Places a finished value: as the root, or into the innermost open container.
    JsonValue* Place(JsonValue&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        JsonValue& parent = *open_.back();
        if (parent.kind_ == JsonValue::Kind::Object)
            parent.keys_.push_back(std::move(key_));
        parent.items_.push_back(std::move(value));
        return &parent.items_.back();
    }

    bool Add(JsonValue&& value) {
        Place(std::move(value));
        return true;
    }

    // A container's own element in its parent stays put while it is open: the parent only grows after it
    // closes.
    bool Open(JsonValue::Kind kind) {
        if (open_.size() >= maxDepth_)
            return Fail("nested deeper than " + std::to_string(maxDepth_) + " levels");
        JsonValue v;
        v.kind_ = kind;
        open_.push_back(Place(std::move(v)));
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    JsonValue& root_;
    std::size_t maxDepth_;
    std::vector<JsonValue*> open_;
    std::string key_;
    std::string error_;
};

bool JsonValue::Parse(std::string_view text, JsonValue& out, std::string& error, Limits limits) {
    out = JsonValue{};
    JsonBuilder builder(out, limits.maxDepth);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                           nlohmann::json::input_format_t::json, true, limits.allowComments);
    } catch (const std::exception& e) {
        // Nothing in the parse throws by design; running out of memory still could.
        error = e.what();
        out = JsonValue{};
        return false;
    }
    if (!parsed) {
        error = builder.error().empty() ? "not valid JSON" : builder.error();
        out = JsonValue{};
        return false;
    }
    return true;
}

std::optional<bool> JsonValue::ToBool() const {
    return kind_ == Kind::Bool ? std::optional<bool>(boolean_) : std::nullopt;
}

std::optional<double> JsonValue::ToDouble() const {
    return kind_ == Kind::Number && std::isfinite(number_) ? std::optional<double>(number_) : std::nullopt;
}

std::optional<float> JsonValue::ToFloat() const {
    const std::optional<double> value = ToDouble();
    if (!value || std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*value);
}

std::optional<int> JsonValue::ToInt() const {
    const std::optional<double> value = ToDouble();
    if (!value || *value != std::floor(*value) || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*value);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind_ != Kind::Object)
        return nullptr;
    for (std::size_t i = keys_.size(); i-- > 0;)
        if (keys_[i] == key)
            return &items_[i];
    return nullptr;
}

}  // namespace engine
