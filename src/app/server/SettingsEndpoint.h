// GET /api/config/brivoandroid: the settings file's text, as it stands, to a request that carries the
// settings version header; 400 to one that does not.
#pragma once

#include <string>

#include "app/server/ServiceEndpoint.h"

namespace app {

class SettingsEndpoint final : public ServiceEndpoint {
  public:
    explicit SettingsEndpoint(std::string body) : body_(std::move(body)) {}
    void Register(httplib::Server& server) override;

  private:
    const std::string body_;
};

}  // namespace app
