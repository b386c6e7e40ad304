/*
 * Checks how interface elements are laid out, drawn and clicked, without a renderer: tests build a
 * small tree of objects under a canvas and read rectangles, draw lists or the button under a
 * point. Elements are placed in canvas units around the centre of the canvas, while pointer input
 * and hit queries use screen pixels, so points pass through a conversion first. Pointer events go
 * to the engine's input and take effect when a frame is stepped; clicks then arrive in a list of
 * button names kept by the fixture. Larger behaviours are tables of cases that share one test
 * body.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"

namespace engine {
namespace {

constexpr float kTolerance = 1e-3f;

void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

void ExpectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.width, expected.width, kTolerance);
    EXPECT_NEAR(actual.height, expected.height, kTolerance);
}

// Gives each test a fresh root canvas, helpers that build elements on it and a record of clicks.
// The helpers assume the default screen size; tests that change it compute their own expected
// pixels.
class UiTest : public test::EngineFixture {
  protected:
    void SetUp() override { canvas = GameObject::Create("Canvas")->AddComponent<Canvas>(); }

    // An element with a raycast-target image, centred at `position` (canvas units) under `parent`.
    GameObject* Panel(std::string name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        // A null parent means the fixture's canvas, so the element always ends up below some
        // transform.
        GameObject* go = GameObject::Create(std::move(name), parent ? parent : canvas->transform());
        go->AddComponent<Image>();
        RectTransform* rt = RectTransform::Of(go);
        rt->size = size;
        rt->SetLocalPosition(position);
        return go;
    }
    // Each click appends the button's name to `clicks`, so a test can check both which button
    // fired and how often. The name is passed to Panel as a copy because the handler still needs
    // it.
    Button* ButtonPanel(std::string name, Vector2 position, Vector2 size, Transform* parent = nullptr) {
        GameObject* go = Panel(name, position, size, parent);
        Button* button = go->AddComponent<Button>();
        button->onClick.Add(this, [this, name] { clicks.push_back(name); });
        return button;
    }
    // Canvas point to screen pixels on the default 1080 x 1920 screen, where one unit is one pixel.
    static Vector2 Screen(Vector2 canvasPoint) { return canvasPoint + Vector2{540, 960}; }
    void Press(Vector2 canvasPoint) {
        // The event alone changes nothing a test can see; the frame that follows lets the event
        // system act on it.
        e.input().PointerDown(Screen(canvasPoint));
        Step();
    }
    void Release(Vector2 canvasPoint) {
        e.input().PointerUp(Screen(canvasPoint));
        Step();
    }
    // Turns "no button" into text, so that a table can expect "none" and a failure prints names
    // instead of addresses.
    static std::string NameOf(const Button* b) { return b ? b->gameObject()->name() : "none"; }

    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

struct ScreenCase {
    int width, height;
    float scale;
    Vector2 canvasSize;
};

// GoogleTest finds this overload by the parameter's type and uses it in failure messages, in place
// of a dump of the raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class CanvasScaleTest : public UiTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScaleTest, FitsTheReferenceAreaAndMapsScreenPoints) {
    const ScreenCase& c = GetParam();
    // The canvas already exists and no frame is stepped afterwards, so scale and size must follow
    // the current screen at once.
    e.input().SetScreenSize(c.width, c.height);
    // The factor is the smaller of the two ratios to the reference area, which therefore always
    // fits. For 1920 x 1080 against 1080 x 1920 the ratios are 1.778 and 0.5625; 0.5625 wins, and
    // the canvas becomes 1920 / 0.5625 = 3413.333 by 1080 / 0.5625 = 1920 units.
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    ExpectNear(canvas->size(), c.canvasSize);
    ExpectNear(canvas->rect(), Rect::Centered({0, 0}, c.canvasSize));

    const Vector2 screen{static_cast<float>(c.width), static_cast<float>(c.height)};
    // The canvas origin is the middle of the screen, and screen point (0, 0) is the corner where
    // both canvas coordinates are lowest.
    ExpectNear(canvas->ScreenToCanvas(screen * 0.5f), {0, 0});
    ExpectNear(canvas->ScreenToCanvas({0, 0}), c.canvasSize * -0.5f);
    ExpectNear(canvas->ScreenToCanvas(screen), c.canvasSize * 0.5f);
    // An off-centre point with unequal coordinates must survive the round trip, which a swapped
    // axis or a wrong offset in one direction would break.
    ExpectNear(canvas->CanvasToScreen(canvas->ScreenToCanvas({123, 45})), {123, 45});
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaleTest,
                         testing::Values(ScreenCase{1080, 1920, 1.0f, {1080, 1920}},
                                         ScreenCase{540, 960, 0.5f, {1080, 1920}},
                                         ScreenCase{1080, 2400, 1.0f, {1080, 2400}},          // taller phone
                                         ScreenCase{1440, 1920, 1.0f, {1440, 1920}},          // wider tablet
                                         ScreenCase{1920, 1080, 0.5625f, {3413.333f, 1920}},  // landscape
                                         ScreenCase{720, 1280, 0.666667f, {1080, 1920}}));

TEST(CanvasScaleFactorTest, DegenerateReferenceGivesOne) {
    // A zero or negative reference, or a screen without area, gives 1 instead of a division by
    // zero or a factor of 0 that would collapse the canvas.
    EXPECT_EQ(Canvas::ScaleFactorFor({1080, 1920}, {0, 1920}), 1.0f);
    EXPECT_EQ(Canvas::ScaleFactorFor({1080, 1920}, {-5, -5}), 1.0f);
    EXPECT_EQ(Canvas::ScaleFactorFor({0, 0}, {1080, 1920}), 1.0f);
}

TEST(RectTest, ContainsIncludesLowerEdgesOnly) {
    Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_TRUE(r.Contains({39.9f, 59.9f}));
    // The far edges are 10 + 30 = 40 and 20 + 40 = 60, and both are outside. Two rectangles that
    // share an edge therefore never both claim a point on it.
    EXPECT_FALSE(r.Contains({40, 30}));
    EXPECT_FALSE(r.Contains({20, 60}));
    EXPECT_FALSE(r.Contains({9.9f, 30}));
}

TEST_F(UiTest, ElementRectsCombineParentPositionsAndScales) {
    GameObject* parent = Panel("parent", {100, 200}, {300, 300});
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = Panel("child", {10, -10}, {50, 20}, parent->transform());
    RectTransform* rt = RectTransform::Of(child);

    EXPECT_EQ(rt->canvas(), canvas);
    // The parent's scale applies to the child's offset as well as its size: 100 + 2 * 10 = 120 and
    // 200 - 2 * 10 = 180, with 50 x 20 growing to 100 x 40.
    ExpectNear(rt->canvasPosition(), {120, 180});
    ExpectNear(rt->canvasScale(), {2, 2});
    ExpectNear(rt->canvasRect(), Rect::Centered({120, 180}, {100, 40}));
    // The element's own rectangle ignores position and scale; it is the plain size centred on the
    // origin.
    ExpectNear(rt->rect(), Rect{-25, -10, 50, 20});

    e.input().SetScreenSize(540, 960);
    // This screen halves each canvas unit and has its centre at (270, 480): 270 + 120 / 2 = 330
    // and 480 + 180 / 2 = 570.
    ExpectNear(rt->screenRect(), Rect::Centered({330, 570}, {50, 20}));
}

TEST_F(UiTest, CanvasObjectCoversTheScreenAndNestedCanvasesActAsElements) {
    // On the canvas's own object the rectangle is that of the canvas, though no size was set here.
    canvas->gameObject()->AddComponent<RectTransform>();
    ExpectNear(RectTransform::Of(canvas->gameObject())->canvasRect(), canvas->rect());

    GameObject* inner = Panel("inner", {50, 0}, {10, 10});
    Canvas* nested = inner->AddComponent<Canvas>();
    GameObject* leaf = Panel("leaf", {5, 5}, {10, 10}, inner->transform());
    // A canvas below another one does not start a new coordinate space. Its children still measure
    // from the outer canvas, so the leaf lies at 50 + 5 = 55.
    EXPECT_EQ(nested->rootCanvas(), canvas);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(RectTransform::Of(leaf)->canvas(), canvas);
    ExpectNear(RectTransform::Of(leaf)->canvasPosition(), {55, 5});
}

TEST_F(UiTest, ElementWithoutCanvasHasNoScreenRect) {
    GameObject* loose = GameObject::Create("loose");
    loose->AddComponent<Image>();
    // Without a canvas there is no mapping to the screen: the rectangle is empty, and the button
    // lookup below reports failure through its return value.
    EXPECT_EQ(RectTransform::Of(loose)->canvas(), nullptr);
    EXPECT_EQ(RectTransform::Of(loose)->screenRect(), Rect{});
    Vector2 point;
    EXPECT_FALSE(UiEventSystem::ScreenPointOfButton(loose->AddComponent<Button>(), point));
}

TEST_F(UiTest, DrawListFollowsCanvasOrderThenHierarchy) {
    GameObject* back = Panel("back", {0, 0}, {100, 100});
    // The text sits on the same object as an image. It must be drawn after that image and before
    // the object's children.
    back->AddComponent<Text>()->text = "label";
    Panel("backChild", {0, 0}, {10, 10}, back->transform());
    Panel("front", {0, 0}, {100, 100});
    GameObject* hidden = Panel("hidden", {0, 0}, {100, 100});
    Panel("underHidden", {0, 0}, {10, 10}, hidden->transform());
    // Leaves out the whole branch, so "underHidden" disappears although it is active itself.
    hidden->SetActive(false);
    Panel("disabledImage", {0, 0}, {10, 10})->GetComponent<Image>()->SetEnabled(false);

    Canvas* overlay = GameObject::Create("Overlay")->AddComponent<Canvas>();
    overlay->sortingOrder = 5;
    Panel("popup", {0, 0}, {10, 10}, overlay->transform());
    Canvas* lower = GameObject::Create("Lower")->AddComponent<Canvas>();
    // Made last but drawn first: the sorting order decides between canvases, not the order of
    // creation.
    lower->sortingOrder = -1;
    Panel("background", {0, 0}, {10, 10}, lower->transform());

    std::vector<UiDrawItem> items;
    UiEventSystem::CollectDrawList(items);
    std::vector<std::string> order;
    // An item stands for either an image or a text, so the name is read from whichever pointer is
    // set.
    for (const UiDrawItem& item : items)
        order.push_back((item.text ? "text:" : "") +
                        (item.image ? item.image->gameObject() : item.text->gameObject())->name());
    EXPECT_EQ(order,
              (std::vector<std::string>{"background", "back", "text:back", "backChild", "front", "popup"}));
}

TEST_F(UiTest, DrawItemsCarryScreenRectsScalesAndOwnColours) {
    e.input().SetScreenSize(540, 960);
    GameObject* parent = Panel("parent", {0, 0}, {100, 100});
    parent->GetComponent<Image>()->color = {1, 0, 0, 0.25f};
    parent->transform()->SetLocalScale({2, 3, 1});
    GameObject* child = Panel("child", {10, 0}, {20, 20}, parent->transform());
    child->GetComponent<Image>()->color = {0, 1, 0, 1};
    Text* text = child->AddComponent<Text>();
    text->color = {0, 0, 1, 0.5f};

    std::vector<UiDrawItem> items;
    UiEventSystem::CollectDrawList(items);
    // The parent's image is item 0, the child's image item 1 and the child's text item 2.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].image, child->GetComponent<Image>());
    // The parent's scale of (2, 3) moves the child from x = 10 to 20 and stretches 20 x 20 to 40 x
    // 60.
    ExpectNear(items[1].canvasRect, Rect::Centered({20, 0}, {40, 60}));
    ExpectNear(items[1].screenRect, Rect::Centered({280, 480}, {20, 30}));
    // Combines the element's scale with that of the screen: 2 * 0.5 = 1 and 3 * 0.5 = 1.5 pixels
    // per unit.
    ExpectNear(items[1].pixelScale, {1, 1.5f});
    EXPECT_EQ(items[1].color, (Color{0, 1, 0, 1}));  // nothing inherited from the translucent parent
    EXPECT_EQ(items[2].text, text);
    EXPECT_EQ(items[2].color, text->color);
}

TEST_F(UiTest, MasksClipWhatIsDrawnAndHitAndNestInsideEachOther) {
    // Screen pixels are canvas units here: the centre is (540, 960).
    GameObject* outer = Panel("outer", {0, 0}, {200, 200});
    outer->AddComponent<RectMask>();
    // The outer mask shows x from -100 to 100 and this one from 50 to 150, so what lies inside
    // both shows only from 50 to 100.
    GameObject* inner = Panel("inner", {100, 0}, {100, 100}, outer->transform());
    inner->AddComponent<RectMask>();
    Button* half = ButtonPanel("half", {-25, 0}, {100, 40}, inner->transform());  // straddles both edges
    ButtonPanel("gone", {400, 0}, {50, 50}, outer->transform());                  // wholly outside
    GameObject* turned = Panel("turned", {0, 60}, {20, 20}, outer->transform());
    // The turned element is there for its angle, which the draw item must carry in degrees.
    turned->transform()->SetLocalEulerAngles({0, 0, 30});

    std::vector<UiDrawItem> items;
    UiEventSystem::CollectDrawList(items);
    std::vector<std::string> names;
    for (const UiDrawItem& item : items)
        names.push_back(item.image->gameObject()->name());
    // "gone" lies wholly outside the outer mask and gets no draw item at all, not one with an
    // empty clip.
    EXPECT_EQ(names, (std::vector<std::string>{"outer", "inner", "half", "turned"}));
    EXPECT_EQ(items[0].clip, UiDrawItem::kNoClip);  // a mask does not clip its own element
    ExpectNear(items[1].clip, Rect::Centered({540, 960}, {200, 200}));
    // The overlap runs from x 50 to 100 and y -50 to 50 in canvas units. Adding the centre (540,
    // 960) gives the corner (590, 910) and the size 50 x 100.
    ExpectNear(items[2].clip, Rect{590, 910, 50, 100});  // where both masks let it show
    EXPECT_NEAR(items[3].rotation, 30, kTolerance);
    EXPECT_EQ(items[0].rotation, 0);

    // The button is hit only where both masks let it show.
    struct Case {
        Vector2 canvasPoint;
        bool hits;
    };
    // The button itself spans x from 25 to 125, so all three points lie on it. At 60 both masks
    // show it, at 40 the inner mask cuts it off and at 110 the outer one does.
    for (const Case c : {Case{{60, 0}, true}, Case{{40, 0}, false}, Case{{110, 0}, false}})
        EXPECT_EQ(UiEventSystem::ButtonAt(Screen(c.canvasPoint)) == half, c.hits) << c.canvasPoint.x;
    EXPECT_EQ(UiEventSystem::ButtonAt(Screen({400, 0})), nullptr);
}

TEST_F(UiTest, TargetGraphicOfNonInteractableButtonIsDimmed) {
    Button* button = ButtonPanel("button", {0, 0}, {100, 100});
    Image* image = button->GetComponent<Image>();
    image->color = {1, 0.5f, 0.25f, 1};
    // No target was set, so the button has taken the image on its own object.
    ASSERT_EQ(button->targetGraphic(), image);
    EXPECT_EQ(image->effectiveColor(), image->color);

    button->interactable = false;
    Color dimmed = image->effectiveColor();
    EXPECT_NEAR(dimmed.r, Image::kDisabledTint.r, 1e-6f);
    // The tint multiplies each channel of the image's own colour. Red and alpha start at 1 and so
    // show the tint itself, while green starts at 0.5 and shows half of it.
    EXPECT_NEAR(dimmed.g, 0.5f * Image::kDisabledTint.g, 1e-6f);
    EXPECT_NEAR(dimmed.a, Image::kDisabledTint.a, 1e-6f);

    Image* other = Panel("other", {0, 0}, {10, 10})->GetComponent<Image>();
    // The button is still non-interactable, so dimming must move with the target: the old image
    // gets its own colour back and the new one is dimmed.
    button->SetTargetGraphic(other);
    EXPECT_EQ(image->effectiveColor(), image->color);
    EXPECT_NE(other->effectiveColor(), other->color);
}

TEST_F(UiTest, FillIsClampedOnlyWithAFillMethod) {
    Image* image = Panel("bar", {0, 0}, {10, 10})->GetComponent<Image>();
    image->fillAmount = 1.7f;
    // Until a fill method is chosen the image is drawn whole and the amount is ignored, as the 0.3
    // below shows.
    EXPECT_EQ(image->drawnFill(), 1.0f);
    image->fillAmount = 0.3f;
    EXPECT_EQ(image->drawnFill(), 1.0f);
    image->fillMethod = Image::FillMethod::Horizontal;
    EXPECT_EQ(image->drawnFill(), 0.3f);
    image->fillAmount = -2;
    // Clamping happens on reading: the field accepts -2, and only the drawn amount is held between
    // 0 and 1.
    EXPECT_EQ(image->drawnFill(), 0.0f);
}

// Button "low" at the centre, button "high" overlapping its right half, drawn later (on top).
struct HitCase {
    const char* name;
    // Changes the two buttons before the query; null leaves them as built.
    std::function<void(Button* low, Button* high)> setup;
    Vector2 point;
    const char* expected;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

// A 100 x 100 button "inner" at `position` under `parent`.
void InnerButton(Transform* parent, Vector2 position) {
    GameObject* go = GameObject::Create("inner", parent);
    go->AddComponent<Image>();
    go->AddComponent<Button>();
    RectTransform::Of(go)->size = {100, 100};
    go->transform()->SetLocalPosition({position.x, position.y, 0});
}

class HitTest : public UiTest, public testing::WithParamInterface<HitCase> {};

TEST_P(HitTest, TopmostHitDecides) {
    const HitCase& c = GetParam();
    // "low" covers x from -200 to 200 and "high" from 0 to 400. Points at x = 100 therefore lie on
    // both, and points at x = -150 on "low" alone.
    Button* low = ButtonPanel("low", {0, 0}, {400, 400});
    Button* high = ButtonPanel("high", {200, 0}, {400, 400});
    if (c.setup)
        c.setup(low, high);
    EXPECT_EQ(NameOf(UiEventSystem::ButtonAt(Screen(c.point))), c.expected);
}

// The topmost active image that takes raycasts decides the result, even when it leads to no usable
// button; the search does not go on to what lies beneath. Turning off the image or its raycast
// flag lets the point through, while turning off only the button does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    testing::Values(HitCase{"OnlyLow", nullptr, {-150, 0}, "low"},
                    HitCase{"OverlapGoesToLaterSibling", nullptr, {100, 0}, "high"},
                    HitCase{"OutsideBoth", nullptr, {0, 300}, "none"},
                    HitCase{"NonInteractableOnTopSwallows",
                            [](Button*, Button* h) { h->interactable = false; },
                            {100, 0},
                            "none"},
                    HitCase{"DisabledButtonLetsItsImageBlock",
                            [](Button*, Button* h) { h->SetEnabled(false); },
                            {100, 0},
                            "none"},
                    HitCase{"ImageNotRaycastTargetPassesThrough",
                            [](Button*, Button* h) { h->GetComponent<Image>()->raycastTarget = false; },
                            {100, 0},
                            "low"},
                    HitCase{"DisabledImagePassesThrough",
                            [](Button*, Button* h) { h->GetComponent<Image>()->SetEnabled(false); },
                            {100, 0},
                            "low"},
                    HitCase{"InactiveButtonIgnored",
                            [](Button*, Button* h) { h->gameObject()->SetActive(false); },
                            {100, 0},
                            "low"},
                    HitCase{"InactiveParentHidesChildren",
                            [](Button* l, Button*) { l->gameObject()->SetActive(false); },
                            {-150, 0},
                            "none"},
                    HitCase{"LaterSiblingOrderChange",
                            [](Button* l, Button*) { l->transform()->SetSiblingIndex(1); },
                            {100, 0},
                            "low"},
                    HitCase{"ChildImageBubblesToButton",
                            [](Button* l, Button*) {
                                // The icon has no button of its own, so the hit is handed up to
                                // its parent. It lies on "low" clear of "high", which leaves only
                                // the icon and its parent in play.
                                GameObject* icon = GameObject::Create("icon", l->transform());
                                icon->AddComponent<Image>();
                                RectTransform::Of(icon)->size = {50, 50};
                                icon->transform()->SetLocalPosition({-150, 150, 0});
                            },
                            {-150, 150},
                            "low"},
                    HitCase{"ChildButtonDrawsOverItsParent",
                            [](Button* l, Button*) {
                                InnerButton(l->transform(), {-150, 0});
                            },
                            {-150, 0},
                            "inner"},
                    HitCase{"LaterSiblingCoversAnEarlierSiblingsChild",
                            [](Button* l, Button*) {
                                // The child is drawn over "low", but "high" comes after the whole
                                // branch of "low" and covers it at x = 150.
                                InnerButton(l->transform(), {150, 0});
                            },
                            {150, 0},
                            "high"},
                    HitCase{"PlainPanelOnTopBlocks",
                            [](Button*, Button* h) {
                                GameObject* panel = GameObject::Create("panel", h->transform()->parent());
                                // Fully transparent, yet it still blocks: hits depend on the
                                // raycast flag and not on the colour.
                                panel->AddComponent<Image>()->color = Color::clear();
                                RectTransform::Of(panel)->size = {1080, 1920};
                            },
                            {-150, 0},
                            "none"},
                    HitCase{"LowerCanvasOrderLoses",
                            [](Button*, Button* h) {
                                // Created after the first canvas, yet below it by its order.
                                Canvas* back = GameObject::Create("Back")->AddComponent<Canvas>();
                                back->sortingOrder = -1;
                                h->transform()->SetParent(back->transform(), false);
                                // Puts "high" squarely over the tested point, so only the lower
                                // order of its canvas can let "low" win.
                                h->transform()->SetLocalPosition({-150, 0, 0});
                            },
                            {-150, 0},
                            "low"}));

struct ClickCase {
    const char* name;
    Vector2 down;
    Vector2 up;
    // When set, press and release both arrive before a single frame is stepped.
    bool sameFrame;
    std::vector<std::string> expected;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ClickTest : public UiTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, ClickNeedsPressAndReleaseOverTheSameButton) {
    const ClickCase& c = GetParam();
    ButtonPanel("a", {-300, 0}, {200, 200});
    ButtonPanel("b", {300, 0}, {200, 200});
    if (c.sameFrame) {
        // Both events wait for the same frame. A quick tap must still count as a click, although
        // no frame ever sees the pointer held down.
        e.input().PointerDown(Screen(c.down));
        e.input().PointerUp(Screen(c.up));
        Step();
    } else {
        Press(c.down);
        EXPECT_TRUE(clicks.empty()) << "no click on press";
        // The pointer is held for some frames; that alone must neither click nor lose the press.
        Step(3);
        Release(c.up);
    }
    // One more frame shows that the click comes neither late nor twice.
    Step();
    EXPECT_EQ(clicks, c.expected);
}

// A release may drift within the button, as from (-300, 0) to (-290, 10), and still click.
// Releasing elsewhere, or starting the press elsewhere, gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ClickTest,
                         testing::Values(ClickCase{"PressReleaseSame", {-300, 0}, {-290, 10}, false, {"a"}},
                                         ClickCase{"ReleaseOverOther", {-300, 0}, {300, 0}, false, {}},
                                         ClickCase{"ReleaseOutside", {-300, 0}, {0, 500}, false, {}},
                                         ClickCase{"PressOutsideReleaseOver", {0, 500}, {300, 0}, false, {}},
                                         ClickCase{"TapBetweenFrames", {300, 0}, {300, 0}, true, {"b"}}));

TEST_F(UiTest, ButtonTurnedNonInteractableWhilePressedDoesNotClick) {
    Button* button = ButtonPanel("a", {0, 0}, {200, 200});
    Press({0, 0});
    EXPECT_EQ(UiEventSystem::Current()->pressedButton(), button);
    // Changed between press and release, so the state has to be checked again at the release.
    button->interactable = false;
    Release({0, 0});
    EXPECT_TRUE(clicks.empty());
    // The press is forgotten even though no click came of it; otherwise it could pair with a later
    // release.
    EXPECT_EQ(UiEventSystem::Current()->pressedButton(), nullptr);
}

TEST_F(UiTest, ClickRequiresInteractableEnabledAndActive) {
    Button* button = ButtonPanel("a", {0, 0}, {200, 200});
    button->Click();
    button->interactable = false;
    button->Click();
    button->interactable = true;
    button->SetEnabled(false);
    button->Click();
    button->SetEnabled(true);
    button->gameObject()->SetActive(false);
    button->Click();
    // Of the four calls only the first counts. The button is made interactable and enabled again
    // in between, so each later call is stopped by one cause alone.
    EXPECT_EQ(clicks, (std::vector<std::string>{"a"}));
}

TEST_F(UiTest, InactiveCanvasTakesNoClicks) {
    ButtonPanel("a", {0, 0}, {200, 200});
    canvas->gameObject()->SetActive(false);
    Press({0, 0});
    Release({0, 0});
    EXPECT_TRUE(clicks.empty());
    std::vector<UiDrawItem> items;
    UiEventSystem::CollectDrawList(items);
    EXPECT_TRUE(items.empty());
}

TEST_F(UiTest, FindsActiveButtonByNameAndItsScreenCentre) {
    Button* hiddenCopy = ButtonPanel("Button_Restart", {-300, 0}, {100, 100});
    // The hidden copy has the same name and was created first, so a search that ignored the active
    // state would return it.
    hiddenCopy->gameObject()->SetActive(false);
    GameObject* parent = Panel("board", {0, -400}, {600, 600});
    Button* shown = ButtonPanel("Button_Restart", {100, 50}, {100, 100}, parent->transform());

    EXPECT_EQ(UiEventSystem::FindActiveButton("Button_Restart"), shown);
    EXPECT_EQ(UiEventSystem::FindActiveButton("ButtonShowShop"), nullptr);
    Vector2 point;
    ASSERT_TRUE(UiEventSystem::ScreenPointOfButton(shown, point));
    // The board's position adds to the button's: 0 + 100 = 100 and -400 + 50 = -350.
    ExpectNear(point, Screen({100, -350}));
    // A null button is allowed and gives false, so the result of a failed search can be passed
    // straight on.
    EXPECT_FALSE(UiEventSystem::ScreenPointOfButton(nullptr, point));

    // What the script's "click NAME" does: press and release at that point.
    e.input().PointerDown(point);
    Step();
    e.input().PointerUp(point);
    Step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Button_Restart"}));
}

TEST_F(UiTest, TapsFollowTheInterfaceAsItChangesBetweenThem) {
    Button* a = ButtonPanel("a", {-300, 0}, {200, 200});
    ButtonPanel("b", {300, 0}, {200, 200});
    GameObject* cover = Panel("cover", {0, 0}, {1080, 1920});
    cover->SetActive(false);
    GameObject* caption = GameObject::Create("caption", canvas->transform());
    caption->AddComponent<Text>();
    // Lies over the whole screen as the last sibling. It has a text and no image, so taps must
    // pass through it to the buttons.
    RectTransform::Of(caption)->size = {1080, 1920};
    // Each tap is a press and a release a frame apart, after the change before it; what clicks is what the
    // interface shows at that moment, however it looked at the tap before.
    struct Tap {
        const char* what;
        std::function<void()> change;
        Vector2 point;
        std::vector<std::string> clicks;
    };
    // The rows build on each other, since the changes are never undone: the button stays at (0,
    // 500) after the second row. Reordering rows or dropping one changes what the later ones test.
    const std::vector<Tap> taps = {
        {"in place, under a text on top", nullptr, {-300, 0}, {"a"}},
        {"moved away",
         [&] {
             a->transform()->SetLocalPosition({0, 500, 0});
         },
         {-300, 0},
         {}},
        {"at its new place", nullptr, {0, 500}, {"a"}},
        {"hidden", [&] { a->gameObject()->SetActive(false); }, {0, 500}, {}},
        {"shown again", [&] { a->gameObject()->SetActive(true); }, {0, 500}, {"a"}},
        {"grown",
         [&] {
             // Around y = 500 a height of 600 reaches from 200 to 800, so the tap at 750 now hits.
             // With the old height of 200 the button ended at 600.
             RectTransform::Of(a->gameObject())->size = {200, 600};
         },
         {0, 750},
         {"a"}},
        {"covered by a panel shown on top", [&] { cover->SetActive(true); }, {300, 0}, {}},
        {"the panel hidden", [&] { cover->SetActive(false); }, {300, 0}, {"b"}},
        {"its image turned off", [&] { a->GetComponent<Image>()->SetEnabled(false); }, {0, 500}, {}},
    };
    for (const Tap& tap : taps) {
        if (tap.change)
            tap.change();
        // Each row expects only its own clicks, so those of earlier taps are removed first.
        clicks.clear();
        Press(tap.point);
        Release(tap.point);
        EXPECT_EQ(clicks, tap.clicks) << tap.what;
    }
}

TEST_F(UiTest, EventSystemLivesAsLongAsTheEnginesCanvases) {
    ASSERT_NE(UiEventSystem::Current(), nullptr);
    Canvas* second = GameObject::Create("Second")->AddComponent<Canvas>();
    Destroy(canvas->gameObject());
    // The destroyed object is gone only after a frame has run, so the check waits for one.
    Step();
    // The first canvas is gone but the second still needs the event system; it must not end with
    // the canvas that happened to come first.
    EXPECT_NE(UiEventSystem::Current(), nullptr);
    Destroy(second->gameObject());
    Step();
    EXPECT_EQ(UiEventSystem::Current(), nullptr);
    // The static queries stay callable without a system and find nothing.
    EXPECT_EQ(UiEventSystem::ButtonAt({540, 960}), nullptr);
    Step();  // frames run without a system
}

}  // namespace
}  // namespace engine
