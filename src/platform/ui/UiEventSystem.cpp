/*
 * Turns the canvases of an engine into a draw list and pointer input into button clicks. Both
 * start from canvases(), which picks out and sorts the root canvases, and then walk the hierarchy:
 * Visit() lists elements from back to front, while Hit() searches from front to back and stops at
 * the first match. The two share Place() and ChildClip(), so what is drawn and what is hit agree
 * on position and clipping. Canvases create and destroy the systems through OnCanvasAdded() and
 * OnCanvasRemoved(), and the static queries act on the current engine's system.
 */
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

// One event system per engine that has canvases; usually one engine exists at a time.
std::vector<std::unique_ptr<UiEventSystem>>& Systems() {
    static std::vector<std::unique_ptr<UiEventSystem>> systems;
    return systems;
}

UiEventSystem* SystemOf(const Engine* engine) {
    for (const auto& system : Systems())
        if (&system->engine() == engine)
            return system.get();
    return nullptr;
}

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Values that are the same for a whole canvas, worked out once per walk instead of once per
// element.
struct CanvasFrame {
    const Canvas* canvas;
    float scaleFactor;
    Vector2 halfScreen;
};

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// The comparisons are strict, so rectangles that only share an edge, such as 0..10 and 10..20, do
// not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Where an element lies: its rectangle in canvas units and in screen pixels.
struct Placement {
    Rect canvasRect;
    Rect screenRect;
};

Placement Place(const GameObject* go, const CanvasFrame& frame, Vector2 position, Vector2 scale,
                bool isCanvasObject) {
    Placement placed;
    if (isCanvasObject) {
        placed.canvasRect = frame.canvas->rect();
    } else {
        const RectTransform* rt = go->GetComponent<RectTransform>();
        // An object without a RectTransform is a point of no size, but its position and scale
        // still carry over to its children.
        Vector2 size = rt ? Mul(rt->size, scale) : Vector2{0, 0};
        placed.canvasRect = Rect::Centered(position, {std::fabs(size.x), std::fabs(size.y)});
    }
    const Rect& r = placed.canvasRect;
    // The same mapping as Canvas::CanvasToScreen(), using the frame's stored values.
    placed.screenRect = {r.x * frame.scaleFactor + frame.halfScreen.x,
                         r.y * frame.scaleFactor + frame.halfScreen.y, r.width * frame.scaleFactor,
                         r.height * frame.scaleFactor};
    return placed;
}

// What the element's children are clipped to.
Rect ChildClip(const GameObject* go, bool isCanvasObject, const Rect& clip, const Rect& screenRect) {
    // A RectMask on the canvas object itself has no effect.
    const RectMask* mask = isCanvasObject ? nullptr : go->GetComponent<RectMask>();
    return mask && mask->enabled() ? Intersect(clip, screenRect) : clip;
}

void Visit(const Transform* t, const CanvasFrame& frame, Vector2 position, Vector2 scale, bool isCanvasObject,
           const Rect& clip, std::vector<UiDrawItem>& out) {
    const GameObject* go = t->gameObject();
    // Returning here drops the whole subtree. Checking activeSelf() is enough because the callers
    // check activeInHierarchy() for the canvas and the recursion has checked each level in
    // between.
    if (!go->activeSelf() || go->isMarkedForDestroy())
        return;
    const Placement placed = Place(go, frame, position, scale, isCanvasObject);
    // Decides only about this element's own image and text. The children are visited either way,
    // since they may reach beyond their parent's rectangle.
    const bool visible = Overlaps(placed.screenRect, clip);
    auto emit = [&](UiDrawItem item) {
        item.canvas = frame.canvas;
        item.canvasRect = placed.canvasRect;
        item.screenRect = placed.screenRect;
        item.pixelScale = {std::fabs(scale.x) * frame.scaleFactor, std::fabs(scale.y) * frame.scaleFactor};
        item.clip = clip;
        out.push_back(item);
    };
    if (const Image* image = go->GetComponent<Image>(); image && image->enabled() && visible) {
        UiDrawItem item;
        item.image = image;
        item.color = image->effectiveColor();
        const float turn = t->localEulerAngles().z;
        // Maps angles above 180 to the shorter negative turn: 350 becomes -10, while 90 stays 90.
        item.rotation = turn > 180 ? turn - 360 : turn;
        emit(item);
    }
    if (const Text* text = go->GetComponent<Text>(); text && text->enabled() && visible) {
        UiDrawItem item;
        item.text = text;
        item.color = text->color;
        emit(item);
    }
    const Rect childClip = ChildClip(go, isCanvasObject, clip, placed.screenRect);
    for (int i = 0; i < t->childCount(); ++i) {
        const Transform* child = t->GetChild(i);
        Vector3 p = child->localPosition();
        Vector3 s = child->localScale();
        // Position and scale are passed down ready combined, so a child needs one step instead of
        // a climb to the canvas. The parent's combined scale applies to the child's offset: 100 +
        // 2 * 10 = 120 for a child at 10 below a parent at 100 with scale 2.
        Visit(child, frame, position + Mul(scale, {p.x, p.y}), Mul(scale, {s.x, s.y}), false, childClip, out);
    }
}

