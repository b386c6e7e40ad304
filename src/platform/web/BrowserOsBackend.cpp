/*
 * Sorts a link by its scheme and hands the page only the kinds it may open. OpenUrl() asks
 * OpeningFor() first, so a refused link never reaches the JavaScript. No state is kept between
 * calls.
 */
#include "platform/web/BrowserOsBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

namespace engine {
namespace {

// noopener: the opened page gets no handle on the game's page.
EM_JS(int, brivo_open_url, (const char* url, int newTab), {
    var target = UTF8ToString(url);
    try {
        if (newTab) {
            // With noopener, window.open gives null even on success, so 1 says only that the call
            // did not throw.
            window.open(target, "_blank", "noopener");
            return 1;
        }
        var link = document.createElement("a");
        link.href = target;
        link.rel = "noopener";
        link.click();
        return 1;
    } catch (e) {
        return 0;
    }
});

// Gives the text before the first colon in lower case, so "MAILTO:x" gives "mailto"; without a
// colon the result is empty and OpeningFor() refuses the link.
std::string Scheme(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return "";
    std::string scheme = url.substr(0, colon);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

}  // namespace

BrowserOsBackend::Opening BrowserOsBackend::OpeningFor(const std::string& url) {
    const std::string scheme = Scheme(url);
    if (scheme == "http" || scheme == "https")
        return Opening::NewTab;
    if (scheme == "mailto" || scheme == "market")
        return Opening::SamePage;
    return Opening::Refused;
}

bool BrowserOsBackend::OpenUrl(const std::string& url) {
    const Opening opening = OpeningFor(url);
    if (opening == Opening::Refused) {
        Log::Info("[OperatingSystem] the page opens only web, e-mail and store links, not " + url);
        return false;
    }
    if (brivo_open_url(url.c_str(), opening == Opening::NewTab ? 1 : 0))
        return true;
    Log::Info("[OperatingSystem] the browser could not open " + url);
    return false;
}

}  // namespace engine
