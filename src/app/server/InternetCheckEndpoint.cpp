/*
 * Registers one handler that captures nothing, so worker threads can run it at the same time
 * without a lock.
 */
#include "app/server/InternetCheckEndpoint.h"

#include <httplib.h>

#include "platform/net/ServicePaths.h"

namespace app {

void InternetCheckEndpoint::Register(httplib::Server& server) {
    server.Get(std::string(engine::ServicePaths::kInternetCheck),
               [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
}

}  // namespace app
