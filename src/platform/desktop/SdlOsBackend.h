// Opening links on the desktop: web pages and e-mails go to the system's browser and mail program through
// SDL_OpenURL. A desktop has no app store, so store links (market://details?id=...) open the store's web
// page.
#pragma once

#include <string>

#include "platform/core/OsBackend.h"

namespace engine {

class SdlOsBackend final : public OsBackend {
  public:
    bool OpenUrl(const std::string& url) override;

    // The link as the desktop opens it: store links become web links, everything else is unchanged.
    static std::string DesktopUrl(const std::string& url);
};

}  // namespace engine
