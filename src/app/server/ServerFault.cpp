/*
 * Turns the operator's fault text into a ServerFault and back. Both directions share one table for
 * the kinds that are a plain word, while the slow kind is handled apart because it carries a
 * number.
 */
#include "app/server/ServerFault.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace app {
namespace {

constexpr double kMaxSlowSeconds = 3600;

constexpr std::array<std::pair<std::string_view, ServerFault::Kind>, 5> kNamed{{
    {"refuse", ServerFault::Kind::Refuse},
    {"500", ServerFault::Kind::Status500},
    {"garbage", ServerFault::Kind::Garbage},
    {"huge", ServerFault::Kind::Huge},
    {"stall", ServerFault::Kind::Stall},
}};

}  // namespace

std::optional<ServerFault> ParseServerFault(std::string_view text, std::string& error) {
    for (const auto& [name, kind] : kNamed) {
        if (text == name)
            return ServerFault{kind, 0};
    }
    constexpr std::string_view kSlow = "slow:";
    if (text.starts_with(kSlow)) {
        const std::string_view number = text.substr(kSlow.size());
        double seconds = 0;
        const char* end = number.data() + number.size();
        // The number must use up the whole rest of the text. With the fixed format "slow:2.5"
        // gives 2.5, but "slow:1e3" stops at the 'e' and is refused. The finite check is needed
        // because from_chars also accepts "inf" and "nan".
        auto [ptr, ec] = std::from_chars(number.data(), end, seconds, std::chars_format::fixed);
        if (!number.empty() && ec == std::errc() && ptr == end && std::isfinite(seconds) && seconds >= 0 &&
            seconds <= kMaxSlowSeconds) {
            return ServerFault{ServerFault::Kind::Slow, seconds};
        }
        error = "slow:S needs S in seconds from 0 to 3600";
        return std::nullopt;
    }
    error = "the fault must be refuse, 500, garbage, huge, stall or slow:S";
    return std::nullopt;
}

std::string ToString(const ServerFault& fault) {
    if (fault.kind == ServerFault::Kind::Slow) {
        std::array<char, 32> text{};
        auto [ptr, ec] = std::to_chars(text.data(), text.data() + text.size(), fault.seconds);
        return "slow:" + std::string(text.data(), ec == std::errc() ? ptr : text.data());
    }
    // None is not in the table, so it falls through to "none", a word the parser does not accept.
    for (const auto& [name, kind] : kNamed) {
        if (fault.kind == kind)
            return std::string(name);
    }
    return "none";
}

}  // namespace app
