// The fault switches of the services server, for tests and operators who want to see the game cope with a
// broken service: every request is answered (or not) the faulty way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct ServerFault {
    enum class Kind {
        None,
        Refuse,     // the port is held but nothing listens: connections are refused
        Status500,  // every request answers 500
        Garbage,    // 200 with a body that is not JSON
        Huge,       // 200 with a 10 MB body
        Stall,      // 200 and its headers, then no body until the client gives up
        Slow,       // every answer waits `seconds` first
    };
    Kind kind = Kind::None;
    double seconds = 0;

    bool operator==(const ServerFault&) const = default;
};

// "refuse", "500", "garbage", "huge", "stall" or "slow:S" (S seconds, 0 to 3600); nullopt with a reason.
std::optional<ServerFault> ParseServerFault(std::string_view text, std::string& error);
std::string ToString(const ServerFault& fault);

}  // namespace app
