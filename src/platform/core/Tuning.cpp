/*
 * Parses JSON text into one process-wide table from dotted path to numbers and answers typed
 * lookups from it. LoadText empties the table, parses, and has Flatten walk the tree. Each getter
 * then asks Find for a list of the right length, checks the values against its own type's range
 * and converts them, or hands back the caller's default. Complaints about a present key go through
 * Report, which logs a key once per load. The table is a plain static with no lock, and lookups
 * write to it too, so calls must not overlap between threads.
 */
#include "platform/core/Tuning.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/JsonValue.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

struct Values {
    std::string origin;
    // Leaves of the file by dotted path: numbers, or arrays of numbers; anything else is kept as "not
    // numbers".
    std::map<std::string, std::vector<double>, std::less<>> numbers;
    // Kept so that Find can tell a present value of the wrong kind, which is reported, from an
    // absent key, which quietly gives the default.
    std::set<std::string, std::less<>> others;
    std::set<std::string, std::less<>> reported;
};

// Built on first use, so a lookup made while other statics are still being set up finds a valid,
// empty table.
Values& State() {
    static Values values;
    return values;
}

// The depth of the walk is bounded by the parser's nesting limit.
void Flatten(const JsonValue& node, const std::string& path, Values& out) {
    // An object adds only its leaves: {"camera":{"fov":60}} gives "camera.fov". The empty root
    // path is tested so that top-level keys get no leading dot.
    if (node.IsObject()) {
        for (std::size_t i = 0; i < node.items().size(); ++i) {
            const std::string& key = node.keys()[i];
            Flatten(node.items()[i], path.empty() ? key : path + "." + key, out);
        }
        return;
    }
    if (node.IsNumber()) {
        // A lone number is stored as a list of one, so 5 and [5] read alike for every getter.
        out.numbers[path] = {*node.ToDouble()};
        return;
    }
    if (node.IsArray() && !node.items().empty()) {
        std::vector<double> list;
        for (const JsonValue& item : node.items()) {
            // One item that is not a number spoils the whole list: [1, "a"] leaves no numbers
            // behind, only the path in `others`. An empty array ends up there too.
            if (!item.IsNumber()) {
                out.others.insert(path);
                return;
            }
            list.push_back(*item.ToDouble());
        }
        out.numbers[path] = std::move(list);
        return;
    }
    out.others.insert(path);
}

// Tested on the double, because converting a value beyond float's range, such as 1e39, is
// undefined.
bool FitsFloat(double value) {
    return std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

void Report(std::string_view key, const char* expected) {
    Values& v = State();
    // The insert succeeds only the first time, so a key read every frame logs one line, even when
    // it is later asked for as another type.
    if (v.reported.insert(std::string(key)).second)
        Log::Error("tuning: " + v.origin + ": '" + std::string(key) + "' must be " + expected +
                   "; the built-in value is used");
}

bool IsWholeInt(double value) {
    return value == std::floor(value) && value >= INT_MIN && value <= INT_MAX;
}

// The numbers at `key` when there are `count` of them (any number for kAnyCount); otherwise null, and a
// wrong kind is reported once.
constexpr std::size_t kAnyCount = 0;
// The pointer leads into the table and holds until the next load or Clear. With count 1, a stored
// [1, 2] is reported and gives null.
const std::vector<double>* Find(std::string_view key, std::size_t count, const char* expected) {
    Values& v = State();
    auto it = v.numbers.find(key);
    if (it != v.numbers.end() && (count == kAnyCount || it->second.size() == count))
        return &it->second;
    if (it != v.numbers.end() || v.others.count(key) > 0)
        Report(key, expected);
    return nullptr;
}

}  // namespace

bool Tuning::LoadText(std::string_view json, std::string_view origin, std::string& error) {
    // Cleared before parsing, so a failed load leaves an empty table and not the previous file's
    // values. The origin is set afterwards because Clear wipes it.
    Clear();
    Values& v = State();
    v.origin = std::string(origin);
    JsonValue root;
    std::string reason;
    if (!JsonValue::Parse(json, root, reason)) {
        error = "tuning: " + std::string(origin) + ": not valid JSON (" + reason + ")";
        return false;
    }
    if (!root.IsObject()) {
        error = "tuning: " + std::string(origin) + ": the file must hold one JSON object";
        return false;
    }
    Flatten(root, "", v);
    return true;
}

bool Tuning::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // This way out never reaches LoadText, so it has to empty the table itself.
        Clear();
        error = "tuning: cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path, error);
}

void Tuning::Clear() {
    // Also forgets which keys were reported, so a mistake still present after a reload is logged
    // again.
    State() = Values{};
}

float Tuning::GetFloat(std::string_view key, float def) {
    const std::vector<double>* n = Find(key, 1, "a number");
    if (!n)
        return def;
    if (!FitsFloat((*n)[0])) {
        Report(key, "a number of at most 3.4e38");
        return def;
    }
    return static_cast<float>((*n)[0]);
}

int Tuning::GetInt(std::string_view key, int def) {
    const std::vector<double>* n = Find(key, 1, "a whole number");
    if (!n)
        return def;
    const double value = (*n)[0];
    // Tested apart from the range so that the message fits the mistake: 2.5 is not whole, while
    // 3000000000 is whole but too large.
    if (value != std::floor(value)) {
        Report(key, "a whole number");
        return def;
    }
    if (value < INT_MIN || value > INT_MAX) {
        Report(key, "a whole number from -2147483648 to 2147483647");
        return def;
    }
    return static_cast<int>(value);
}

Vector3 Tuning::GetVector3(std::string_view key, Vector3 def) {
    const std::vector<double>* n = Find(key, 3, "a list of three numbers");
    if (!n)
        return def;
    // All three numbers must fit before one is used, so the result is never a mix of file and
    // default.
    for (double d : *n) {
        if (!FitsFloat(d)) {
            Report(key, "a list of three numbers of at most 3.4e38");
            return def;
        }
    }
    return {static_cast<float>((*n)[0]), static_cast<float>((*n)[1]), static_cast<float>((*n)[2])};
}

std::vector<float> Tuning::GetFloats(std::string_view key, std::vector<float> def) {
    const std::vector<double>* n = Find(key, kAnyCount, "a list of numbers");
    if (!n)
        return def;
    std::vector<float> values;
    values.reserve(n->size());
    for (double d : *n) {
        if (!FitsFloat(d)) {
            Report(key, "a list of numbers of at most 3.4e38");
            return def;
        }
        values.push_back(static_cast<float>(d));
    }
    return values;
}

std::vector<int> Tuning::GetInts(std::string_view key, std::vector<int> def) {
    const std::vector<double>* n = Find(key, kAnyCount, "a list of whole numbers");
    if (!n)
        return def;
    std::vector<int> values;
    values.reserve(n->size());
    for (double d : *n) {
        // The same rule as GetInt, per item; one bad item gives up the partly built list for the
        // whole default.
        if (!IsWholeInt(d)) {
            Report(key, "a list of whole numbers from -2147483648 to 2147483647");
            return def;
        }
        values.push_back(static_cast<int>(d));
    }
    return values;
}

}  // namespace engine