// The topmost raycast-target image that Visit would list under `point` in this subtree: its draw order
// walked backwards (the children last to first, then the element's own image), up to the first hit, so a
// press neither lists the interface nor looks at what lies below the image it hits.
const Image* Hit(const Transform* t, const CanvasFrame& frame, Vector2 position, Vector2 scale,
                 bool isCanvasObject, const Rect& clip, Vector2 point) {
    const GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->isMarkedForDestroy())
        return nullptr;
    const Placement placed = Place(go, frame, position, scale, isCanvasObject);
    const Rect childClip = ChildClip(go, isCanvasObject, clip, placed.screenRect);
    // Children are drawn over their parent and later siblings over earlier ones, so the last child
    // is asked first and the element's own image only after them all.
    for (int i = t->childCount() - 1; i >= 0; --i) {
        const Transform* child = t->GetChild(i);
        Vector3 p = child->localPosition();
        Vector3 s = child->localScale();
        if (const Image* hit = Hit(child, frame, position + Mul(scale, {p.x, p.y}), Mul(scale, {s.x, s.y}),
                                   false, childClip, point))
            return hit;
    }
    const Image* image = go->GetComponent<Image>();
    // The point must lie in both the element and its clip: an image that is partly masked catches
    // the pointer only where it shows.
    if (image && image->enabled() && image->raycastTarget && Overlaps(placed.screenRect, clip) &&
        placed.screenRect.Contains(point) && clip.Contains(point))
        return image;
    return nullptr;
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {
    // Hit tests in play sort the canvases into this: room for them all from the start.
    roots_.reserve(kRootRoom);
    // The callback captures this, which is why the class cannot be copied and the destructor has
    // to remove it.
    engine_.afterInput.Add(this, [this] { ProcessPointer(); });
}

UiEventSystem::~UiEventSystem() {
    engine_.afterInput.RemoveAll(this);
}

UiEventSystem* UiEventSystem::Current() {
    return SystemOf(Engine::Current());
}

void UiEventSystem::OnCanvasAdded(Engine& engine, Canvas* canvas) {
    UiEventSystem* system = SystemOf(&engine);
    if (!system) {
        Systems().push_back(std::make_unique<UiEventSystem>(engine));
        system = Systems().back().get();
    }
    // Appending keeps creation order, which the stable sort in canvases() relies on for equal
    // sorting orders.
    system->allCanvases_.push_back(canvas);
}

void UiEventSystem::OnCanvasRemoved(Engine& engine, Canvas* canvas) {
    UiEventSystem* system = SystemOf(&engine);
    if (!system)
        return;
    std::erase(system->allCanvases_, canvas);
    // roots_ keeps its contents between calls to canvases(), so the canvas must leave it too or a
    // dangling pointer would stay behind.
    std::erase(system->roots_, canvas);
    if (system->allCanvases_.empty())
        std::erase_if(Systems(), [system](const auto& owned) { return owned.get() == system; });
}

// Rebuilt on each call, because parents and sorting orders can change at any time. The returned
// reference is to roots_, so its contents hold only until the next call or the removal of a
// canvas.
const std::vector<Canvas*>& UiEventSystem::canvases() {
    roots_.clear();
    for (Canvas* c : allCanvases_)
        if (c->isRootCanvas())
            roots_.push_back(c);
    // Insertion sort: stable like std::stable_sort, but it needs no buffer, so a frame does not allocate.
    for (std::size_t i = 1; i < roots_.size(); ++i) {
        Canvas* c = roots_[i];
        std::size_t j = i;
        // The strict comparison leaves equal orders in place: with orders 5, 0, 5 the 0 moves to
        // the front and the two 5s keep their sequence.
        for (; j > 0 && roots_[j - 1]->sortingOrder > c->sortingOrder; --j)
            roots_[j] = roots_[j - 1];
        roots_[j] = c;
    }
    return roots_;
}

