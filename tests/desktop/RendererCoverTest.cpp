// What the desktop renderer leaves out when an interface image covers the whole screen opaquely (a loading
// screen's backdrop), its multisampled frames, and a renderer made in steps with its programs built on
// another thread, on a real GL context (Xvfb's software driver).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "app/desktop/DesktopWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/desktop/Renderer.h"
#include "platform/render/Camera.h"
#include "platform/render/FontMetrics.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;
// Also the canvas's reference resolution, so sizes and offsets in canvas units are screen pixels.
constexpr int kSize = 96;

// The virtual display is shared by the whole suite, while the window, the engine and the scene are
// made anew for each test. The renderer is left to the tests, because several of them depend on
// which frame is a renderer's first.
class RendererCover : public testing::Test {
  protected:
    // A missing Xvfb and one that fails to start are kept apart: skip_ makes SetUp skip the tests,
    // while failure_ makes it fail them.
    static void SetUpTestSuite() {
        const std::string xvfb = FindOnPath("Xvfb");
        if (xvfb.empty()) {
            skip_ = "Xvfb is not installed; the renderer tests need a virtual display";
            return;
        }
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = fs::path(testing::TempDir()) / ("brivo-cover-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        display_ = new VirtualDisplay();
        if (!display_->Start(xvfb, (dir_ / "xvfb.log").string(), failure_))
            return;
        // Must be set before SetUp opens a window, which looks for its display there.
        setenv("DISPLAY", display_->display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        // The display goes before its directory, which holds its log. If Xvfb was not found the
        // pointer is still null, and deleting null does nothing.
        delete display_;
        display_ = nullptr;
        fs::remove_all(dir_);
    }
    void SetUp() override {
        if (!skip_.empty())
            GTEST_SKIP() << skip_;
        ASSERT_TRUE(failure_.empty()) << failure_;
        std::string error;
        ASSERT_TRUE(window.Open("Brivo cover test", kSize, kSize, error)) << error;
        e.input().SetScreenSize(kSize, kSize);
        // A red box before a camera, under a canvas.
        engine::GameObject* camera = engine::GameObject::Create("Camera");
        camera->transform()->SetLocalPosition({0, 0, -5});
        camera->AddComponent<engine::Camera>()->backgroundColor = engine::Color::black();
        engine::GameObject* box = engine::GameObject::Create("Box");
        box->transform()->SetLocalScale({3, 3, 3});
        auto* mesh = box->AddComponent<engine::MeshRenderer>();
        mesh->mesh = engine::Mesh::Box();
        // An unlit material gives the box one flat colour, which the multisampling test needs to
        // count exactly three colours in a plain frame.
        mesh->SetSharedMaterial(engine::Material::Create("Paint", "Unlit/Color", engine::Color(1, 0, 0)));
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>()->referenceResolution = {kSize, kSize};
    }

    // Images stack in the order they are added, later ones on top. The sprite stays unset, which
    // makes a plain coloured rectangle.
    engine::Image* AddImage(const std::string& name, engine::Vector2 size, engine::Color color) {
        engine::GameObject* go = engine::GameObject::Create(name, canvas->transform());
        go->AddComponent<engine::RectTransform>()->size = size;
        auto* image = go->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }
    // May return null after recording a failure, so callers assert on the result before using it.
    std::unique_ptr<engine::Renderer> NewRenderer() {
        std::string error;
        auto renderer = engine::Renderer::Create(window.gles(), engine::Renderer::DefaultFontPath(), &error);
        EXPECT_NE(renderer, nullptr) << error;
        return renderer;
    }
    std::vector<std::uint8_t> Pixels(engine::Renderer& renderer) {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer.ReadPixels(kSize, kSize, rgba));
        return rgba;
    }
    // The colours of a frame, each as 0xRRGGBB.
    std::set<std::uint32_t> Colours(engine::Renderer& renderer) {
        // Alpha is left out, so pixels that differ only in alpha count as one colour.
        const std::vector<std::uint8_t> rgba = Pixels(renderer);
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 2 < rgba.size(); i += 4)
            colours.insert(std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
        return colours;
    }

    static std::string skip_, failure_;
    static fs::path dir_;
    static VirtualDisplay* display_;
    app::DesktopWindow window;
    engine::Engine e;
    engine::GameObject* canvas = nullptr;
};

// The static members are not inline, so they need these definitions outside the class.
std::string RendererCover::skip_, RendererCover::failure_;
fs::path RendererCover::dir_;
VirtualDisplay* RendererCover::display_ = nullptr;

// The first frame of a renderer may skip the world behind a covering image. Each case that must
// not hide it departs from the opaque backdrop in one respect: alpha, width, shape, rotation or
// fill.
TEST_F(RendererCover, OnlyAScreenWideOpaquePlainImageHidesTheWorldOfTheFirstFrame) {
    struct Case {
        const char* what;
        engine::Vector2 size;
        float alpha;
        std::shared_ptr<const engine::Sprite> sprite;
        float turn;
        bool filled;
        bool hides;
    };
    const Case cases[] = {
        {"an opaque backdrop larger than the screen", {400, 400}, 1, nullptr, 0, false, true},
        {"a plain rectangle sprite just as large as the screen",
         {kSize, kSize},
         1,
         engine::Sprite::Rectangle("plain"),
         0,
         false,
         true},
        {"a backdrop a little see-through", {400, 400}, 0.95f, nullptr, 0, false, false},
        {"a panel narrower than the screen", {kSize - 10, 400}, 1, nullptr, 0, false, false},
        {"a rounded rectangle",
         {400, 400},
         1,
         engine::Sprite::RoundedRectangle("round", 0.2f),
         0,
         false,
         false},
        {"a turned backdrop", {400, 400}, 1, nullptr, 10, false, false},
        {"a backdrop with a fill", {400, 400}, 1, nullptr, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Times 255 these channels are 51, 102 and 153, or 0x33, 0x66 and 0x99: the 0x336699
        // expected below when the cover is opaque.
        engine::Image* cover = AddImage("Cover", c.size, engine::Color(0.2f, 0.4f, 0.6f, c.alpha));
        cover->sprite = c.sprite;
        cover->transform()->SetLocalEulerAngles({0, 0, c.turn});
        // The fill is complete, so the image would still cover the screen; having a fill method is
        // enough to rule it out as a cover.
        if (c.filled) {
            cover->fillMethod = engine::Image::FillMethod::Horizontal;
            cover->fillAmount = 1;
        }
        e.simulatedClock()->Advance(1.0 / 60);
        e.Frame();
        // A new renderer for each case, since the world is only left out of a renderer's first
        // frame.
        auto renderer = NewRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->Render(kSize, kSize);
        // The box is the only mesh in the scene, so the count is 0 when the world was left out and
        // 1 when it was drawn.
        EXPECT_EQ(renderer->stats().meshInstances, c.hides ? 0 : 1);
        if (c.hides) {
            // Every pixel is the cover's colour, as it would be with the world drawn behind it.
            EXPECT_EQ(Colours(*renderer), std::set<std::uint32_t>{0x336699});
            // Later frames draw the hidden world behind the cover, so that it is ready when the cover goes.
            renderer->Render(kSize, kSize);
            EXPECT_EQ(renderer->stats().meshInstances, 1);
        }
        // The scene lives on through the loop, so an active cover would still hide the world in
        // the next case.
        cover->gameObject()->SetActive(false);
    }
}

// Below and Cover are both centred, so the middle pixel would be green if the order were wrong.
// Above sits 30 units off centre, outside Below, at pixel (78, 78).
TEST_F(RendererCover, InterfaceAboveTheCoverDrawsAndWhatIsBelowItDoesNot) {
    AddImage("Below", {20, 20}, engine::Color(0, 1, 0));
    AddImage("Cover", {400, 400}, engine::Color(0, 0, 1));
    engine::Image* above = AddImage("Above", {20, 20}, engine::Color(1, 1, 1));
    above->transform()->SetLocalPosition({30, 30, 0});
    e.simulatedClock()->Advance(1.0 / 60);
    e.Frame();
    auto renderer = NewRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->Render(kSize, kSize);
    const std::vector<std::uint8_t> rgba = Pixels(*renderer);
    const auto at = [&](int x, int y) {
        // Four bytes a pixel, row by row: pixel (48, 48) starts at (48 * 96 + 48) * 4 = 18624.
        const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
        return std::vector<int>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    EXPECT_EQ(at(kSize / 2, kSize / 2), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(kSize / 2 + 30, kSize / 2 + 30), (std::vector<int>{255, 255, 255}));
}

TEST_F(RendererCover, FramesAfterTheFirstAreMultisampled) {
    // A turned square: its edges cross pixels, which multisampling shades in between.
    AddImage("Square", {50, 50}, engine::Color(1, 1, 1))->transform()->SetLocalEulerAngles({0, 0, 30});
    e.simulatedClock()->Advance(1.0 / 60);
    e.Frame();
    auto renderer = NewRenderer();
    ASSERT_NE(renderer, nullptr);
    // The return value is the sample count in effect, which may be lower than the 4 asked for;
    // below 2 there is nothing to test.
    const int samples = renderer->SetMultisampling(4);
    if (samples < 2)
        GTEST_SKIP() << "the context offers no multisampling";
    // Each call renders another frame, so the two expectations below look at the first and second
    // frames and cannot be swapped.
    const auto shades = [&] {
        renderer->Render(kSize, kSize);
        return Colours(*renderer).size();
    };
    // The black ground, the red box and the white square over them.
    EXPECT_EQ(shades(), 3u) << "the first frame goes straight into the window";
    // Pixels crossed by the square's slanted edges now blend it with what lies behind, adding
    // shades to the three flat colours.
    EXPECT_GT(shades(), 3u) << "the second is resolved from samples";
}

// Follows the GL context between threads, as it can be current on only one at a time: this thread
// prepares the renderer and lets go, the builder takes the context, builds and lets go, and this
// thread takes it back to render.
TEST_F(RendererCover, ARendererMadeInStepsTellsTheGameEarlyAndDrawsTextInTheFontTakenWhileItBuilt) {
    auto* text = engine::GameObject::Create("Label", canvas->transform())->AddComponent<engine::Text>();
    text->GetComponent<engine::RectTransform>()->size = {kSize, kSize};
    text->text = "WW";
    text->fontSize = 60;
    text->color = engine::Color(0, 1, 0);
    e.simulatedClock()->Advance(1.0 / 60);
    e.Frame();

    auto renderer = engine::Renderer::Prepare(window.gles());
    EXPECT_EQ(engine::GraphicsDevice::tier(), engine::GraphicsDevice::Tier::Software)
        << "the tier is known before the programs: " << engine::GraphicsDevice::description();
    // The font has not been loaded yet, so nothing can measure text at this point.
    EXPECT_FALSE(engine::FontMetrics::HasProvider());
    // Without this release the builder could not make the context current on its own thread.
    ASSERT_TRUE(window.UseContext(false));
    bool built = false;
    std::string error;
    std::thread builder([&] {
        // If the context cannot be taken, Build is not tried and built stays false.
        built = window.UseContext(true) && renderer->Build(&error);
        // Let go even when the build failed, so that the main thread can take the context back.
        window.UseContext(false);
    });
    // Runs alongside the builder while this thread has no current context, so loading the font
    // here cannot depend on GL calls.
    renderer->LoadFont(engine::Renderer::DefaultFontPath());
    // The builder writes built and error without a lock, so they may be read only after the join.
    builder.join();
    ASSERT_TRUE(built) << error;
    ASSERT_TRUE(window.UseContext(true));
    if (!renderer->hasFont())
        GTEST_SKIP() << "no system font";
    // A W is wider than an i in a proportional font, so this shows that the advances come from
    // real glyphs and not from one fixed width.
    EXPECT_GT(engine::FontMetrics::TextAdvance("WW", 60, false),
              engine::FontMetrics::TextAdvance("ii", 60, false));
    EXPECT_GT(engine::FontMetrics::TextAdvance("ii", 60, false), 0);

    renderer->Render(kSize, kSize);
    const std::vector<std::uint8_t> rgba = Pixels(*renderer);
    // Counts pixels that are strongly green with little red, which leaves out the red box and the
    // black ground.
    int green = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        green += rgba[i + 1] > 128 && rgba[i] < 100;
    EXPECT_GT(green, 50) << "the text is drawn with the font's atlas";

    // The tier and the font provider are global, so the renderer has to withdraw both when
    // destroyed, or they would outlive it into the next test.
    renderer.reset();
    EXPECT_EQ(engine::GraphicsDevice::tier(), engine::GraphicsDevice::Tier::None);
    EXPECT_FALSE(engine::FontMetrics::HasProvider());
}

}  // namespace
}  // namespace desktop_test
