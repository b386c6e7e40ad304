/*
 * Builds one JSON line in the caller's buffer, by hand for up to kMaxParameters entries and
 * through nlohmann::json for more. The hand-written branch picks and sorts entry indices in a
 * stack array, then appends the object piece by piece, with a helper each for strings, doubles and
 * parameter values. The two branches describe the same object, so a field added to one must be
 * added to the other, at its place in key order.
 */
#include "app/AnalyticsLine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <variant>

namespace app {
namespace {

void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Unsigned, because a UTF-8 byte such as 0xC3 can be negative as a plain char and would
        // then pass the control character test below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double value) {
    // JSON has no form for NaN or infinity, and the digit routine below requires a finite value.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 64> digits{};
    // The library's own routine keeps a whole number recognisable as a float: 1.0 comes out as
    // 1.0, where std::to_chars would give 1. It writes no terminator, so the length comes from the
    // returned end.
    const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void AppendValue(std::string& out, const Brivo::AnalyticsParameters::Value& value) {
    if (const int* number = std::get_if<int>(&value)) {
        std::array<char, 16> digits{};
        const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), *number);
        out.append(digits.data(), ec == std::errc() ? static_cast<std::size_t>(end - digits.data()) : 0);
    } else {
        AppendString(out, std::get<std::string>(value));
    }
}

}  // namespace

void WriteAnalyticsLine(std::string& out, double t, std::string_view game, std::string_view event,
                        const Brivo::AnalyticsParameters& parameters) {
    out.clear();
    const auto& entries = parameters.entries;
    if (entries.size() > kMaxParameters) {
        nlohmann::json params = nlohmann::json::object();
        for (const auto& entry : entries) {
            const std::string& key = entry.first;
            std::visit([&params, &key](const auto& v) { params[key] = v; }, entry.second);
        }
        const nlohmann::json line = {
            {"t", t}, {"game", std::string(game)}, {"event", std::string(event)}, {"params", params}};
        out = line.dump();
        out += '\n';
        return;
    }
    // The keys in order, each with the last of its values.
    std::array<std::size_t, kMaxParameters> order{};
    std::size_t count = 0;
    // Quadratic, but bounded by the limit above. For a=1, b=2, a=3 index 0 is dropped because
    // index 2 repeats its key, leaving 1 and 2, which the sort turns into 2, 1: a:3, then b:2.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool later = false;
        for (std::size_t j = i + 1; j < entries.size() && !later; ++j)
            later = entries[j].first == entries[i].first;
        if (!later)
            order[count++] = i;
    }
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
              [&entries](std::size_t a, std::size_t b) { return entries[a].first < entries[b].first; });
    // The fixed names are also in sorted order: event, game, params, t.
    out += "{\"event\":";
    AppendString(out, event);
    out += ",\"game\":";
    AppendString(out, game);
    out += ",\"params\":{";
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            out += ',';
        AppendString(out, entries[order[k]].first);
        out += ':';
        AppendValue(out, entries[order[k]].second);
    }
    out += "},\"t\":";
    AppendNumber(out, t);
    out += "}\n";
}

}  // namespace app
