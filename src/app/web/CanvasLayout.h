// Where the game's canvas goes on the page. The game is portrait: in a portrait viewport (a phone held
// upright) the canvas fills it; a wider one gets a centred column of 9:16, the shape the interface is laid
// out for. The drawing buffer follows the screen's pixel density up to the interface's reference width of
// 1080 pixels, so a phone draws sharp text without paying for more pixels than the artwork has.
#pragma once

namespace app {

struct CanvasLayout {
    double cssLeft = 0, cssTop = 0, cssWidth = 1, cssHeight = 1;
    int pixelWidth = 1, pixelHeight = 1;

    bool operator==(const CanvasLayout&) const = default;
};

inline constexpr double kWidestAspect = 9.0 / 16.0;
inline constexpr double kReferenceWidth = 1080.0;

// Viewport size in CSS pixels; a ratio below 1 or not a number counts as 1.
CanvasLayout LayOutCanvas(double viewportWidth, double viewportHeight, double devicePixelRatio);

}  // namespace app
