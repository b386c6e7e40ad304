#include "platform/net/SettingsRecords.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <optional>

namespace engine {
namespace {

using Json = nlohmann::json;

// An answer is a flat array of flat objects; anything nested deeper is refused before it is built.
constexpr int kMaxDepth = 4;

std::optional<int> IntMember(const Json& entry, const char* name) {
    const auto found = entry.find(name);
    if (found == entry.end())
        return std::nullopt;
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(INT_MAX))
            return static_cast<int>(value);
        return std::nullopt;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value >= INT_MIN && value <= INT_MAX)
            return static_cast<int>(value);
    }
    return std::nullopt;
}

const std::string* TextMember(const Json& entry, const char* name) {
    const auto found = entry.find(name);
    if (found == entry.end() || !found->is_string())
        return nullptr;
    return found->get_ptr<const std::string*>();
}

}  // namespace

bool ReadSettingsRecords(std::string_view json, std::vector<SettingsRecord>& records, std::string& error) {
    bool tooDeep = false;
    const Json::parser_callback_t limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json root;
    try {
        root = Json::parse(json.begin(), json.end(), limitDepth);
    } catch (const Json::parse_error& e) {
        error = "not JSON (at byte " + std::to_string(e.byte) + ")";
        return false;
    }
    if (tooDeep) {
        error = "nested deeper than a settings array";
        return false;
    }
    if (!root.is_array()) {
        error = "not a JSON array";
        return false;
    }
    std::vector<SettingsRecord> read;
    read.reserve(root.size());
    for (std::size_t i = 0; i < root.size(); ++i) {
        const Json& entry = root[i];
        const std::string where = "entry " + std::to_string(i) + ": ";
        if (!entry.is_object()) {
            error = where + "not an object";
            return false;
        }
        SettingsRecord record;
        const std::optional<int> id = IntMember(entry, "id");
        const std::optional<int> intValue = IntMember(entry, "int_value");
        const std::string* keyName = TextMember(entry, "key_name");
        const std::string* stringValue = TextMember(entry, "string_value");
        if (!id) {
            error = where + "id is missing or not a 32-bit integer";
            return false;
        }
        if (!intValue) {
            error = where + "int_value is missing or not a 32-bit integer";
            return false;
        }
        if (!keyName || keyName->empty()) {
            error = where + "key_name is missing, empty or not a text";
            return false;
        }
        if (!stringValue) {
            error = where + "string_value is missing or not a text";
            return false;
        }
        record.id = *id;
        record.int_value = *intValue;
        record.key_name = *keyName;
        record.string_value = *stringValue;
        read.push_back(std::move(record));
    }
    records = std::move(read);
    return true;
}

}  // namespace engine
