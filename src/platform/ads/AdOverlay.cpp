/*
 * Puts up full-screen ads one at a time and keeps a list of banners for the two edge strips.
 * Present opens an ad through Open, or queues it while another shows. Update then counts its time,
 * calls Complete at the end and, like the buttons, leaves through Close, which restores time scale
 * and volume, tells the handlers and opens the next queued ad. Banners go a separate way: a change
 * to their list or to the allowed flag ends in RefreshBanners, which picks what each strip shows.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

constexpr Color kScreen{0.05f, 0.05f, 0.09f, 0.97f};
constexpr Color kInk = Color::white();
constexpr Color kSoftInk{1, 1, 1, 0.6f};
constexpr Color kCloseColour = Color::Hex(0xFFFFFF);
constexpr Color kCloseInk = Color::Hex(0x202030);
constexpr Color kEarlyColour{1, 1, 1, 0.14f};

GameObject* Element(const char* name, Transform* parent, Vector2 position, Vector2 size) {
    GameObject* object = GameObject::Create(name, parent);
    object->AddComponent<RectTransform>()->size = size;
    object->transform()->SetLocalPosition({position.x, position.y, 0});
    return object;
}

Text* AddText(GameObject* object, float fontSize, Color color, bool bold) {
    auto* text = object->AddComponent<Text>();
    text->fontSize = fontSize;
    text->color = color;
    text->bold = bold;
    return text;
}

Text* Label(const char* name, Transform* parent, Vector2 position, Vector2 size, float fontSize, Color color,
            bool bold) {
    return AddText(Element(name, parent, position, size), fontSize, color, bold);
}

GameObject* ButtonElement(const char* name, Transform* parent, Vector2 position, Vector2 size, Color color,
                          std::shared_ptr<const Sprite> sprite) {
    GameObject* object = Element(name, parent, position, size);
    auto* image = object->AddComponent<Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    object->AddComponent<Button>();
    return object;
}

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::rewarded:
            return "REWARDED VIDEO";
        case AdKind::interstitial:
            return "INTERSTITIAL";
        case AdKind::banner:
            return "BANNER";
    }
    return "";
}

std::string NetworkName(AdNetwork network) {
    return std::string("NETWORK ") + ToString(network);
}

// Does nothing when the reference yields no object, so callers need no check of their own.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get())
        o->SetActive(active);
}

}  // namespace

AdOverlay* AdOverlay::Build() {
    GameObject* root = GameObject::Create("AdOverlay");
    root->AddComponent<RectTransform>()->size = {1080, 1920};
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    SceneManager::DontDestroyOnLoad(root);
    auto* overlay = root->AddComponent<AdOverlay>();
    // The frame that closes an ad keeps the game's input captured to its end: a press or back key meant for
    // the ad never reaches the game in that frame's later steps.
    if (Engine* engine = Engine::Current())
        engine->endOfFrame.Add(overlay, std::function<void()>([overlay] {
                                   // Checked at the end of the frame, since a queued ad may have
                                   // opened in the same frame that closed the last one and still
                                   // needs the input captured.
                                   if (!overlay->showing_)
                                       if (Engine* e = Engine::Current())
                                           e->input().SetCaptured(false);
                               }));
    Transform* canvas = root->transform();
    const auto pill = Sprite::RoundedRectangle("adPill", 0.5f);
    const auto card = Sprite::RoundedRectangle("adCard", 0.08f);

    // Banners first: the full-screen ad draws over them.
    const char* stripNames[2] = {"AdBannerBottom", "AdBannerTop"};
    for (int i = 0; i < 2; ++i) {
        GameObject* strip =
            ButtonElement("Button_AdBanner", canvas, {0, 0}, {1080, kBannerHeight}, Color::white(), nullptr);
        const bool top = i == 1;
        // The callback carries the edge, not a banner handle, because the banner on a strip
        // changes while its button stays the same.
        strip->GetComponent<Button>()->onClick.Add(
            overlay, std::function<void()>([overlay, top] { overlay->ButtonBanner(top); }));
        Strip& s = overlay->strips_[static_cast<std::size_t>(i)];
        s.object.Reset(strip);
        s.image.Reset(strip->GetComponent<Image>());
        s.label.Reset(
            Label(stripNames[i], strip->transform(), {0, 0}, {1040, kBannerHeight - 20}, 44, kInk, true));
        strip->SetActive(false);
    }

    GameObject* screen = Element("AdScreen", canvas, {0, 0}, {1080, 1920});
    screen->AddComponent<Image>()->color = kScreen;
    overlay->screen_.Reset(screen);
    Transform* t = screen->transform();
    overlay->networkLabel_.Reset(Label("AdNetwork", t, {0, 700}, {1000, 80}, 56, kSoftInk, true));
    overlay->kindLabel_.Reset(Label("AdKind", t, {0, 620}, {1000, 60}, 40, kSoftInk, false));
    GameObject* creative = ButtonElement("Button_AdCreative", t, {0, 40}, {860, 860}, Color::white(), card);
    creative->GetComponent<Button>()->onClick.Add(overlay, &AdOverlay::ButtonCreative);
    overlay->creativeImage_.Reset(creative->GetComponent<Image>());
    overlay->titleLabel_.Reset(Label("AdTitle", creative->transform(), {0, 0}, {800, 120}, 76, kInk, true));
    overlay->countdownLabel_.Reset(Label("AdCountdown", t, {0, -520}, {400, 120}, 96, kInk, true));
    GameObject* close = ButtonElement("Button_AdClose", t, {0, -740}, {520, 140}, kCloseColour, pill);
    close->GetComponent<Button>()->onClick.Add(overlay, &AdOverlay::ButtonClose);
    Label("Label", close->transform(), {0, 0}, {480, 100}, 52, kCloseInk, true)->text = "CLOSE";
    overlay->closeButton_.Reset(close);
    GameObject* early = ButtonElement("Button_AdCloseEarly", t, {300, 860}, {420, 100}, kEarlyColour, pill);
    early->GetComponent<Button>()->onClick.Add(overlay, &AdOverlay::ButtonCloseEarly);
    Label("Label", early->transform(), {0, 0}, {400, 80}, 34, kSoftInk, false)->text = "SKIP, NO REWARD";
    overlay->closeEarlyButton_.Reset(early);
    screen->SetActive(false);
    return overlay;
}

void AdOverlay::OnDestroy() {
    if (Engine* engine = Engine::Current())
        engine->endOfFrame.RemoveAll(this);
    // An overlay destroyed in mid-ad must hand back what Open took, or the game would stay at time
    // scale 0 and volume 0. No handler is called here.
    if (showing_) {
        showing_ = false;
        if (Engine* engine = Engine::Current())
            engine->input().SetCaptured(false);
        Time::SetTimeScale(savedTimeScale_);
        AudioSystem::SetGlobalVolume(savedVolume_);
    }
}

void AdOverlay::Present(AdCreative creative, AdPresenter::Handlers handlers) {
    Pending ad{std::move(creative), std::move(handlers)};
    // showing_ is already false while Close runs its handlers, so an ad presented from one of them
    // opens at once, ahead of those in the queue.
    if (showing_) {
        queue_.push_back(std::move(ad));
        return;
    }
    Open(std::move(ad));
}

void AdOverlay::Layout() {
    const RectTransform* rect = RectTransform::Of(gameObject());
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    const Vector2 size = canvas ? canvas->size() : Vector2{1080, 1920};
    if (RectTransform* screen = RectTransform::Of(screen_.get()))
        screen->size = size;
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        RectTransform* strip = RectTransform::Of(strips_[i].object.get());
        if (!strip)
            continue;
        strip->size = {size.x, kBannerHeight};
        // Half the canvas height less half the strip's: with 1920 and 150 that is 960 - 75 = 885,
        // so the strips centre on 885 and -885 and touch the edges.
        const float edge = size.y * 0.5f - kBannerHeight * 0.5f;
        strip->SetLocalPosition({0, i == 1 ? edge : -edge});
    }
}

void AdOverlay::Open(Pending ad) {
    showing_ = true;
    current_ = std::move(ad);
    elapsed_ = 0;
    completed_ = false;
    // No countdown can be -1, so UpdateCountdown writes the label even if the last ad stopped at
    // the same second.
    shownSeconds_ = -1;
    // Saved before both are set to 0. A queued ad opens only after Close has put the old values
    // back, so it saves the game's values and not the zeros of the ad before it.
    savedTimeScale_ = Time::timeScale();
    savedVolume_ = AudioSystem::GlobalVolume();
    Time::SetTimeScale(0);
    AudioSystem::SetGlobalVolume(0);
    if (Engine* engine = Engine::Current())
        engine->input().SetCaptured(true);
    const AdCreative& c = current_.creative;
    if (Text* label = networkLabel_.get())
        label->text = NetworkName(c.network);
    if (Text* label = kindLabel_.get())
        label->text = KindName(c.kind);
    if (Text* label = titleLabel_.get())
        label->text = c.title;
    if (Image* image = creativeImage_.get())
        image->color = c.color;
    Layout();
    SetActive(screen_, true);
    // An interstitial may be closed at once; a rewarded video only once it has played to its end, before
    // which the early close gives up the reward.
    SetActive(closeButton_, c.kind != AdKind::rewarded);
    SetActive(closeEarlyButton_, c.kind == AdKind::rewarded);
    UpdateCountdown();
    // Called last, when the ad is set up and IsShowing is already true.
    if (current_.handlers.opened)
        current_.handlers.opened();
}

void AdOverlay::UpdateCountdown() {
    // Rounded up, so 4.2 seconds left reads 5 and the label empties only at 0; max covers a frame
    // that runs past the end.
    const int left = static_cast<int>(std::ceil(std::max(0.0, current_.creative.seconds - elapsed_)));
    if (left == shownSeconds_)
        return;
    shownSeconds_ = left;
    if (Text* label = countdownLabel_.get())
        label->text = left > 0 ? std::to_string(left) : std::string();
}

// Runs once per ad, as Update checks completed_ first. The ad stays on screen until something
// closes it.
void AdOverlay::Complete() {
    completed_ = true;
    if (current_.creative.kind == AdKind::rewarded) {
        SetActive(closeEarlyButton_, false);
        SetActive(closeButton_, true);
    }
    if (current_.handlers.completed)
        current_.handlers.completed();
}

void AdOverlay::Update() {
    if (!showing_)
        return;
    elapsed_ += Time::unscaledDeltaTime();
    // Completion is handled before the viewer is asked, so the watch viewer closes the ad in the
    // same frame, and an ad of 0 seconds counts as completed even when closeEarly ends it here.
    if (!completed_ && elapsed_ >= current_.creative.seconds)
        Complete();
    UpdateCountdown();
    Engine* engine = Engine::Current();
    const bool back = engine && engine->input().backKeyDown();
    const AdPresenter::Viewer viewer = AdPresenter::viewer();
    // The back key works at any time; on a rewarded video before its end the closed handler then
    // gets false. The ignore viewer matches neither case, so the ad waits for the back key or a
    // button.
    if (back || viewer == AdPresenter::Viewer::closeEarly ||
        (viewer == AdPresenter::Viewer::watch && completed_))
        Close();
}

// Does nothing when no ad shows. The input is not released here but in the end-of-frame callback
// that Build adds.
void AdOverlay::Close(bool report) {
    if (!showing_)
        return;
    showing_ = false;
    SetActive(screen_, false);
    Time::SetTimeScale(savedTimeScale_);
    AudioSystem::SetGlobalVolume(savedVolume_);
    // Moved into a local first: a handler below may present another ad, which overwrites current_,
    // while this ad's handlers, network and kind are needed to the end of the call.
    Pending closed = std::move(current_);
    current_ = {};
    // A silent close stops here, so it opens no queued ad either.
    if (!report)
        return;
    if (closed.handlers.closed)
        closed.handlers.closed(completed_);
    AdPresenter::Closed().Invoke(closed.creative.network, closed.creative.kind);
    // A handler may have opened an ad already; the queue then waits for that one to close.
    if (!queue_.empty() && !showing_) {
        Pending next = std::move(queue_.front());
        queue_.pop_front();
        Open(std::move(next));
    }
}

void AdOverlay::ButtonClose() {
    if (showing_ && (completed_ || current_.creative.kind != AdKind::rewarded))
        Close();
}

void AdOverlay::ButtonCloseEarly() {
    if (showing_ && !completed_)
        Close();
}

void AdOverlay::ButtonCreative() {
    if (showing_ && current_.handlers.clicked)
        current_.handlers.clicked();
}

void AdOverlay::ButtonBanner(bool top) {
    const Strip& strip = strips_[top ? 1 : 0];
    for (const Banner& banner : banners_) {
        // An empty strip has shown 0, which matches no banner because handles start at 1.
        if (banner.handle == strip.shown && banner.clicked) {
            // The handler may remove banners.
            std::function<void()> clicked = banner.clicked;
            clicked();
            return;
        }
    }
}

int AdOverlay::ShowBanner(const AdCreative& creative, bool top, std::function<void()> clicked) {
    // An overlay does not reuse a handle, even after Reset, so RefreshBanners can tell a new
    // banner from an old one by its number alone.
    const int handle = nextBanner_++;
    banners_.push_back({handle, creative, top, std::move(clicked)});
    RefreshBanners();
    return handle;
}

void AdOverlay::RemoveBanner(int handle) {
    std::erase_if(banners_, [handle](const Banner& b) { return b.handle == handle; });
    RefreshBanners();
}

void AdOverlay::SetBannersAllowed(bool allowed) {
    if (allowed == bannersAllowed_)
        return;
    // Banners asked for while the flag is false stay in the list and appear when it turns true.
    bannersAllowed_ = allowed;
    RefreshBanners();
}

void AdOverlay::RefreshBanners() {
    Layout();
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        Strip& strip = strips_[i];
        // New banners are appended, so the last match is the newest. With banners 1 and 2 at the
        // bottom the strip shows 2; once 2 is removed it goes back to 1 and is labelled again.
        const Banner* latest = nullptr;
        for (const Banner& banner : banners_) {
            if (banner.top == (i == 1))
                latest = &banner;
        }
        const int shown = bannersAllowed_ && latest ? latest->handle : 0;
        SetActive(strip.object, shown != 0);
        strip.shown = shown;
        // Written when another banner takes the strip, not each time a board hides or shows it.
        if (!latest || latest->handle == strip.labelled)
            continue;
        strip.labelled = latest->handle;
        if (Image* image = strip.image.get())
            image->color = latest->creative.color;
        if (Text* label = strip.label.get())
            label->text = NetworkName(latest->creative.network) + "  -  " + latest->creative.title;
    }
}

// The silent close still restores time scale and volume. bannersAllowed_ is kept, and
// RefreshBanners hides both strips because the list is now empty.
void AdOverlay::Reset() {
    queue_.clear();
    banners_.clear();
    Close(false);
    RefreshBanners();
}

}  // namespace engine
