/*
 * Animates a fixed set of images as a function of the time since the last enabling. Build creates
 * the images, OnEnable draws a new start, delay, speed, sway and phase for each, and Update works
 * out positions from these and the shared age_. Build has to come before the enabling that shows
 * the pieces, because until then their values are zero.
 */
#include "content/UiConfetti.h"

#include <cmath>

#include "content/UiBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace content {

namespace {

constexpr float kHalfWidth = 540;
constexpr float kTop = 1000;
constexpr float kBottom = -1100;
constexpr float kMaxDelay = 1.2f;

}  // namespace

void UiConfetti::Build(int count, const std::vector<engine::Color>& colors) {
    static const auto square = engine::Sprite::RoundedRectangle("confetti", 0.2f);
    static const auto star = engine::Sprite::Icon("star");
    for (int i = 0; i < count; ++i) {
        // Pieces 0, 5, 10 and so on are stars, 46 by 46; the others are upright strips, so a width
        // of 20 gives a height of 32.
        const bool isStar = i % 5 == 0;
        const float size = isStar ? 46.0f : random_.Range(18.0f, 30.0f);
        engine::GameObject* go =
            Element("Confetti", transform(), {0, kTop}, {size, isStar ? size : size * 1.6f});
        // Colours repeat in turn, so `colors` must not be empty: the remainder would divide by
        // zero.
        engine::Image* image =
            AddImage(go, colors[static_cast<std::size_t>(i) % colors.size()], isStar ? star : square);
        // Keeps the falling pieces from catching clicks meant for the board beneath them.
        image->raycastTarget = false;
        pieces_.push_back({engine::Ref<engine::Image>(image), {}, 0, 0, 0, 0});
    }
}

void UiConfetti::OnEnable() {
    age_ = 0;
    for (Piece& p : pieces_) {
        p.start = {random_.Range(-kHalfWidth, kHalfWidth), kTop + random_.Range(0.0f, 200.0f)};
        p.delay = random_.Range(0.0f, kMaxDelay);
        p.speed = random_.Range(380.0f, 620.0f);
        p.sway = random_.Range(20.0f, 60.0f);
        p.phase = random_.Range(0.0f, 2 * engine::Mathf::PI);
        if (engine::Image* image = p.image.get())
            image->transform()->SetLocalPosition({p.start.x, p.start.y, 0});
    }
}

void UiConfetti::Update() {
    age_ += engine::Time::unscaledDeltaTime();
    for (const Piece& p : pieces_) {
        engine::Image* image = p.image.get();
        if (!image)
            continue;
        // Stays 0 until the piece's delay has passed, which holds it at its starting height. The
        // longest fall, 2300 units at 380 a second, takes about 6.1 s, plus up to 1.2 s of delay.
        const float t = std::fmax(0.0f, age_ - p.delay);
        const float y = std::fmax(kBottom, p.start.y - p.speed * t);
        const float x = p.start.x + p.sway * std::sin(p.phase + 3.0f * t);
        image->transform()->SetLocalPosition({x, y, 0});
    }
}

}  // namespace content
