// The player-statistics service as the game sees it: log in by a device id, then send named integer
// statistics. Speaks JSON over HTTP to ServicesConfig::Current().statisticsHost:
//   POST /api/stats/login  {"titleId", "deviceId", "deviceModel", "os", "createAccount"}
//                          -> {"playerId", "sessionTicket", "newlyCreated"}
//   POST /api/stats/update (X-Session-Ticket) {"statistics": [{"name", "value"}]} -> {"updated"}
// A refused request answers {"error": "..."}. Outcomes arrive on the main thread (through Http), each with
// an error report of one line when it failed. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace engine {

class StatisticsClient {
  public:
    // ok, and the service's error report when not ok.
    using Done = std::function<void(bool ok, const std::string& errorReport)>;

    static void SetTitleId(std::string titleId);

    // A successful login keeps the session for later updates; a failed one forgets any session.
    static void LoginWithDevice(const std::string& deviceId, const std::string& deviceModel,
                                const std::string& os, bool createAccount, Done done);
    static bool IsLoggedIn();
    // Fails at once (still through the dispatcher) when no one is logged in.
    static void UpdatePlayerStatistic(const std::string& name, int value, Done done);

    // Forgets the session and the title id.
    static void Reset();
};

}  // namespace engine
