// The root of a user interface: a portrait reference area (1080 x 1920 canvas units by default) scaled to fit
// the screen whole, so the screen covers at least the reference area in both directions. Canvas units have
// their origin at the centre of the screen, x to the right and y up.
//   canvasPoint = (screenPixels - screenSize / 2) / scaleFactor
// Only a Canvas with no Canvas above it acts as one: a Canvas below another is an ordinary element of it.
// Adding the first Canvas to an engine sets up that engine's UiEventSystem; see UiEventSystem.h.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace engine {

class Engine;

class Canvas final : public Component {
  public:
    ~Canvas() override;

    Vector2 referenceResolution{1080, 1920};
    // Higher orders draw above lower ones and are hit-tested first; equal orders keep creation order.
    int sortingOrder = 0;

    // Screen pixels per canvas unit: min(screenWidth / referenceWidth, screenHeight / referenceHeight).
    float scaleFactor() const;
    // Size of the screen in canvas units; at least the reference resolution in both directions.
    Vector2 size() const;
    // The screen in canvas units, centred on the origin.
    Rect rect() const;
    Vector2 screenSize() const;

    Vector2 ScreenToCanvas(Vector2 screenPixels) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;
    // The canvas that acts for this one: the topmost Canvas at or above its object.
    Canvas* rootCanvas() const;
    bool isRootCanvas() const { return rootCanvas() == this; }

    // Pure form of scaleFactor(), for any screen and reference size; 1 for a degenerate reference.
    static float ScaleFactorFor(Vector2 screenSize, Vector2 referenceResolution);

  private:
    void OnAttached() override;

    Engine* engine_ = nullptr;
};

}  // namespace engine
