/*
 * Turns the ad server's JSON answer into an AdCreative and gives networks and kinds the names
 * expected in that answer. Parse takes the members one after another through small readers that
 * return false for a missing, mistyped or out-of-range value, and the first failure ends it with a
 * line of error text. The result is gathered in a local object, so the caller's creative changes
 * only once the whole answer has passed. A malformed colour is ignored instead of failing the ad.
 */
#include "platform/ads/AdTypes.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr double kMaxSeconds = 120;
constexpr double kMaxReportDelay = 60;
constexpr std::size_t kMaxTextLength = 128;

// False for a missing member, a non-string, an empty string or one longer than kMaxTextLength
// bytes. An empty or overlong text has already been written to `out` by then, so callers must go
// by the result.
bool ReadText(const Json& object, const char* name, std::string& out) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return false;
    out = found->get<std::string>();
    return !out.empty() && out.size() <= kMaxTextLength;
}

bool ReadNumber(const Json& object, const char* name, double high, double& out) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number())
        return false;
    out = found->get<double>();
    return out >= 0 && out <= high;
}

// "#RRGGBB"; anything else leaves `color` as it is.
void ReadColor(const Json& object, Color& color) {
    const auto found = object.find("color");
    if (found == object.end() || !found->is_string())
        return;
    const std::string text = found->get<std::string>();
    if (text.size() != 7 || text[0] != '#')
        return;
    unsigned value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return;
        // Moves the earlier digits up four bits: "#FF8000" ends as 0xFF8000, and six digits need
        // no more than 24 bits.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    color = Color::Hex(value);
}

}  // namespace

const char* ToString(AdNetwork network) {
    switch (network) {
        case AdNetwork::A:
            return "A";
        case AdNetwork::B:
            return "B";
        case AdNetwork::C:
            return "C";
    }
    return "?";
}

const char* ToString(AdKind kind) {
    switch (kind) {
        case AdKind::banner:
            return "banner";
        case AdKind::interstitial:
            return "interstitial";
        case AdKind::rewarded:
            return "rewarded";
    }
    return "?";
}

bool AdCreative::Parse(std::string_view body, AdNetwork network, AdKind kind, AdCreative& creative,
                       std::string& error) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next test catches.
    const Json root = Json::parse(body.begin(), body.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the ad server's answer is not a JSON object";
        return false;
    }
    AdCreative parsed;
    parsed.network = network;
    parsed.kind = kind;
    std::string answeredNetwork, answeredKind, verdict;
    if (!ReadText(root, "network", answeredNetwork) || answeredNetwork != ToString(network) ||
        !ReadText(root, "kind", answeredKind) || answeredKind != ToString(kind)) {
        error = "the ad server answered with an ad of another network or kind";
        return false;
    }
    if (!ReadText(root, "id", parsed.id) || !ReadText(root, "title", parsed.title)) {
        error = "the ad has no id or title";
        return false;
    }
    // A banner may give a length of 0, other kinds need at least 1 second: 0.5 passes ReadNumber
    // for a rewarded video but is refused here.
    const double low = kind == AdKind::banner ? 0 : 1;
    if (!ReadNumber(root, "seconds", kMaxSeconds, parsed.seconds) || parsed.seconds < low) {
        error = "the ad's length is missing or out of range";
        return false;
    }
    // Optional, but checked once present: null or 61 fails the whole ad, while leaving it out
    // keeps the delay at 0.
    if (root.contains("reportDelay") &&
        !ReadNumber(root, "reportDelay", kMaxReportDelay, parsed.reportDelay)) {
        error = "the ad's report delay is out of range";
        return false;
    }
    if (root.contains("verdict")) {
        if (!ReadText(root, "verdict", verdict)) {
            error = "the ad's verdict is not a text";
            return false;
        }
        // A text other than these two, even an unknown one, counts as approved.
        parsed.verdict = verdict == "rejected"  ? Verdict::rejected
                         : verdict == "timeout" ? Verdict::timeout
                                                : Verdict::approved;
    }
    ReadColor(root, parsed.color);
    creative = std::move(parsed);
    return true;
}

}  // namespace engine
