// The universal mesh shader on a real GL context (Xvfb's software driver): every keyword set compiles and
// links, on GL 3.3 core and, when the driver offers it, GLES 3.0; and a material trimmed by the feature
// manager draws what its budget keeps, losing its reflection before its highlight.
#include "platform/desktop/UniversalShader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VirtualDisplay.h"
#include "app/desktop/DesktopWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/desktop/Renderer.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"
#include "presentation/UniversalShaderUtility.h"

namespace desktop_test {
namespace {

using engine::UniversalShader;
using Shader = Brivo::UniversalShaderUtility;

// Width and height in pixels of the windows and of the rendered picture. Draw derives its sampling
// square from it, so the two stay in step.
constexpr int kSize = 96;

TEST(UniversalShaderKeywords, MaterialsMapToOneLightingModelAndTheirFeatures) {
    struct Case {
        std::vector<std::string> keywords;
        std::uint32_t mask;
    };
    // An empty list still yields a lighting model, Lambert. When Blinn-Phong and Lambert are both
    // present the result is Lambert alone, although Blinn-Phong is listed first, and an unknown
    // keyword adds no bit. The masks are compared whole, so a stray flag fails too.
    const std::vector<Case> cases = {
        {{}, UniversalShader::kLambert},
        {{"USE_COLOR", "LIGHTING_UNLIT"}, UniversalShader::kUnlit | UniversalShader::kColor},
        {{"LIGHTING_BLINNPHONG", "LIGHTING_LAMBERT", "USE_SKYBOX"},
         UniversalShader::kLambert | UniversalShader::kSkybox},
        {{"LIGHTING_ORENNAYAR", "USE_BUMPMAP", "USE_TEXTURE", "_ALPHATEST_ON", "SOMETHING_ELSE"},
         UniversalShader::kOrenNayar | UniversalShader::kBumpMap | UniversalShader::kTexture |
             UniversalShader::kAlphaTest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UniversalShader::KeywordMask(c.keywords), c.mask);
    // Other shaders draw with a fixed set.
    EXPECT_EQ(UniversalShader::KeywordsOf(engine::Material::Create("Flash", "Unlit").get()),
              UniversalShader::kUnlit | UniversalShader::kColor);
    // A material on which no keywords were set here and a null material both end up as coloured
    // Lambert, so a renderer without a material still has a program to ask for.
    EXPECT_EQ(UniversalShader::KeywordsOf(engine::Material::Create("Old", "Universal").get()),
              UniversalShader::kLambert | UniversalShader::kColor);
    EXPECT_EQ(UniversalShader::KeywordsOf(nullptr), UniversalShader::kLambert | UniversalShader::kColor);
}

// Every combination the feature manager can write: one lighting model, no colour / colour / vertex colour,
// texture or not, normal map or not, no reflection / cube / skybox, each blend mode.
std::set<std::uint32_t> AllKeywordSets() {
    const std::uint32_t lighting[] = {UniversalShader::kUnlit, UniversalShader::kVertexLit,
                                      UniversalShader::kLambert, UniversalShader::kBlinnPhong,
                                      UniversalShader::kOrenNayar};
    const std::uint32_t colour[] = {0, UniversalShader::kColor, UniversalShader::kVertexColor};
    const std::uint32_t reflection[] = {0, UniversalShader::kReflections, UniversalShader::kSkybox};
    const std::uint32_t blend[] = {0, UniversalShader::kAlphaTest, UniversalShader::kAlphaBlend,
                                   UniversalShader::kAlphaPremultiply};
    // The set drops repeats, which matters because its size is later compared with the number of
    // programs built. The first loops give 5 x 3 x 2 x 2 x 3 = 180 sets. The second offer 5 x 4 x
    // 2 = 40, of which the 10 without a blend mode are already there, so 210 remain when each flag
    // has its own value.
    std::set<std::uint32_t> sets;
    // The casts give each braced list a single element type, which a range-for over such a list
    // needs.
    for (std::uint32_t l : lighting)
        for (std::uint32_t c : colour)
            for (std::uint32_t t : {0u, static_cast<std::uint32_t>(UniversalShader::kTexture)})
                for (std::uint32_t n : {0u, static_cast<std::uint32_t>(UniversalShader::kBumpMap)})
                    for (std::uint32_t r : reflection)
                        sets.insert(l | c | t | n | r);
    // Blend modes change a few lines: each with the plainest and the richest feature sets of every model.
    for (std::uint32_t l : lighting)
        for (std::uint32_t b : blend)
            for (std::uint32_t features :
                 {0u, static_cast<std::uint32_t>(UniversalShader::kColor | UniversalShader::kTexture |
                                                 UniversalShader::kBumpMap | UniversalShader::kReflections)})
                sets.insert(l | b | features);
    return sets;
}

// Runs its tests against one virtual display per suite, because starting a server for each test
// would be slow. A derived fixture forms a suite of its own and goes through the same start and
// stop with the same static display_.
class UniversalShaderContext : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // DISPLAY must be set before a window opens, since the window system finds its server
        // through it. When Start returns false it has filled skip or failure, and SetUp turns that
        // into the result of each test.
        if (display_.Start("brivo-shaders", "Xvfb is not installed; the shader tests need a virtual display"))
            setenv("DISPLAY", display_.display().c_str(), 1);
    }
    static void TearDownTestSuite() { display_.Stop(); }
    // A skip or a fatal failure here keeps the test body from running, so the bodies can count on
    // a running display.
    void SetUp() override {
        if (!display_.skip.empty())
            GTEST_SKIP() << display_.skip;
        ASSERT_TRUE(display_.failure.empty()) << display_.failure;
    }
    // A window whose context is GLES when `gles` and the driver has it; false when it has not.
    static bool Open(app::DesktopWindow& window, bool gles, std::string& error) {
        // The variable is set for this one call and removed right after, so a later window that
        // wants plain GL does not inherit the request. Opening alone is not enough for success: a
        // GL window returned for a GLES request also gives false.
        if (gles)
            setenv("BRIVO_GLES", "1", 1);
        const bool opened = window.Open("Brivo shader test", kSize, kSize, error);
        unsetenv("BRIVO_GLES");
        return opened && window.gles() == gles;
    }

