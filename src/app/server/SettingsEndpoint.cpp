/*
 * Serves one text held in memory since construction. The body is const, so handlers on several
 * threads read it without a lock; they capture the endpoint, which must outlive the serving. A
 * missing version header reads as empty text and is refused like a wrong one.
 */
#include "app/server/SettingsEndpoint.h"

#include <httplib.h>

#include "platform/net/ServicePaths.h"

namespace app {

void SettingsEndpoint::Register(httplib::Server& server) {
    namespace paths = engine::ServicePaths;
    server.Get(std::string(paths::kSettings), [this](const httplib::Request& request,
                                                     httplib::Response& response) {
        if (request.get_header_value(std::string(paths::kSettingsVersionHeader)) != paths::kSettingsVersion) {
            response.status = 400;
            response.set_content(R"({"error":"the H-Offer-version header must be 1.0"})", "application/json");
            return;
        }
        response.set_content(body_, "application/json");
    });
}

}  // namespace app
