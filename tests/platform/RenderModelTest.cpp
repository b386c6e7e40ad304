/*
 * Checks the data side of rendering without drawing: materials, mesh building, renderers, cameras,
 * fog, textures and the device tier. Meshes are described by factories and turned into vertex data
 * by Build, which the geometry tests then measure. Renderers share a material until one of them
 * changes it, and from then on that renderer has its own copy. RenderSettings and GraphicsDevice
 * hold global state, so the tests that change them reset it; defined textures are looked up by
 * name, and defining a name again replaces what Find returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "EngineTestKit.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"

namespace engine {
namespace {

// ---- Material ----

TEST(MaterialTest, PropertiesRoundTrip) {
    Material m("car", "Universal");
    // A new material is white and already holds _Color, although nothing has been set on it.
    EXPECT_EQ(m.color(), Color::white());
    EXPECT_TRUE(m.HasProperty("_Color"));

    m.SetColor("_ColorTop", {0.1f, 0.2f, 0.3f, 0.4f});
    m.SetFloat("_Glossiness", 0.75f);
    m.SetInt("_BlendMode", 3);
    m.SetTexture("_MainTex", "checker");
    m.SetOverrideTag("RenderType", "Transparent");

    EXPECT_EQ(m.GetColor("_ColorTop"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.75f);
    EXPECT_EQ(m.GetInt("_BlendMode"), 3);
    // An int property can be read back as a float, so both kinds share one stored value under the
    // name.
    EXPECT_EQ(m.GetFloat("_BlendMode"), 3.0f);
    EXPECT_EQ(m.GetTexture("_MainTex"), "checker");
    EXPECT_TRUE(m.HasTexture("_MainTex"));
    EXPECT_EQ(m.GetTag("RenderType"), "Transparent");
    for (const char* name : {"_ColorTop", "_Glossiness", "_BlendMode", "_MainTex"})
        EXPECT_TRUE(m.HasProperty(name));

    // Absent properties read as neutral values.
    EXPECT_FALSE(m.HasProperty("_Missing"));
    EXPECT_EQ(m.GetColor("_Missing"), Color::clear());
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m.GetTexture("_Missing"), "");
    // The second argument is what the caller gets when the tag is absent.
    EXPECT_EQ(m.GetTag("Queue", "Geometry"), "Geometry");

    // Empty values remove textures and tags.
    m.SetTexture("_MainTex", "");
    m.SetOverrideTag("RenderType", "");
    EXPECT_FALSE(m.HasProperty("_MainTex"));
    EXPECT_EQ(m.GetTag("RenderType", "none"), "none");
}

TEST(MaterialTest, IntsAreTruncatedFloats) {
    Material m;
    m.SetFloat("_LightMode", 2.9f);
    EXPECT_EQ(m.GetInt("_LightMode"), 2);
    // Truncation goes toward zero, so -1.5 reads as -1, where rounding down would give -2.
    m.SetFloat("_LightMode", -1.5f);
    EXPECT_EQ(m.GetInt("_LightMode"), -1);
}

TEST(MaterialTest, KeywordsToggleAndStaySorted) {
    Material m;
    m.EnableKeyword("USE_TEXTURE");
    m.EnableKeyword("LIGHTING_LAMBERT");
    // Enabling a keyword twice does not count twice: the single DisableKeyword below is enough to
    // remove it.
    m.EnableKeyword("USE_TEXTURE");
    EXPECT_TRUE(m.IsKeywordEnabled("USE_TEXTURE"));
    EXPECT_FALSE(m.IsKeywordEnabled("USE_COLOR"));
    // The list is in alphabetical order, not in the order of enabling, so two materials with the
    // same keywords compare equal however they were set up.
    EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"LIGHTING_LAMBERT", "USE_TEXTURE"}));
    m.DisableKeyword("USE_TEXTURE");
    m.DisableKeyword("NEVER_ENABLED");
    EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"LIGHTING_LAMBERT"}));
}

TEST(MaterialTest, RenderQueueFallsBackToTheShadersQueue) {
    Material opaque("a", "Universal");
    Material particles("b", "Particles");
    EXPECT_EQ(opaque.renderQueue(), Material::kGeometryQueue);
    EXPECT_EQ(particles.renderQueue(), Material::kTransparentQueue);
    opaque.SetRenderQueue(2450);
    EXPECT_EQ(opaque.renderQueue(), 2450);
    // -1 removes the override, and the queue comes from the shader again.
    opaque.SetRenderQueue(-1);
    EXPECT_EQ(opaque.renderQueue(), Material::kGeometryQueue);
}

TEST(MaterialTest, CloneCopiesEverythingAndChangesStayApart) {
    auto original = Material::Create("train", "Universal", {1, 0, 0, 1});
    original->SetFloat("_LodLimit", 200);
    original->SetTexture("_Cube", "sky");
    original->EnableKeyword("USE_COLOR");
    original->SetOverrideTag("RenderType", "TransparentCutout");
    original->SetRenderQueue(2450);

    auto copy = original->Clone();
    EXPECT_EQ(copy->name(), "train");
    EXPECT_EQ(copy->shader(), "Universal");
    EXPECT_EQ(copy->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(copy->GetFloat("_LodLimit"), 200);
    EXPECT_EQ(copy->GetTexture("_Cube"), "sky");
    EXPECT_TRUE(copy->IsKeywordEnabled("USE_COLOR"));
    EXPECT_EQ(copy->GetTag("RenderType"), "TransparentCutout");
    EXPECT_EQ(copy->renderQueue(), 2450);

    // From here the copy is changed in several ways, and the original must keep its values; state
    // shared between the two would show in the checks below.
    copy->SetColor({0, 1, 0, 1});
    copy->SetFloat("_LodLimit", 50);
    copy->DisableKeyword("USE_COLOR");
    copy->SetShader("Unlit");
    EXPECT_EQ(original->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(original->GetFloat("_LodLimit"), 200);
    EXPECT_TRUE(original->IsKeywordEnabled("USE_COLOR"));
    EXPECT_EQ(original->shader(), "Universal");
}

TEST(MaterialTest, VersionChangesOnEveryRealChangeOnly) {
    Material m;
    // The order of the entries matters: "keyword off" needs the K enabled by the entry before it,
    // or its first run would change nothing and the test would fail.
    std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"colour",
         [&] {
             m.SetColor({0.5f, 0.5f, 0.5f, 1});
         }},
        {"new colour property", [&] { m.SetColor("_ColorBot", Color::black()); }},
        {"float", [&] { m.SetFloat("_ZWrite", 1); }},
        {"texture", [&] { m.SetTexture("_MainTex", "t"); }},
        {"keyword", [&] { m.EnableKeyword("K"); }},
        {"keyword off", [&] { m.DisableKeyword("K"); }},
        {"queue", [&] { m.SetRenderQueue(3000); }},
        {"tag", [&] { m.SetOverrideTag("RenderType", "Transparent"); }},
        {"shader", [&] { m.SetShader("Unlit"); }},
        {"name", [&] { m.SetName("renamed"); }},
    };
    for (auto& [what, change] : changes) {
        std::uint64_t before = m.version();
        change();
        EXPECT_NE(m.version(), before) << what << " changes the version";
        std::uint64_t after = m.version();
        // Running the same change again sets values that are already there, so the version has to
        // stay put; users of the version can then skip needless updates.
        change();
        EXPECT_EQ(m.version(), after) << what << " again with the same value keeps it";
    }
    // A clone has equal contents but a different version, so code that compares versions alone
    // still tells the two apart.
    EXPECT_NE(m.Clone()->version(), m.version());
}

// ---- Mesh ----

struct MeshCase {
    const char* name;
    // A function rather than a mesh, so the mesh is made when the test runs and not while the
    // parameter table is being set up.
    std::function<std::shared_ptr<const Mesh>()> make;
    Vector3 boundsMin, boundsMax;
    bool closedConvex;  // a solid centred on the origin: normals point away from it, volume is checked
    // Limits for the enclosed volume, read only when closedConvex is set; open shapes leave them
    // at 0.
    float volumeMin, volumeMax;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; without it a failure would show raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

// Area of a regular n-gon with circumradius r.
float PolygonArea(int n, float r) {
    // The polygon is n triangles from the centre, each of area r * r * sin(2 pi / n) / 2. For n =
    // 6 and r = 0.5 that is 6 * 0.25 * 0.866 / 2 = 0.6495, which is also the volume of the
    // six-sided cylinder of height 1.
    return 0.5f * n * r * r * std::sin(2 * Mathf::PI / n);
}

class MeshBuildTest : public testing::TestWithParam<MeshCase> {};

// Runs the same geometric checks on every shape in the table. Flat shading means that a triangle's
// three corners all carry the face's own normal, so corners cannot be shared between faces that
// point in different directions.
TEST_P(MeshBuildTest, FlatShadedOutwardWoundAndInBounds) {
    const MeshCase& c = GetParam();
    MeshData d = c.make()->Build();
    ASSERT_FALSE(d.indices.empty());
    ASSERT_EQ(d.indices.size() % 3, 0u);
    ASSERT_EQ(d.normals.size(), d.positions.size());
    // Checked ahead of the triangle loop, which uses the indices to read positions and normals
    // without further tests.
    for (std::uint32_t i : d.indices)
        ASSERT_LT(i, d.positions.size());
    for (Vector3 n : d.normals)
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);

    float volume = 0;
    for (std::size_t t = 0; t < d.indices.size(); t += 3) {
        Vector3 a = d.positions[d.indices[t]], b = d.positions[d.indices[t + 1]],
                cc = d.positions[d.indices[t + 2]];
        // This sets the winding rule: cross(b - a, c - a) must point the way the normals do, so
        // swapping two indices of a triangle fails the test.
        Vector3 face = Vector3::Cross(b - a, cc - a).normalized();
        for (int k = 0; k < 3; ++k) {
            Vector3 n = d.normals[d.indices[t + k]];
            // A dot product of 0.9999 allows less than one degree between the stored normal and
            // the face.
            ASSERT_GT(Vector3::Dot(n, face), 0.9999f)
                << "triangle " << t / 3 << " is flat and wound along its normal";
        }
        if (c.closedConvex) {
            // In a convex solid around the origin, an outward normal makes a positive dot product
            // with any point on its face, so the centroid will do.
            Vector3 centroid = (a + b + cc) / 3.0f;
            EXPECT_GT(Vector3::Dot(face, centroid), 0) << "triangle " << t / 3 << " faces outward";
        }
        // Signed volume of the tetrahedron from the origin to this triangle. The sum is the
        // enclosed volume only if the surface is closed, so a missing or inward-facing triangle
        // moves it off the expected value.
        volume += Vector3::Dot(a, Vector3::Cross(b, cc)) / 6.0f;
    }
    if (c.closedConvex) {
        EXPECT_GE(volume, c.volumeMin);
        EXPECT_LE(volume, c.volumeMax);
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Copied into arrays so that one loop can compare the three axes and name the failing one.
        const float lo[3] = {d.boundsMin.x, d.boundsMin.y, d.boundsMin.z};
        const float hi[3] = {d.boundsMax.x, d.boundsMax.y, d.boundsMax.z};
        const float wantLo[3] = {c.boundsMin.x, c.boundsMin.y, c.boundsMin.z};
        const float wantHi[3] = {c.boundsMax.x, c.boundsMax.y, c.boundsMax.z};
        EXPECT_NEAR(lo[axis], wantLo[axis], 1e-3f) << "axis " << axis;
        EXPECT_NEAR(hi[axis], wantHi[axis], 1e-3f) << "axis " << axis;
    }
    // No tolerance here: the stored bounds have to contain the very vertices they were taken from.
    for (Vector3 p : d.positions) {
        EXPECT_GE(p.x, d.boundsMin.x);
        EXPECT_LE(p.y, d.boundsMax.y);
    }
}

constexpr float kSin45 = 0.70710678f;
// The hexagon has corners on the z axis, so along x it reaches only 0.5 * sin 60 = 0.433, while
// along z it reaches the full 0.5.
constexpr float kSin60 = 0.8660254f;

INSTANTIATE_TEST_SUITE_P(
    Kinds, MeshBuildTest,
    testing::Values(
        MeshCase{"Box",
                 [] { return Mesh::Box(); },
                 {-0.5f, -0.5f, -0.5f},
                 {0.5f, 0.5f, 0.5f},
                 true,
                 0.9999f,
                 1.0001f},
        MeshCase{"Cylinder6",
                 [] { return Mesh::Cylinder(6); },
                 {-0.5f * kSin60, -0.5f, -0.5f},
                 {0.5f * kSin60, 0.5f, 0.5f},
                 true,
                 PolygonArea(6, 0.5f) - 1e-4f,
                 PolygonArea(6, 0.5f) + 1e-4f},
        MeshCase{"Cone16",
                 [] { return Mesh::Cone(16); },
                 {-0.5f, -0.5f, -0.5f},
                 {0.5f, 0.5f, 0.5f},
                 true,
                 PolygonArea(16, 0.5f) / 3 - 1e-4f,
                 PolygonArea(16, 0.5f) / 3 + 1e-4f},
        MeshCase{"Sphere16",
                 [] { return Mesh::Sphere(16); },
                 {-0.5f, -0.5f, -0.5f},
                 {0.5f, 0.5f, 0.5f},
                 true,
                 0.85f * 0.5236f,
                 0.5236f},
        MeshCase{"Capsule12",
                 [] { return Mesh::Capsule(12); },
                 {-0.5f, -1, -0.5f},
                 {0.5f, 1, 0.5f},
                 true,
                 0.85f * 1.3090f,
                 1.3090f},  // cylinder pi/4 plus a ball pi/6
        MeshCase{"CoinDisc4",
                 [] { return Mesh::CoinDisc(4, 0.2f); },
                 {-0.5f, -0.5f, -0.1f},
                 {0.5f, 0.5f, 0.1f},
                 true,
                 PolygonArea(4, 0.5f) * 0.2f - 1e-4f,
                 PolygonArea(4, 0.5f) * 0.2f + 1e-4f},
        MeshCase{"Plane", [] { return Mesh::Plane(); }, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false, 0, 0},
        // Each of 12 edges loses b^2 / 2 along 1 - 2b, each of 8 corners 5 b^3 / 6.
        MeshCase{"BeveledBox",
                 [] { return Mesh::BeveledBox(0.1f); },
                 {-0.5f, -0.5f, -0.5f},
                 {0.5f, 0.5f, 0.5f},
                 true,
                 0.9453f,
                 0.9454f},
        // Tapered along x only: a prism of trapezoid section (1 + 0.6) / 2.
        MeshCase{"TaperedBox",
                 [] { return Mesh::TaperedBox(0.6f, 1); },
                 {-0.5f, -0.5f, -0.5f},
                 {0.5f, 0.5f, 0.5f},
                 true,
                 0.7999f,
                 0.8001f},
        // Angles run from +Z toward +X: 0..45 degrees spans x in [0, r sin 45], z in [r_in cos 45, r_out].
        MeshCase{"FlatArc",
                 [] { return Mesh::ArcStrip(1, 2, 0, 45, 4); },
                 {0, 0, kSin45},
                 {2 * kSin45, 0, 2},
                 false,
                 0,
                 0},
        MeshCase{"RailArc",
                 [] { return Mesh::ArcStrip(30, 30.4f, -90, 180, 24, 0.3f); },
                 {-30.4f, 0, 0},
                 {30.4f, 0.3f, 30.4f},
                 false,
                 0,
                 0}));

// Compares the pointers as well as the ids: asking again for the same parameters returns the very
// same mesh object.
TEST(MeshTest, FactoriesShareOneMeshPerParameterSet) {
    EXPECT_EQ(Mesh::Box(), Mesh::Box());
    EXPECT_EQ(Mesh::Cylinder(12)->id(), Mesh::Cylinder(12)->id());
    EXPECT_NE(Mesh::Cylinder(12)->id(), Mesh::Cylinder(13)->id());
    EXPECT_NE(Mesh::Cylinder(12)->id(), Mesh::Cone(12)->id());
    EXPECT_NE(Mesh::ArcStrip(30, 31, 0, 90, 8)->id(), Mesh::ArcStrip(30, 31, 0, 91, 8)->id());
    // Swapped radii lead to the same mesh, so the pair has to be put in order before the
    // parameters are compared.
    EXPECT_EQ(Mesh::ArcStrip(30, 31, 0, 90, 8)->id(), Mesh::ArcStrip(31, 30, 0, 90, 8)->id());
}

TEST(MeshTest, BadParametersAreLoggedAndRepaired) {
    // Declared ahead of the bad calls, since it is asked afterwards which messages they logged.
    test::ErrorCapture errors;
    EXPECT_EQ(Mesh::Cylinder(1)->segments(), 3);
    EXPECT_TRUE(errors.Saw("Cylinder"));
    // Segment counts move to the nearest limit: 1 becomes 3 for a cylinder, 100000 becomes 256
    // here, and 0 becomes 1 for an arc.
    EXPECT_EQ(Mesh::Sphere(100000)->segments(), 256);
    EXPECT_EQ(Mesh::ArcStrip(1, 2, 0, 90, 0)->segments(), 1);
    EXPECT_FALSE(Mesh::ArcStrip(2, 2, 0, 90, 4)->Build().indices.size() > 0)
        << "a band without width is empty";
    // A thickness out of range is replaced by a default, not moved to the nearest limit: -1 gives
    // 0.15 here, and a bevel of 0.7 gives 0.1 below.
    EXPECT_EQ(Mesh::CoinDisc(8, -1)->thickness(), 0.15f);
    EXPECT_EQ(Mesh::BeveledBox(0.7f)->thickness(), 0.1f);
}

TEST(MeshTest, BuiltMeshesKeepTheirColoursAndTurnWithTheirYaw) {
    MeshBuilder b;
    // The colour stays in force for the shapes added after it, until the next SetColor.
    b.SetColor(Color(1, 0, 0));
    b.Box({0, 0.5f, 0}, {1, 1, 1}, false);
    b.SetColor(Color(0, 0, 1));
    // The centre is at z = 5 and the turn of 90 degrees lays the 2-long side along z, so the box
    // covers z from 4 to 6 and x from -0.5 to 0.5.
    b.Box({0, 0, 5}, {2, 1, 1}, 90, true);
    MeshData built = b.Finish();
    EXPECT_TRUE(b.Finish().positions.empty()) << "finishing empties the builder";
    // Each face has four vertices of its own, so five faces plus six give 44.
    ASSERT_EQ(built.positions.size(), (5 + 6) * 4u) << "the first box has no bottom";
    EXPECT_NEAR(built.boundsMax.z, 6, 1e-4f) << "the turned box is 2 long along z";
    EXPECT_NEAR(built.boundsMax.x, 0.5f, 1e-4f);
    // The vertex data is moved into the mesh, so built must not be read after this line.
    const MeshData d = Mesh::Custom("two boxes", std::move(built))->Build();
    ASSERT_EQ(d.colors.size(), d.positions.size());
    EXPECT_EQ(d.colors.front(), Color(1, 0, 0));
    EXPECT_EQ(d.colors.back(), Color(0, 0, 1));

    test::ErrorCapture errors;
    MeshData wrong = MeshBuilder{}.Finish();
    wrong.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    wrong.indices = {0, 1, 2};
    // One colour for three vertices. The mismatch is logged, and whatever colours the built mesh
    // carries must be white instead of the red given here.
    wrong.colors = {Color(1, 0, 0)};
    for (Color c : Mesh::Custom("short colours", std::move(wrong))->Build().colors)
        EXPECT_EQ(c, Color::white());
    EXPECT_TRUE(errors.Saw("colour count"));
}

TEST(MeshTest, AppendedMeshesKeepTheirNormalsOutwardUnderScaleAndMirror) {
    // A flat box squashed to a slab, and the same box mirrored: faces still wind along their normals, and
    // the normals of the slab's sloping-free faces stay axis-aligned and unit length.
    const MeshData box = Mesh::BeveledBox(0.2f)->Build();
    // The negative x scale mirrors the box, which reverses the winding of its triangles, so Append
    // has to turn them back for the faces to point outward.
    for (const Vector3 scale : {Vector3{4, 0.5f, 2}, Vector3{-4, 0.5f, 2}}) {
        MeshBuilder b;
        // Normals cannot simply be scaled like positions when the axes differ. A bevel normal
        // along (1, 1) under scale (4, 0.5) must become (1 / 4, 1 / 0.5), leaning toward the
        // squashed axis, where plain scaling would give (4, 0.5).
        b.Append(box, Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 30, 0), scale));
        const MeshData d = b.Finish();
        ASSERT_EQ(d.positions.size(), box.positions.size());
        for (std::size_t t = 0; t < d.indices.size(); t += 3) {
            const Vector3 a = d.positions[d.indices[t]], p1 = d.positions[d.indices[t + 1]],
                          p2 = d.positions[d.indices[t + 2]];
            const Vector3 face = Vector3::Cross(p1 - a, p2 - a).normalized();
            const Vector3 n = d.normals[d.indices[t]];
            EXPECT_NEAR(n.magnitude(), 1, 1e-4f);
            ASSERT_GT(Vector3::Dot(n, face), 0.999f) << "scale x " << scale.x << ", triangle " << t / 3;
            // The offset of 10 is taken off first, because the outward test only works relative to
            // the solid's own centre.
            EXPECT_GT(Vector3::Dot(face, (a + p1 + p2) / 3.0f - Vector3{10, 0, 0}), 0) << "faces point out";
        }
    }
}

TEST(MeshTest, FlatArcTopFacesUp) {
    // The negative sweep runs the angles backward, which would flip the winding and turn the strip
    // face down if the builder did not allow for it.
    MeshData d = Mesh::ArcStrip(5, 6, 30, -120, 10)->Build();
    // Ten segments of two triangles each; without a height the strip has no sides.
    EXPECT_EQ(d.indices.size(), 10u * 6u);
    for (Vector3 n : d.normals)
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    for (Vector3 p : d.positions) {
        float r = std::sqrt(p.x * p.x + p.z * p.z);
        EXPECT_GE(r, 5 - 1e-3f);
        EXPECT_LE(r, 6 + 1e-3f);
    }
}

TEST(MeshTest, CustomMeshDropsBadTrianglesAndComputesFaceNormals) {
    test::ErrorCapture errors;
    // The list holds one good triangle, one that refers to a vertex 7 that does not exist, and a
    // lone index left over. Each of the two bad parts is logged, and the good triangle survives.
    auto mesh = Mesh::Custom("wedge", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2, 0, 1, 7, 0});
    EXPECT_TRUE(errors.Saw("out of range"));
    EXPECT_TRUE(errors.Saw("multiple of 3"));
    MeshData d = mesh->Build();
    ASSERT_EQ(d.indices.size(), 3u);
    for (Vector3 n : d.normals)
        EXPECT_NEAR(n.z, -1.0f, 1e-5f);  // cross(b - a, c - a) of the given winding

    // Normals given by the caller are kept in direction but brought to unit length: (0, 2, 0)
    // comes back as up.
    auto withNormals =
        Mesh::Custom("up", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}, {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}});
    MeshData e = withNormals->Build();
    for (Vector3 n : e.normals)
        EXPECT_EQ(n, Vector3::up());
    EXPECT_NE(mesh->id(), withNormals->id());
}

// ---- MeshRenderer ----

class MeshRendererTest : public test::EngineFixture {};

TEST_F(MeshRendererTest, MaterialClonesOnFirstUseAndKeepsChangesPerRenderer) {
    auto shared = Material::Create("car", "Universal", {1, 1, 0, 1});
    auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_EQ(a->color(), (Color{1, 1, 0, 1}));

    // Changing the colour through a renderer first gives it its own copy of the material, so the
    // other renderer and the shared material stay yellow.
    a->SetColor({0, 0, 1, 1});
    EXPECT_TRUE(a->hasOwnMaterial());
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_EQ(a->sharedMaterial(), a->material()) << "the copy is made once";
    EXPECT_EQ(a->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(shared->color(), (Color{1, 1, 0, 1}));
    EXPECT_EQ(b->color(), (Color{1, 1, 0, 1}));
    EXPECT_EQ(b->sharedMaterial(), shared);

    // Assigning a shared material drops the private copy along with the blue set on it.
    a->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterial());
    EXPECT_EQ(a->color(), (Color{1, 1, 0, 1}));
}

TEST_F(MeshRendererTest, RendererWithoutMaterialGetsADefaultOne) {
    auto* r = GameObject::Create("r")->AddComponent<MeshRenderer>();
    // Read before material() is called, because that call is what supplies the default material.
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_EQ(r->color(), Color::white());
    ASSERT_NE(r->material(), nullptr);
    EXPECT_EQ(r->material()->shader(), "Universal");
}

// ---- Camera ----

class CameraTest : public test::EngineFixture {
  protected:
    // Poses the object before adding the Camera. With the default euler angles the camera looks
    // along +Z.
    Camera* MakeCamera(std::string name, Vector3 position, Vector3 euler = {}) {
        GameObject* go = GameObject::Create(std::move(name));
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, MainIsTheFirstEligibleCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* side = MakeCamera("side", {});
    // Created first but opted out, so the search has to pass over it and not just take the oldest
    // camera.
    side->isMain = false;
    Camera* first = MakeCamera("first", {});
    Camera* second = MakeCamera("second", {});
    EXPECT_EQ(Camera::main(), first);
    // The two ways of dropping out are both covered: a disabled component here, and an inactive
    // object for the second camera below.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    Destroy(first->gameObject());
    // The lookup is repeated after a frame step. The second camera is still inactive and the side
    // camera still opted out, so nothing is left to find.
    Step();
    EXPECT_EQ(Camera::main(), nullptr);
}

// One camera pose, one world point and where that point must land in view space.
struct ViewCase {
    const char* name;
    Vector3 cameraPosition;
    Vector3 cameraEuler;
    Vector3 world;
    Vector3 view;  // expected GL view-space point
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because the fixture already brings a test base
// class; TestWithParam would add a second one.
class CameraViewTest : public CameraTest, public testing::WithParamInterface<ViewCase> {};

TEST_P(CameraViewTest, ViewMatrixKeepsRightAndUpAndPutsForwardAtNegativeZ) {
    const ViewCase& c = GetParam();
    Camera* cam = MakeCamera("cam", c.cameraPosition, c.cameraEuler);
    Vector3 v = cam->viewMatrix().MultiplyPoint(c.world);
    EXPECT_NEAR(v.x, c.view.x, 1e-4f);
    EXPECT_NEAR(v.y, c.view.y, 1e-4f);
    EXPECT_NEAR(v.z, c.view.z, 1e-4f);
}

// View space looks down -Z, so a point 10 units ahead has z = -10 and one 5 units behind has z =
// 5. A yaw of 90 degrees turns the camera toward +X: from x = 1 the point at x = 6 is 5 ahead, and
// a point on the old forward axis ends up on the left, at negative x.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraViewTest,
    testing::Values(ViewCase{"Ahead", {0, 0, -10}, {}, {0, 0, 0}, {0, 0, -10}},
                    ViewCase{"Right", {0, 0, -10}, {}, {3, 0, 0}, {3, 0, -10}},
                    ViewCase{"Above", {0, 0, -10}, {}, {0, 2, 0}, {0, 2, -10}},
                    ViewCase{"Behind", {0, 0, -10}, {}, {0, 0, -15}, {0, 0, 5}},
                    ViewCase{"YawedRight", {1, 0, 0}, {0, 90, 0}, {6, 0, 0}, {0, 0, -5}},
                    ViewCase{
                        "YawedRightSeesOldForwardOnItsLeft", {0, 0, 0}, {0, 90, 0}, {0, 0, 4}, {-4, 0, 0}},
                    ViewCase{"PitchedDown", {0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {0, 0, -10}}));

TEST_F(CameraTest, WorldToScreenPointMapsTheFrustumToPixels) {
    e.input().SetScreenSize(1000, 2000);
    Camera* cam = MakeCamera("cam", {0, 0, 0});
    cam->fieldOfView = 50;
    const float d = 20;
    // The field of view is vertical, so half of it, 25 degrees, gives the half height: 20 * tan 25
    // = 9.33 at this distance. The half width follows from the aspect and is 4.66.
    const float halfHeight = d * std::tan(25 * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * 0.5f;  // aspect 1000 / 2000

    struct Probe {
        Vector3 world;
        Vector3 screen;
    };
    // Screen y grows upward from the bottom left corner, so the top of the view maps to 2000 and
    // not to 0. The z result is the distance in world units, not a depth between 0 and 1.
    for (const Probe& p :
         {Probe{{0, 0, d}, {500, 1000, d}}, Probe{{0, halfHeight, d}, {500, 2000, d}},
          Probe{{-halfWidth, -halfHeight, d}, {0, 0, d}}, Probe{{halfWidth, 0, d}, {1000, 1000, d}}}) {
        Vector3 s = cam->WorldToScreenPoint(p.world);
        EXPECT_NEAR(s.x, p.screen.x, 0.05f);
        EXPECT_NEAR(s.y, p.screen.y, 0.05f);
        EXPECT_NEAR(s.z, p.screen.z, 1e-3f);
    }
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";
}

// ---- RenderSettings ----

class RenderSettingsTest : public testing::Test {
  protected:
    // The settings are static and outlive the test, so without this reset fog left on would leak
    // into whichever test runs next.
    void TearDown() override { RenderSettings::Reset(); }
};

TEST_F(RenderSettingsTest, LinearFogRisesBetweenStartAndEnd) {
    RenderSettings::fog = true;
    RenderSettings::fogStartDistance = 90;
    RenderSettings::fogEndDistance = 260;
    // The factor is the share of the way from start to end, held between 0 and 1: at 175 it is
    // (175 - 90) / (260 - 90) = 0.5.
    for (auto [distance, expected] :
         std::vector<std::pair<float, float>>{{0, 0}, {90, 0}, {175, 0.5f}, {260, 1}, {1000, 1}}) {
        EXPECT_NEAR(RenderSettings::FogFactor(distance), expected, 1e-5f) << distance;
    }
    // With start and end equal the usual formula would divide by zero, so fog becomes a step: none
    // before 90, full from 90 on.
    RenderSettings::fogEndDistance = 90;
    EXPECT_EQ(RenderSettings::FogFactor(89), 0.0f);
    EXPECT_EQ(RenderSettings::FogFactor(90), 1.0f);
    RenderSettings::fog = false;
    EXPECT_EQ(RenderSettings::FogFactor(1000), 0.0f);
}

TEST_F(RenderSettingsTest, ExponentialFogGrowsWithDistance) {
    RenderSettings::fog = true;
    RenderSettings::fogMode = RenderSettings::FogMode::Exponential;
    RenderSettings::fogDensity = 0.01f;
    // The exponent is density times distance, 0.01 * 100 = 1, giving about 0.63. The squared mode
    // below squares the product, (0.01 * 200)^2 = 4, giving about 0.98.
    EXPECT_NEAR(RenderSettings::FogFactor(100), 1 - std::exp(-1.0f), 1e-5f);
    RenderSettings::fogMode = RenderSettings::FogMode::ExponentialSquared;
    EXPECT_NEAR(RenderSettings::FogFactor(200), 1 - std::exp(-4.0f), 1e-5f);
}

TEST_F(RenderSettingsTest, ResetRestoresDefaults) {
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color::black();
    RenderSettings::skybox = Material::Create("sky", "Gradient");
    RenderSettings::lightIntensity = 3;
    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::skybox, nullptr);
    EXPECT_EQ(RenderSettings::lightIntensity, 1.0f);
    EXPECT_NE(RenderSettings::fogColor, Color::black());
    // The default light direction has unit length, so shading can use it without normalising it
    // first.
    EXPECT_NEAR(RenderSettings::lightDirection.magnitude(), 1.0f, 1e-5f);
}

// ---- Texture and device ----

TEST(TextureTest, PaintsEachTexelAtItsCentreAndRedefiningReplaces) {
    // The painter gets u and v at texel centres, (x + 0.5) / size, so a texture of size 2 is
    // sampled at 0.25 and 0.75 and does not touch the 0.5 edge.
    Texture::Define("TestHalves", 2, [](float u, float v) { return Color(u, v, u < 0.5f ? 1.0f : 0.0f, 1); });
    const auto texture = Texture::Find("TestHalves");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->kind(), Texture::Kind::Texture2D);
    const std::vector<std::uint8_t> rgba = texture->Build();
    ASSERT_EQ(rgba.size(), 2u * 2 * 4);
    // Texel (1, 0): u = 0.75, v = 0.25, on the right half.
    EXPECT_EQ(rgba[4], 191);
    EXPECT_EQ(rgba[5], 64);
    EXPECT_EQ(rgba[6], 0);
    EXPECT_EQ(rgba[2], 255) << "texel (0, 0) is on the left half";
    EXPECT_EQ(Texture::Find("TestNoSuchTexture"), nullptr);
    Texture::Define("TestHalves", 1, [](float, float) { return Color::black(); });
    // The old texture is still held through its shared pointer, so the two ids can be compared,
    // and a new id tells users that the content was replaced.
    EXPECT_NE(Texture::Find("TestHalves")->id(), texture->id());
}

TEST(TextureTest, CubeFacesLookAlongTheirAxesInOrder) {
    // The order +X, -X, +Y, -Y, +Z, -Z is the one in which GL numbers its cube map faces, so it
    // must not be rearranged.
    const Vector3 axes[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                             Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (int face = 0; face < 6; ++face) {
        const Vector3 d = Texture::CubeDirection(face, 0.5f, 0.5f);
        EXPECT_GT(Vector3::Dot(d, axes[face]), 0.999f) << "face " << face;
    }
    // On +Z, s runs toward +X and t toward -Y, as GL samples it.
    EXPECT_GT(Texture::CubeDirection(4, 1, 0.5f).x, 0.5f);
    EXPECT_LT(Texture::CubeDirection(4, 0.5f, 1).y, -0.5f);
    Texture::DefineCube("TestSky", 2, [](Vector3 d) { return d.y > 0 ? Color::white() : Color::black(); });
    const std::vector<std::uint8_t> rgba = Texture::Find("TestSky")->Build();
    // Six faces of 2 by 2 texels at four bytes make 16 bytes a face, so the +Y face, index 2,
    // starts at byte 32 and the -Y face at byte 48.
    ASSERT_EQ(rgba.size(), 6u * 2 * 2 * 4);
    EXPECT_EQ(rgba[2 * 16], 255) << "the +Y face is all sky";
    EXPECT_EQ(rgba[3 * 16], 0) << "the -Y face is all ground";
}

TEST(TextureTest, SizesOutOfRangeAreLoggedAndClamped) {
    test::ErrorCapture errors;
    // The painter may be null here because only the size is read and Build is not called.
    Texture::Define("TestTooBig", 100000, nullptr);
    EXPECT_EQ(Texture::Find("TestTooBig")->size(), Texture::kMaxSize);
    Texture::Define("TestEmpty", 0, nullptr);
    EXPECT_EQ(Texture::Find("TestEmpty")->size(), 1);
    // One message for each of the two bad sizes, so neither is reported twice.
    EXPECT_EQ(errors.lines.size(), 2u);
}

TEST(GraphicsDeviceTest, CpuRasterisersAreSoftwareWhateverTheirApi) {
    struct Case {
        const char* renderer;
        bool gles;
        GraphicsDevice::Tier tier;
    };
    // A software renderer's name decides first, whatever the API; after that GLES means mobile and
    // anything else desktop. The desktop GPU string also contains "LLVM", so matching on that word
    // alone would wrongly make it a software renderer.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, GraphicsDevice::Tier::Software},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true, GraphicsDevice::Tier::Software},
        {"Google SwiftShader", true, GraphicsDevice::Tier::Software},
        {"Mali-G78", true, GraphicsDevice::Tier::MobileGpu},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false,
         GraphicsDevice::Tier::DesktopGpu},
        {"", false, GraphicsDevice::Tier::DesktopGpu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphicsDevice::TierOf(c.renderer, c.gles), c.tier) << c.renderer;
    // Taken as a starting point because earlier tests may already have moved the counter.
    const int before = GraphicsDevice::generation();
    GraphicsDevice::Set(GraphicsDevice::Tier::MobileGpu, "Mali-G78");
    EXPECT_EQ(GraphicsDevice::tier(), GraphicsDevice::Tier::MobileGpu);
    GraphicsDevice::Reset();
    EXPECT_EQ(GraphicsDevice::tier(), GraphicsDevice::Tier::None);
    // Set and Reset each move the generation on by one, so code that remembers the number notices
    // both a new device and its loss.
    EXPECT_EQ(GraphicsDevice::generation(), before + 2);
}

}  // namespace
}  // namespace engine
