// What a front end provides for the operating-system facade to open links: the desktop passes them to the
// system's browser or mail program; the default backend only records them.
#pragma once

#include <string>

namespace engine {

struct OsBackend {
    virtual ~OsBackend() = default;
    // Opens a web page, a store page (market://) or a new e-mail (mailto:); false when nothing could open it.
    virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace engine
