// What draws the frames, as the front end found it once its context was made: nothing (headless), a
// software rasteriser, a GLES 3.0 class GPU (phones, the browser) or a desktop GL 3.3 GPU. Game code picks
// what to ask of the renderer from it (the shader budget, for one) and never sees the graphics API.
#pragma once

#include <string>

namespace engine {

class GraphicsDevice {
  public:
    enum class Tier { None, Software, MobileGpu, DesktopGpu };

    static Tier tier() { return tier_; }
    // The driver's own words ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty without a device.
    static const std::string& description() { return description_; }
    // Changes with every Set(), so that a listener can tell that the device changed.
    static int generation() { return generation_; }

    static void Set(Tier tier, std::string description);
    // Back to no device.
    static void Reset() { Set(Tier::None, {}); }
    // The tier of a GL context from its renderer string and API: rasterisers that run on the CPU are
    // Software whatever API they offer.
    static Tier TierOf(const std::string& renderer, bool gles);

  private:
    static inline Tier tier_ = Tier::None;
    static inline std::string description_;
    static inline int generation_ = 0;
};

}  // namespace engine
