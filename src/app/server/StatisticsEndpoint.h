// The player-statistics service:
//   POST /api/stats/login   {"titleId", "deviceId", "deviceModel", "os", "createAccount"}
//                           -> {"playerId", "sessionTicket", "newlyCreated"}
//   POST /api/stats/update  header X-Session-Ticket; {"statistics": [{"name", "value"}, ...]} -> {"updated"}
// A refused request answers 4xx with {"error": "..."}; names are letters, digits and '_', values 32-bit
// integers.
#pragma once

#include "app/server/ServiceEndpoint.h"
#include "app/server/StatisticsDatabase.h"

namespace app {

class StatisticsEndpoint final : public ServiceEndpoint {
  public:
    static constexpr const char* kTicketHeader = "X-Session-Ticket";

    explicit StatisticsEndpoint(StatisticsDatabase& database) : database_(database) {}
    void Register(httplib::Server& server) override;

  private:
    StatisticsDatabase& database_;
};

}  // namespace app
