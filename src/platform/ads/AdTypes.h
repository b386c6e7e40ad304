// What the three stand-in ad networks share: the networks and ad kinds, and one ad as the ad server gives it.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace engine {

enum class AdNetwork { A, B, C };
enum class AdKind { banner, interstitial, rewarded };

// "A", "B", "C"; "banner", "interstitial", "rewarded".
const char* ToString(AdNetwork network);
const char* ToString(AdKind kind);

struct AdCreative {
    // Network B's verdict on a watched rewarded video.
    enum class Verdict { approved, rejected, timeout };

    AdNetwork network = AdNetwork::A;
    AdKind kind = AdKind::banner;
    std::string id;
    std::string title;
    // How long the ad lasts on screen; a rewarded video earns its reward at the end.
    double seconds = 0;
    // How late the network's reports of the viewer's completion and close reach the game.
    double reportDelay = 0;
    Color color = Color::white();
    Verdict verdict = Verdict::approved;

    // The ad server's JSON object for an ad of `network` and `kind`; false with a one-line reason when it is
    // not one (another network's or kind's, lengths out of range, members missing or of the wrong type).
    static bool Parse(std::string_view body, AdNetwork network, AdKind kind, AdCreative& creative,
                      std::string& error);
};

}  // namespace engine