void UiEventSystem::Collect(std::vector<UiDrawItem>& out) {
    out.clear();
    for (const Canvas* c : canvases()) {
        const GameObject* go = c->gameObject();
        if (!go->activeInHierarchy() || go->isMarkedForDestroy())
            continue;
        CanvasFrame frame{c, c->scaleFactor(), c->screenSize() * 0.5f};
        // The walk starts at the origin with scale 1 and does not read the canvas object's own
        // position or scale, matching where RectTransform's climb stops.
        Visit(c->transform(), frame, {0, 0}, {1, 1}, true, UiDrawItem::kNoClip, out);
    }
}

Button* UiEventSystem::HitButton(Vector2 screenPixels) {
    const std::vector<Canvas*>& roots = canvases();
    // Backwards, because the canvas drawn last is in front. One without a hit lets the point
    // through to the canvas behind it.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const Canvas* c = *it;
        const GameObject* go = c->gameObject();
        if (!go->activeInHierarchy() || go->isMarkedForDestroy())
            continue;
        CanvasFrame frame{c, c->scaleFactor(), c->screenSize() * 0.5f};
        const Image* image =
            Hit(c->transform(), frame, {0, 0}, {1, 1}, true, UiDrawItem::kNoClip, screenPixels);
        if (!image)
            continue;
        const Transform* stop = c->transform();
        for (const Transform* t = image->transform(); t; t = t->parent()) {
            Button* button = t->gameObject()->GetComponent<Button>();
            // A disabled button is passed over and the climb goes on, but the first enabled one
            // settles the result even when it cannot be pressed.
            if (button && button->enabled())
                return button->IsInteractable() ? button : nullptr;
            // Tested after the lookup, so a Button on the canvas object still counts and one above
            // it does not.
            if (t == stop)
                break;
        }
        return nullptr;
    }
    return nullptr;
}

void UiEventSystem::ProcessPointer() {
    const InputState& input = engine_.input();
    // Down is handled before up, so that a press and release reported in the same frame still make
    // a click.
    if (input.pointerDown())
        pressed_.Reset(HitButton(input.pointerPosition()));
    if (input.pointerUp()) {
        Button* pressed = pressed_.get();
        // Cleared before Click() runs, so listeners already see no pressed button.
        pressed_.Reset();
        // The second hit test also checks the button's state again: one that stopped being
        // interactable during the press is not returned and gets no click.
        if (pressed && HitButton(input.pointerPosition()) == pressed)
            pressed->Click();
    }
}

void UiEventSystem::CollectDrawList(std::vector<UiDrawItem>& out) {
    // Cleared even when there is no system, so the caller is not left with an earlier list.
    out.clear();
    if (UiEventSystem* system = Current())
        system->Collect(out);
}

Button* UiEventSystem::ButtonAt(Vector2 screenPixels) {
    UiEventSystem* system = Current();
    return system ? system->HitButton(screenPixels) : nullptr;
}

Button* UiEventSystem::FindActiveButton(std::string_view objectName) {
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    for (const auto& go : engine->objects()) {
        if (!go->activeInHierarchy() || go->isMarkedForDestroy() || go->name() != objectName)
            continue;
        // A matching name without an enabled button does not end the search. The interactable flag
        // is not looked at, so the button returned may still ignore clicks.
        if (Button* button = go->GetComponent<Button>(); button && button->enabled())
            return button;
    }
    return nullptr;
}

bool UiEventSystem::ScreenPointOfButton(const Button* button, Vector2& screenPixels) {
    if (!button)
        return false;
    const RectTransform* rt = RectTransform::Of(button->gameObject());
    if (!rt || !rt->canvas())
        return false;
    // Written only on success. The point is purely geometric: another image may cover it or a mask
    // may clip it, so ButtonAt() need not return this button there.
    screenPixels = rt->screenRect().center();
    return true;
}

}  // namespace engine
