// GET /generate_204: answers 204 with no body, for the game's internet check.
#pragma once

#include "app/server/ServiceEndpoint.h"

namespace app {

class InternetCheckEndpoint final : public ServiceEndpoint {
  public:
    void Register(httplib::Server& server) override;
};

}  // namespace app
