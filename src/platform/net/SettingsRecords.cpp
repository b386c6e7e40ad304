/*
 * Works in two stages: the JSON parser builds a tree, then a loop checks each entry in turn and
 * copies its members into a record. The two lookup helpers fold a missing member and one of the
 * wrong type into the same empty result, so the loop needs one test for either case.
 */
#include "platform/net/SettingsRecords.h"

#include <optional>

#include "platform/core/JsonValue.h"

namespace engine {
namespace {

// An answer is a flat array of flat objects; anything nested deeper is refused before it is built.
constexpr std::size_t kMaxDepth = 4;

std::optional<int> IntMember(const JsonValue& entry, const char* name) {
    const JsonValue* found = entry.Find(name);
    return found ? found->ToInt() : std::nullopt;
}

// Not a copy: the pointer leads to the string that text() refers to, so use it only while the tree
// is alive and unchanged.
const std::string* TextMember(const JsonValue& entry, const char* name) {
    const JsonValue* found = entry.Find(name);
    return found && found->IsString() ? &found->text() : nullptr;
}

}  // namespace

bool ReadSettingsRecords(std::string_view json, std::vector<SettingsRecord>& records, std::string& error) {
    JsonValue root;
    std::string reason;
    if (!JsonValue::Parse(json, root, reason, {.maxDepth = kMaxDepth, .allowComments = false})) {
        // This rests on the parser's wording: only a reason that begins with "nested" is reported
        // as a depth error.
        error = reason.starts_with("nested") ? "nested deeper than a settings array"
                                             : "not JSON (" + reason + ")";
        return false;
    }
    if (!root.IsArray()) {
        error = "not a JSON array";
        return false;
    }
    std::vector<SettingsRecord> read;
    read.reserve(root.items().size());
    for (std::size_t i = 0; i < root.items().size(); ++i) {
        const JsonValue& entry = root.items()[i];
        // Positions count from 0, so a fault in the second entry reads "entry 1: ...".
        const std::string where = "entry " + std::to_string(i) + ": ";
        if (!entry.IsObject()) {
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
        // Unlike key_name, an empty string_value is accepted.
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
    // The only write to the caller's vector, so after a failure it still holds its former records.
    // An empty array also gets here and succeeds with no records.
    records = std::move(read);
    return true;
}

}  // namespace engine
