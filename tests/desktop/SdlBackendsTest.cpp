/*
 * Checks two pure mappings of the desktop backends, from impact strength to rumble pulse and from
 * link to the address really opened. Both are static calls, so the tests create no backend object.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/SdlHapticsBackend.h"
#include "platform/desktop/SdlOsBackend.h"

namespace engine {
namespace {

TEST(SdlHapticsBackendTest, HeavierImpactsRumbleHarderAndLonger) {
    const auto light = SdlHapticsBackend::PulseFor(HapticStrength::Light);
    const auto medium = SdlHapticsBackend::PulseFor(HapticStrength::Medium);
    const auto heavy = SdlHapticsBackend::PulseFor(HapticStrength::Heavy);
    // Only the light pulse is compared with zero; the rising order then carries that to the medium
    // and heavy ones.
    EXPECT_GT(light.lowFrequency, 0);
    EXPECT_LT(light.lowFrequency, medium.lowFrequency);
    EXPECT_LT(medium.lowFrequency, heavy.lowFrequency);
    EXPECT_LT(light.highFrequency, medium.highFrequency);
    EXPECT_LT(medium.highFrequency, heavy.highFrequency);
    EXPECT_GT(light.milliseconds, 0u);
    EXPECT_LT(light.milliseconds, medium.milliseconds);
    EXPECT_LT(medium.milliseconds, heavy.milliseconds);
}

TEST(SdlOsBackendTest, StoreLinksOpenTheStoresWebPageAndOtherLinksAreKept) {
    struct Case {
        std::string url, opened;
    } cases[] = {
        {"market://details?id=com.zelmo.brivo",
         "https://play.google.com/store/apps/details?id=com.zelmo.brivo"},
        {"https://example.org/privacy", "https://example.org/privacy"},
        {"mailto:help@example.org?subject=Hi", "mailto:help@example.org?subject=Hi"},
        {"market://", "market://"},
        {"xmarket://details?id=a", "xmarket://details?id=a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlOsBackend::DesktopUrl(c.url), c.opened) << c.url;
}

}  // namespace
}  // namespace engine
