/*
 * Records which device draws the frames and sorts GL renderer strings into tiers.
 */
#include "platform/render/GraphicsDevice.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine {

void GraphicsDevice::Set(Tier tier, std::string description) {
    tier_ = tier;
    description_ = std::move(description);
    // Counts up even when the same values are set again.
    ++generation_;
}

GraphicsDevice::Tier GraphicsDevice::TierOf(const std::string& renderer, bool gles) {
    // Lower case makes the search case-blind, and it runs before gles is looked at: "llvmpipe
    // (LLVM 15.0.6, 256 bits)" is Software with either API.
    std::string lower = renderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Mesa's llvmpipe and softpipe, Google's SwiftShader, Microsoft's GDI and WARP fallbacks.
    for (const char* software : {"llvmpipe", "softpipe", "swiftshader", "software", "gdi generic", "warp"})
        if (lower.find(software) != std::string::npos)
            return Tier::Software;
    return gles ? Tier::MobileGpu : Tier::DesktopGpu;
}

}  // namespace engine
