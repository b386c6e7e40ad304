/*
 * Computes the canvas's place and drawing-buffer size from the viewport and pixel density, keeping
 * no state.
 */
#include "app/web/CanvasLayout.h"

#include <algorithm>
#include <cmath>

namespace app {

CanvasLayout LayOutCanvas(double viewportWidth, double viewportHeight, double devicePixelRatio) {
    CanvasLayout layout;
    const double height = std::max(viewportHeight, 1.0);
    const double width = std::min(std::max(viewportWidth, 1.0), std::max(height * kWidestAspect, 1.0));
    layout.cssWidth = width;
    layout.cssHeight = height;
    layout.cssLeft = std::max(viewportWidth - width, 0.0) / 2;
    layout.cssTop = 0;
    const double density = std::isfinite(devicePixelRatio) ? std::max(devicePixelRatio, 1.0) : 1.0;
    // A 360x800 viewport at ratio 4 gets scale min(4, 1080/360) = 3, so 1080x2400 pixels; the
    // outer max keeps wide canvases at 1 or more.
    const double scale = std::min(density, std::max(kReferenceWidth / width, 1.0));
    layout.pixelWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    layout.pixelHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    return layout;
}

}  // namespace app
