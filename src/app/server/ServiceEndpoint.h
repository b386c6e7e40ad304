// One concern of the services server (settings, internet check, statistics, ad creatives): it adds its own
// routes to the server. Handlers run on the server's worker threads, so an endpoint guards its own state.
#pragma once

namespace httplib {
class Server;
}

namespace app {

class ServiceEndpoint {
  public:
    virtual ~ServiceEndpoint() = default;
    virtual void Register(httplib::Server& server) = 0;
};

}  // namespace app
