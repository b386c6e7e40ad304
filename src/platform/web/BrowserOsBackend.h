// Opening links from the page: web pages (http, https) open in a new tab; e-mail (mailto:) and store links
// (market:) are handed to the page's own navigation, which a phone passes on to its mail program and app
// store. Any other scheme (javascript:, data:, file:, ...) could run or show something in the game's page
// and is refused: links can come from remote settings.
#pragma once

#include <string>

#include "platform/core/OsBackend.h"

namespace engine {

class BrowserOsBackend final : public OsBackend {
  public:
    enum class Opening { NewTab, SamePage, Refused };

    bool OpenUrl(const std::string& url) override;

    static Opening OpeningFor(const std::string& url);
};

}  // namespace engine