    static inline SuiteDisplay display_;
};

TEST_F(UniversalShaderContext, EveryKeywordSetCompilesAndLinks) {
    // Plain GL comes first and is required; GLES is optional, so its absence is logged and ends
    // only that round.
    for (bool gles : {false, true}) {
        app::DesktopWindow window;
        std::string error;
        if (!Open(window, gles, error)) {
            ASSERT_TRUE(gles) << "no GL 3.3 context: " << error;
            GTEST_LOG_(INFO) << "no GLES 3.0 context under this driver; GL 3.3 only";
            continue;
        }
        // Programs belong to the context they were built in, so each window gets a fresh cache.
        // Being declared after the window, it is also destroyed before it.
        UniversalShader shader(gles);
        const std::set<std::uint32_t> sets = AllKeywordSets();
        for (std::uint32_t keywords : sets) {
            std::string log;
            const UniversalShader::Program* program = shader.Get(keywords, &log);
            ASSERT_NE(program, nullptr) << (gles ? "GLES: " : "GL: ") << log;
            EXPECT_EQ(program, shader.Get(keywords)) << "a keyword set is built once";
        }
        // Together with the repeated Get above, which must return the same pointer, this shows
        // that asking again builds nothing new.
        EXPECT_EQ(shader.compiledCount(), static_cast<int>(sets.size()));
    }
}

// A grey sphere in a red world, drawn by the real renderer with a material the feature manager trimmed to
// a budget: Blinn-Phong 130, colour 10, normal map 100, cube reflection 50.
class TrimmedMaterial : public UniversalShaderContext {
  protected:
    // What one drawing is judged by: two measures of the picture and the keywords that produced
    // it.
    struct Look {
        double redExcess = 0;  // mean of red minus green over the sphere
        int brightest = 0;     // the sphere's brightest pixel, out of 3 x 255
        std::vector<std::string> keywords;
    };

    // Draws the scene once with the given budget. The order matters: the limit goes in first, the
    // feature manager then trims the material and writes its keywords, and only after that does
    // the renderer pick a program from them. The same material object is reused, so each call must
    // work from whatever the previous one left.
    Look Draw(engine::Renderer& renderer, int budget) {
        material->SetInt("_LodLimit", budget);
        auto& features = Shader::FeatureManager();
        features.UpdateMaterialInstance(material.get());
        features.SetAllKeywords(material.get());
        renderer.Render(kSize, kSize);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer.ReadPixels(kSize, kSize, rgba));
        Look look;
        look.keywords = material->shaderKeywords();
        int count = 0;
        // Samples the middle half in both directions, 24 to 71 of 96, which is 48 x 48 = 2304
        // pixels. That keeps the picture's border out of the mean.
        for (int y = kSize / 4; y < kSize * 3 / 4; ++y)
            for (int x = kSize / 4; x < kSize * 3 / 4; ++x) {
                // Four bytes per pixel, rows one after another: pixel (24, 24) starts at (24 x 96
                // + 24) x 4 = 9312.
                const std::size_t i = (static_cast<std::size_t>(y) * kSize + x) * 4;
                // Grey and black pixels have equal red and green and add nothing, so the sum grows
                // only with red light coming from the reflection.
                look.redExcess += rgba[i] - rgba[i + 1];
                look.brightest = std::max(look.brightest, rgba[i] + rgba[i + 1] + rgba[i + 2]);
                ++count;
            }
        look.redExcess /= count;
        return look;
    }

