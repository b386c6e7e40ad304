// Pictures of 3D models on a real GL context (Xvfb's software driver): a model rendered to an image on a
// transparent ground, the same picture in the interface (from the frame after it was first seen, tinted by
// its image's colour), and RectMask clipping what lies outside its element.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "app/desktop/DesktopWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/desktop/Renderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSet.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace desktop_test {
namespace {

constexpr int kSize = 128;

struct Pixel {
    int r, g, b, a;
};

Pixel At(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

class PictureContext : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (display_.Start("brivo-pictures",
                           "Xvfb is not installed; the picture tests need a virtual display"))
            setenv("DISPLAY", display_.display().c_str(), 1);
    }
    static void TearDownTestSuite() { display_.Stop(); }
    void SetUp() override {
        if (!display_.skip.empty())
            GTEST_SKIP() << display_.skip;
        ASSERT_TRUE(display_.failure.empty()) << display_.failure;
        std::string error;
        ASSERT_TRUE(window.Open("Brivo picture test", kSize, kSize, error)) << error;
        renderer = engine::Renderer::Create(window.gles(), engine::Renderer::DefaultFontPath(), &error);
        ASSERT_NE(renderer, nullptr) << error;
        e.input().SetScreenSize(kSize, kSize);
    }
    void TearDown() override { renderer.reset(); }

    // A model of one box of `colour`, two units long, built from a scene object and then left behind.
    std::shared_ptr<const engine::MeshSet> BoxModel(engine::Color colour) {
        engine::GameObject* root = engine::GameObject::Create("Model");
        engine::GameObject* box = engine::GameObject::Create("Box", root->transform());
        box->transform()->SetLocalScale({2, 1, 1});
        auto* mesh = box->AddComponent<engine::MeshRenderer>();
        mesh->mesh = engine::Mesh::Box();
        mesh->SetSharedMaterial(engine::Material::Create("Paint", "Universal", colour));
        auto model = engine::MeshSet::FromObject(*root);
        root->SetActive(false);
        return model;
    }
    std::vector<std::uint8_t> Frame() {
        renderer->Render(kSize, kSize);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer->ReadPixels(kSize, kSize, rgba));
        return rgba;
    }

    static inline SuiteDisplay display_;
    app::DesktopWindow window;
    engine::Engine e;
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(PictureContext, AModelRendersToAnImageOnATransparentGround) {
    const auto model = BoxModel(engine::Color(0.9f, 0.2f, 0.1f));
    ASSERT_EQ(model->parts.size(), 1u);
    EXPECT_EQ(model->boundsMax.x - model->boundsMin.x, 2.0f);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(renderer->RenderPicture(*model, {30, 20, 0.05f}, 64, 48, rgba));
    ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
    const Pixel centre = At(rgba, 64, 32, 24);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, centre.g + 60);
    EXPECT_GT(centre.r, centre.b + 60);
    for (const Pixel corner : {At(rgba, 64, 0, 0), At(rgba, 64, 63, 47)})
        EXPECT_EQ(corner.a, 0);
    // The model fills the picture but for its margin: some column near each side is covered.
    int leftmost = 64, rightmost = -1;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 48; ++y)
            if (At(rgba, 64, x, y).a > 128) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_LE(leftmost, 8);
    EXPECT_GE(rightmost, 55);
    // An empty model draws nothing.
    EXPECT_FALSE(renderer->RenderPicture(engine::MeshSet{}, {}, 64, 48, rgba));
}

TEST_F(PictureContext, InterfacePicturesShowFromTheNextFrameTintedAndClippedByAMask) {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>()->referenceResolution = {kSize, kSize};
    // Left: the picture as modelled. Right: a mask whose child, half outside it, is a black silhouette.
    const auto model = BoxModel(engine::Color(0.1f, 0.8f, 0.2f));
    const auto sprite = engine::Sprite::Picture("Green", model, {0, 0, 0});
    engine::GameObject* plain = engine::GameObject::Create("Plain", canvas->transform());
    plain->transform()->SetLocalPosition({-32, 0, 0});
    plain->AddComponent<engine::RectTransform>()->size = {60, 60};
    plain->AddComponent<engine::Image>()->sprite = sprite;
    engine::GameObject* mask = engine::GameObject::Create("Mask", canvas->transform());
    mask->transform()->SetLocalPosition({32, 0, 0});
    mask->AddComponent<engine::RectTransform>()->size = {40, 60};
    mask->AddComponent<engine::RectMask>();
    engine::GameObject* clipped = engine::GameObject::Create("Silhouette", mask->transform());
    clipped->transform()->SetLocalPosition({20, 0, 0});
    clipped->AddComponent<engine::RectTransform>()->size = {60, 60};
    auto* silhouette = clipped->AddComponent<engine::Image>();
    silhouette->sprite = sprite;
    silhouette->color = engine::Color::black();
    e.Frame();

    // Screen pixels: the canvas is the screen, its centre at (64, 64).
    const std::vector<std::uint8_t> first = Frame();
    EXPECT_EQ(At(first, kSize, 32, 64).g, 0) << "drawn into the atlas after the frame";
    const std::vector<std::uint8_t> rgba = Frame();
    const Pixel green = At(rgba, kSize, 32, 64);
    EXPECT_GT(green.g, green.r + 60);
    // Inside the mask the silhouette is black; past the mask's right edge (x 116) nothing is drawn.
    const Pixel black = At(rgba, kSize, 104, 64);
    EXPECT_LT(black.r + black.g + black.b, 30);
    const Pixel outside = At(rgba, kSize, 124, 64);
    const Pixel background = At(rgba, kSize, 64, 120);
    EXPECT_EQ(outside.r, background.r);
    EXPECT_EQ(outside.g, background.g);
    EXPECT_EQ(outside.b, background.b);
}

}  // namespace
}  // namespace desktop_test
