#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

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

// The component of exactly type T on the object, or null. Every UI component is final, so this finds what
// GetComponent<T> finds; comparing types costs a fraction of the dynamic_cast it makes, and the walks below
// ask it of every element a few times.
template <class T>
T* Find(const GameObject* go) {
    static_assert(std::is_final_v<T>);
    for (const auto& c : go->components())
        if (typeid(*c) == typeid(T))
            return static_cast<T*>(c.get());
    return nullptr;
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// Hit tests read only the images' rectangles: `forHits` leaves out texts and what only drawing needs.
void Visit(const Transform* t, const CanvasFrame& frame, Vector2 position, Vector2 scale, bool isCanvasObject,
           const Rect& clip, bool forHits, std::vector<UiDrawItem>& out) {
    const GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->isMarkedForDestroy())
        return;
    Rect canvasRect;
    if (isCanvasObject) {
        canvasRect = frame.canvas->rect();
    } else {
        const RectTransform* rt = Find<RectTransform>(go);
        Vector2 size = rt ? Mul(rt->size, scale) : Vector2{0, 0};
        canvasRect = Rect::Centered(position, {std::fabs(size.x), std::fabs(size.y)});
    }
    const Rect screenRect{canvasRect.x * frame.scaleFactor + frame.halfScreen.x,
                          canvasRect.y * frame.scaleFactor + frame.halfScreen.y,
                          canvasRect.width * frame.scaleFactor, canvasRect.height * frame.scaleFactor};
    const bool visible = Overlaps(screenRect, clip);
    auto emit = [&](UiDrawItem item) {
        item.canvas = frame.canvas;
        item.canvasRect = canvasRect;
        item.screenRect = screenRect;
        item.pixelScale = {std::fabs(scale.x) * frame.scaleFactor, std::fabs(scale.y) * frame.scaleFactor};
        item.clip = clip;
        out.push_back(item);
    };
    if (const Image* image = Find<Image>(go); image && image->enabled() && visible) {
        UiDrawItem item;
        item.image = image;
        if (!forHits) {
            item.color = image->effectiveColor();
            const float turn = t->localEulerAngles().z;
            item.rotation = turn > 180 ? turn - 360 : turn;
        }
        emit(item);
    }
    if (const Text* text = forHits ? nullptr : Find<Text>(go); text && text->enabled() && visible) {
        UiDrawItem item;
        item.text = text;
        item.color = text->color;
        emit(item);
    }
    const RectMask* mask = isCanvasObject ? nullptr : Find<RectMask>(go);
    const Rect childClip = mask && mask->enabled() ? Intersect(clip, screenRect) : clip;
    for (int i = 0; i < t->childCount(); ++i) {
        const Transform* child = t->GetChild(i);
        Vector3 p = child->localPosition();
        Vector3 s = child->localScale();
        Visit(child, frame, position + Mul(scale, {p.x, p.y}), Mul(scale, {s.x, s.y}), false, childClip,
              forHits, out);
    }
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {
    // Hit tests in play collect into these: room for the whole interface from the start.
    scratch_.reserve(kScratchRoom);
    roots_.reserve(kRootRoom);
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
    system->allCanvases_.push_back(canvas);
}

void UiEventSystem::OnCanvasRemoved(Engine& engine, Canvas* canvas) {
    UiEventSystem* system = SystemOf(&engine);
    if (!system)
        return;
    std::erase(system->allCanvases_, canvas);
    std::erase(system->roots_, canvas);
    if (system->allCanvases_.empty())
        std::erase_if(Systems(), [system](const auto& owned) { return owned.get() == system; });
}

const std::vector<Canvas*>& UiEventSystem::canvases() {
    roots_.clear();
    for (Canvas* c : allCanvases_)
        if (c->isRootCanvas())
            roots_.push_back(c);
    // Insertion sort: stable like std::stable_sort, but it needs no buffer, so a frame does not allocate.
    for (std::size_t i = 1; i < roots_.size(); ++i) {
        Canvas* c = roots_[i];
        std::size_t j = i;
        for (; j > 0 && roots_[j - 1]->sortingOrder > c->sortingOrder; --j)
            roots_[j] = roots_[j - 1];
        roots_[j] = c;
    }
    return roots_;
}

void UiEventSystem::Collect(std::vector<UiDrawItem>& out, bool forHits) {
    out.clear();
    for (const Canvas* c : canvases()) {
        const GameObject* go = c->gameObject();
        if (!go->activeInHierarchy() || go->isMarkedForDestroy())
            continue;
        CanvasFrame frame{c, c->scaleFactor(), c->screenSize() * 0.5f};
        Visit(c->transform(), frame, {0, 0}, {1, 1}, true, UiDrawItem::kNoClip, forHits, out);
    }
}

Button* UiEventSystem::HitButton(Vector2 screenPixels) {
    Collect(scratch_, true);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        if (!it->image || !it->image->raycastTarget || !it->screenRect.Contains(screenPixels) ||
            !it->clip.Contains(screenPixels))
            continue;
        const Transform* stop = it->canvas->transform();
        for (const Transform* t = it->image->transform(); t; t = t->parent()) {
            Button* button = Find<Button>(t->gameObject());
            if (button && button->enabled())
                return button->IsInteractable() ? button : nullptr;
            if (t == stop)
                break;
        }
        return nullptr;
    }
    return nullptr;
}

void UiEventSystem::ProcessPointer() {
    const InputState& input = engine_.input();
    if (input.pointerDown())
        pressed_.Reset(HitButton(input.pointerPosition()));
    if (input.pointerUp()) {
        Button* pressed = pressed_.get();
        pressed_.Reset();
        if (pressed && HitButton(input.pointerPosition()) == pressed)
            pressed->Click();
    }
}

void UiEventSystem::CollectDrawList(std::vector<UiDrawItem>& out) {
    out.clear();
    if (UiEventSystem* system = Current())
        system->Collect(out, false);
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
    screenPixels = rt->screenRect().center();
    return true;
}

}  // namespace engine