    void BuildScene() {
        // The same red in every direction, so the reflection tints the sphere wherever it is seen
        // and the test does not depend on the view angle.
        engine::Texture::DefineCube("TestRedWorld", 8,
                                    [](engine::Vector3) { return engine::Color(1, 0, 0); });
        // The usual encoding of a normal pointing straight out: 0.5 x 2 - 1 = 0 in x and y, 1 in
        // z. The map therefore costs budget but leaves the shading nearly unchanged, and dropping
        // it does not disturb the comparison.
        engine::Texture::Define("TestFlatNormal", 4,
                                [](float, float) { return engine::Color(0.5f, 0.5f, 1); });
        engine::GameObject* camera = engine::GameObject::Create("Camera");
        camera->transform()->SetLocalPosition({0, 0, -4});
        camera->AddComponent<engine::Camera>()->backgroundColor = engine::Color::black();
        material = engine::Material::Create("Probe", Shader::kShaderName, engine::Color(0.5f, 0.5f, 0.5f));
        material->SetInt("_LightMode", static_cast<int>(Shader::LightingMode::BlinnPhong));
        // The mask lists what the material wants; the feature manager decides what it gets. The
        // lighting model is not part of the mask but set through _LightMode above.
        material->SetInt("_FeatureMask", Shader::Color | Shader::NormalMap | Shader::CubeReflection);
        material->SetTexture("_BumpMap", "TestFlatNormal");
        material->SetTexture("_Cube", "TestRedWorld");
        material->SetFloat("_Glossiness", 0.8f);
        material->SetFloat("_Specular", 1);
        material->SetFloat("_Reflectivity", 0.6f);
        engine::GameObject* sphere = engine::GameObject::Create("Sphere");
        sphere->transform()->SetLocalScale({2.4f, 2.4f, 2.4f});
        auto* rend = sphere->AddComponent<engine::MeshRenderer>();
        rend->mesh = engine::Mesh::Sphere(32);
        rend->SetSharedMaterial(material);
        engine::RenderSettings::lightDirection = engine::Vector3{0.4f, -0.5f, 0.77f}.normalized();
    }

    // Shared with the sphere's renderer, so a change made in Draw reaches the next picture without
    // touching the scene.
    std::shared_ptr<engine::Material> material;
};

TEST_F(TrimmedMaterial, ABudgetTakesTheReflectionFirstAndTheHighlightLast) {
    app::DesktopWindow window;
    std::string error;
    ASSERT_TRUE(Open(window, false, error)) << error;
    auto renderer = engine::Renderer::Create(window.gles(), engine::Renderer::DefaultFontPath(), &error);
    ASSERT_NE(renderer, nullptr) << error;
    // Only an EXPECT, so on another tier the mismatch is reported and the drawing still runs.
    EXPECT_EQ(engine::GraphicsDevice::tier(), engine::GraphicsDevice::Tier::Software)
        << engine::GraphicsDevice::description();
    engine::Engine e;
    BuildScene();

    // All features cost 130 + 10 + 100 + 50 = 290, which fits in 300. At 200, dropping the
    // reflection leaves 240, still too much, so the normal map goes too and 140 remains. At 130
    // even those 140 do not fit, and the lighting model falls back to Lambert while the colour
    // stays.
    const Look full = Draw(*renderer, 300);
    const Look noReflection = Draw(*renderer, 200);
    const Look lambert = Draw(*renderer, 130);
    // The light direction set by BuildScene is static and would otherwise outlive this test. The
    // reset comes before the checks, which need only the stored looks.
    engine::RenderSettings::Reset();

    EXPECT_EQ(full.keywords, (std::vector<std::string>{"LIGHTING_BLINNPHONG", "USE_BUMPMAP", "USE_COLOR",
                                                       "USE_REFLECTIONS"}));
    EXPECT_EQ(noReflection.keywords, (std::vector<std::string>{"LIGHTING_BLINNPHONG", "USE_COLOR"}));
    EXPECT_EQ(lambert.keywords, (std::vector<std::string>{"LIGHTING_LAMBERT", "USE_COLOR"}));
    EXPECT_GT(full.redExcess, 25) << "the red world shows in the sphere";
    // Not compared with zero, so that small rounding differences between the channels do not fail
    // the test.
    EXPECT_LT(noReflection.redExcess, 3) << "the reflection is gone";
    // The margin of 60 is on the sum of three channels, at most 765.
    EXPECT_GT(noReflection.brightest, lambert.brightest + 60)
        << "Blinn-Phong's highlight outlives the reflection";
    // Three different keyword sets were drawn, so three programs are expected; a fourth would mean
    // that something else in the scene brought its own.
    EXPECT_EQ(renderer->stats().shaderVariants, 3);
}

}  // namespace
}  // namespace desktop_test
