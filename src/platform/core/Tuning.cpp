#include "platform/core/Tuning.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/Log.h"

namespace engine {
namespace {

struct Values {
    std::string origin;
    // Leaves of the file by dotted path: numbers, or arrays of numbers; anything else is kept as "not
    // numbers".
    std::map<std::string, std::vector<double>, std::less<>> numbers;
    std::set<std::string, std::less<>> others;
    std::set<std::string, std::less<>> reported;
};

Values& State() {
    static Values values;
    return values;
}

void Flatten(const nlohmann::json& node, const std::string& path, Values& out) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            Flatten(it.value(), path.empty() ? it.key() : path + "." + it.key(), out);
        return;
    }
    if (node.is_number()) {
        out.numbers[path] = {node.get<double>()};
        return;
    }
    if (node.is_array() && !node.empty()) {
        std::vector<double> list;
        for (const auto& item : node) {
            if (!item.is_number()) {
                out.others.insert(path);
                return;
            }
            list.push_back(item.get<double>());
        }
        out.numbers[path] = std::move(list);
        return;
    }
    out.others.insert(path);
}

// The numbers at `key` when there are `count` of them (any number for kAnyCount); otherwise null, and a
// wrong kind is reported once.
constexpr std::size_t kAnyCount = 0;
const std::vector<double>* Find(std::string_view key, std::size_t count, const char* expected) {
    Values& v = State();
    auto it = v.numbers.find(key);
    if (it != v.numbers.end() && (count == kAnyCount || it->second.size() == count))
        return &it->second;
    bool present = it != v.numbers.end() || v.others.count(key) > 0;
    if (present && v.reported.insert(std::string(key)).second)
        Log::Error("tuning: " + v.origin + ": '" + std::string(key) + "' must be " + expected +
                   "; the built-in value is used");
    return nullptr;
}

bool IsWhole(double value) {
    return value == std::floor(value) && std::fabs(value) <= 1e9;
}

void ReportOnce(std::string_view key, const char* expected) {
    if (State().reported.insert(std::string(key)).second)
        Log::Error("tuning: " + State().origin + ": '" + std::string(key) + "' must be " + expected +
                   "; the built-in value is used");
}

}  // namespace

bool Tuning::LoadText(std::string_view json, std::string_view origin, std::string& error) {
    Clear();
    Values& v = State();
    v.origin = std::string(origin);
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(json.begin(), json.end(), nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        error = "tuning: " + std::string(origin) + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    if (!root.is_object()) {
        error = "tuning: " + std::string(origin) + ": the file must hold one JSON object";
        return false;
    }
    Flatten(root, "", v);
    return true;
}

bool Tuning::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Clear();
        error = "tuning: cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return LoadText(text.str(), path, error);
}

void Tuning::Clear() {
    State() = Values{};
}

float Tuning::GetFloat(std::string_view key, float def) {
    const std::vector<double>* n = Find(key, 1, "a number");
    return n && std::isfinite((*n)[0]) ? static_cast<float>((*n)[0]) : def;
}

int Tuning::GetInt(std::string_view key, int def) {
    const std::vector<double>* n = Find(key, 1, "a whole number");
    if (!n)
        return def;
    double value = (*n)[0];
    if (!IsWhole(value)) {
        ReportOnce(key, "a whole number");
        return def;
    }
    return static_cast<int>(value);
}

Vector3 Tuning::GetVector3(std::string_view key, Vector3 def) {
    const std::vector<double>* n = Find(key, 3, "a list of three numbers");
    if (!n)
        return def;
    for (double d : *n)
        if (!std::isfinite(d))
            return def;
    return {static_cast<float>((*n)[0]), static_cast<float>((*n)[1]), static_cast<float>((*n)[2])};
}

std::vector<float> Tuning::GetFloats(std::string_view key, std::vector<float> def) {
    const std::vector<double>* n = Find(key, kAnyCount, "a list of numbers");
    if (!n)
        return def;
    std::vector<float> values;
    values.reserve(n->size());
    for (double d : *n) {
        if (!std::isfinite(d)) {
            ReportOnce(key, "a list of numbers");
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
        if (!IsWhole(d)) {
            ReportOnce(key, "a list of whole numbers");
            return def;
        }
        values.push_back(static_cast<int>(d));
    }
    return values;
}

}  // namespace engine
