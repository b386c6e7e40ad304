// The user interface of one engine: its canvases, their draw order, hit-testing and clicks.
//
// Set-up: none. The first Canvas added to an engine creates that engine's event system, which hooks
// Engine::afterInput; it goes away with the engine's last Canvas. Nothing needs to be added to a scene.
//
// Draw order: root canvases by sortingOrder (equal orders in creation order); within a canvas, depth first in
// hierarchy order: an object's Image, then its Text, then its children, so later siblings and deeper children
// draw on top. Inactive objects (and everything below them), disabled Images and Texts and objects marked for
// destruction are left out, and so is whatever a RectMask above it clips away entirely.
//
// Clicks: when the pointer goes down, the topmost raycast-target Image under it (reverse draw order) is hit,
// and the first enabled Button on its object or above it (up to the canvas) is pressed if it is interactable.
// A hit whose Button is not interactable, or that has no Button, swallows the press: nothing below it is
// pressed, as panels and disabled buttons block what lies behind them. The press becomes a click when the
// pointer is released over the same button (a press and release between two frames counts too). A point that
// a RectMask clips away hits nothing there.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Rect.h"

namespace engine {

class Button;
class Canvas;
class Engine;
class Image;
class Text;

// One thing to draw, in draw order. Exactly one of image and text is set.
struct UiDrawItem {
    const Image* image = nullptr;
    const Text* text = nullptr;
    const Canvas* canvas = nullptr;
    // The element's rectangle in canvas units and in screen pixels (origin bottom left).
    Rect canvasRect;
    Rect screenRect;
    // Screen pixels per canvas unit for this element (the canvas scale factor times its canvasScale); a font
    // size or shadow offset in canvas units times this is pixels.
    Vector2 pixelScale{1, 1};
    // The colour to draw with: the component's own colour (nothing is inherited from parents), for an image
    // dimmed as its button requires (Image::effectiveColor).
    Color color;
    // Screen pixels outside this rectangle are not drawn (the RectMasks above the element); without a mask,
    // a rectangle far larger than any screen.
    Rect clip = kNoClip;
    // An image's turn about the screen's normal, degrees anticlockwise: its own local rotation about Z. Its
    // children are placed as if it were not turned, and hits ignore it.
    float rotation = 0;

    static constexpr Rect kNoClip{-1e9f, -1e9f, 2e9f, 2e9f};
};

class UiEventSystem {
  public:
    explicit UiEventSystem(Engine& engine);
    ~UiEventSystem();
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The event system of the current engine; null while it has no Canvas.
    static UiEventSystem* Current();

    // Everything the current engine's canvases draw, in draw order (clears `out` first).
    static void CollectDrawList(std::vector<UiDrawItem>& out);
    // The button a press at this screen point would press: null when the topmost hit has no interactable
    // button, or nothing is hit.
    static Button* ButtonAt(Vector2 screenPixels);
    // The first button on an active object with this name whose button is enabled, in creation order.
    static Button* FindActiveButton(std::string_view objectName);
    // Centre of the button's element in screen pixels; false for a null button or one without a canvas.
    static bool ScreenPointOfButton(const Button* button, Vector2& screenPixels);

    Engine& engine() const { return engine_; }
    // Root canvases, in draw order.
    const std::vector<Canvas*>& canvases();
    // The button pressed and not yet released, or null.
    Button* pressedButton() const { return pressed_.get(); }

    // Called by Canvas.
    static void OnCanvasAdded(Engine& engine, Canvas* canvas);
    static void OnCanvasRemoved(Engine& engine, Canvas* canvas);

  private:
    void ProcessPointer();
    void Collect(std::vector<UiDrawItem>& out);
    Button* HitButton(Vector2 screenPixels);

    Engine& engine_;
    std::vector<Canvas*> allCanvases_;  // creation order, nested ones included
    std::vector<Canvas*> roots_;        // draw order
    static constexpr std::size_t kRootRoom = 64;
    Ref<Button> pressed_;
};

}  // namespace engine
