/*
 * Opens a link through SDL after DesktopUrl has rewritten store links, and logs the link with
 * SDL's error when that fails.
 */
#include "platform/desktop/SdlOsBackend.h"

#include <SDL2/SDL.h>

#include <string_view>

#include "platform/core/Log.h"

namespace engine {

std::string SdlOsBackend::DesktopUrl(const std::string& url) {
    static constexpr std::string_view kStore = "market://details?";
    // Matches only at the start of the link; one shorter than the prefix compares unequal. What
    // follows the question mark is kept as it is.
    if (url.compare(0, kStore.size(), kStore) == 0)
        return "https://play.google.com/store/apps/details?" + url.substr(kStore.size());
    return url;
}

bool SdlOsBackend::OpenUrl(const std::string& url) {
    const std::string target = DesktopUrl(url);
    if (SDL_OpenURL(target.c_str()) == 0)
        return true;
    Log::Info("[OperatingSystem] the desktop could not open " + target + ": " + SDL_GetError());
    return false;
}

}  // namespace engine
