/*
 * Draws a frame of the game world and its interface with OpenGL, and also pictures of single
 * models. Collecting comes before drawing: components and interface items become two CPU lists,
 * mesh instances with sort keys and styled quads, which are then uploaded and drawn as sorted
 * meshes, world quads and interface quads, in that order. Quads blend in the order they were
 * added, so the order of the collecting calls decides what covers what. The camera state has to be
 * set before the world is collected, because billboards are built from it. Pictures reuse the mesh
 * list and the view matrix, so those a frame asks for are drawn after the frame itself.
 */
#include "platform/desktop/Renderer.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/desktop/FontAtlas.h"
#include "platform/desktop/FrameTarget.h"
#include "platform/desktop/MaterialCache.h"
#include "platform/desktop/MeshCache.h"
#include "platform/desktop/PictureTarget.h"
#include "platform/desktop/Shaders.h"
#include "platform/desktop/UniversalShader.h"
#include "platform/render/Camera.h"
#include "platform/render/FontMetrics.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshSet.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkidMarks.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"

namespace engine {
namespace {

// One corner of a quad as it lies in the shape buffer: 12 + 8 + 4 + 16 + 16 + 8 + 16 bytes make
// the 80 asserted below. The style and clip are repeated in all four corners, which lets quads of
// different shapes share one draw call. A new field also needs an attribute in Init and a value in
// AddQuad.
struct ShapeVertex {
    float position[3];
    float uv[2];
    std::uint8_t color[4];
    // Mode, corner, thickness and 1 for additive, in the order AddQuad writes them.
    float params[4];
    // Fill method, amount, origin and 1 for clockwise.
    float fill[4];
    // Width and height of the quad in the units of its caller: pixels for the interface, world or
    // text units for the rest.
    float size[2];
    float clip[4];  // screen pixels x0, y0, x1, y1 outside which nothing is drawn
};
static_assert(sizeof(ShapeVertex) == 80, "the vertex layout below assumes a packed 80-byte vertex");

// How one quad is shaded by the shapes program (see Shaders.h).
struct ShapeStyle {
    float mode = Shaders::kModeRectangle;
    float corner = 0;  // corner radius share, or the glyph edge threshold
    float thickness = 0;
    // Method 0 is no fill, and AddImage sets 1 for horizontal, 2 for vertical and 3 for radial.
    // The amount is the share shown, so 1 leaves the shape whole.
    float fillMethod = 0, fillAmount = 1, fillOrigin = 0, clockwise = 1;
    // Adds to what is behind instead of covering it.
    bool additive = false;
};

// Glyph edge thresholds on the distance atlas: lower values grow the glyph.
constexpr float kGlyphEdge = 0.5f;
constexpr float kBoldEdge = 0.42f;
// Lower than both edges above, so that an outline, which is added before its text, still shows
// around the glyphs that cover it.
constexpr float kOutlineEdge = 0.28f;

// Starting sizes and not limits: the lists and buffers grow when a frame needs more.
constexpr std::size_t kReservedInstances = 8192;
constexpr int kReservedQuads = 16384;
// What a frame may spend making meshes, texture sets and shader variants for a world that an interface
// image hides.
constexpr std::chrono::microseconds kHiddenWorldBudget{6000};

// Maps 0..1 to 0..255, rounding to the nearest step and clamping outside values: 0.5 gives 127.5,
// which rounds to 128, and 1.7 gives 255.
std::uint8_t ToByte(float v) {
    // The negated test also catches NaN, which fails the comparison and becomes 0 instead of
    // reaching lround.
    if (!(v > 0))
        return 0;
    return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

// Clears errors left by earlier calls so that the next check sees only its own (bounded: a lost context can
// report errors forever).
void DrainGlErrors() {
    for (int i = 0; i < 16; ++i)
        if (glGetError() == GL_NO_ERROR)
            return;
}

// Tints one colour by another, alpha included. Nothing is clamped here; ToByte does that when the
// vertex is written.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Turns a sprite's shape into parameters for the shapes program. A null sprite keeps the default
// style, a plain rectangle, and callers that want something else for it (AddParticles) set the
// mode themselves.
ShapeStyle StyleOf(const Sprite* sprite) {
    ShapeStyle style;
    if (!sprite)
        return style;
    switch (sprite->shape) {
        case Sprite::Shape::Rectangle:
            break;
        case Sprite::Shape::RoundedRectangle:
            style.mode = Shaders::kModeRoundedRectangle;
            style.corner = sprite->cornerRadius;
            break;
        case Sprite::Shape::Circle:
            style.mode = Shaders::kModeEllipse;
            break;
        case Sprite::Shape::SoftCircle:
            style.mode = Shaders::kModeSoftDisc;
            break;
        case Sprite::Shape::Ring:
            style.mode = Shaders::kModeRing;
            style.thickness = sprite->thickness;
            break;
        case Sprite::Shape::Icon:
            // Icons are told apart by the sprite's exact name; a name not listed here is drawn as
            // an ellipse.
            style.mode = sprite->name == "coin"   ? Shaders::kModeCoin
                         : sprite->name == "star" ? Shaders::kModeStar
                         : sprite->name == "hand" ? Shaders::kModeHand
                         : sprite->name == "lock" ? Shaders::kModeLock
                                                  : Shaders::kModeEllipse;
            break;
        case Sprite::Shape::Picture:
            style.mode = Shaders::kModePicture;
            break;
    }
    return style;
}

// The corners of a screen rectangle turned about its centre by `degrees` anticlockwise, from the lower left
// on round.
void Corners(const Rect& r, float degrees, Vector3 (&corner)[4]) {
    // Each corner is the centre plus its offset turned by the angle. A 4 x 2 rectangle turned by
    // 90 degrees moves the offset (2, 1) to (2 * 0 - 1 * 1, 2 * 1 + 1 * 0) = (-1, 2). The order of
    // the corners stays that of AddQuad, so texture coordinates turn with the shape.
    const Vector2 c = r.center(), h{r.width * 0.5f, r.height * 0.5f};
    const float a = degrees * Mathf::Deg2Rad, cs = std::cos(a), sn = std::sin(a);
    const Vector2 offsets[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 o = offsets[i];
        corner[i] = {c.x + o.x * cs - o.y * sn, c.y + o.x * sn + o.y * cs, 0};
    }
}

// Determinant of the upper left 3 x 3 part, whose sign tells whether a transform mirrors: a scale
// of (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1, since two flips make a turn.
float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1));
}

// Whether an interface item hides everything drawn before it on a `width` x `height` screen: a plain
// rectangle at full alpha, unturned and unfilled, unclipped over the whole screen. It draws its colour
// exactly (premultiplied over what is behind at alpha 1), so leaving out what it hides changes no pixel.
bool CoversScreen(const UiDrawItem& item, int width, int height) {
    if (!item.image || item.text)
        return false;
    const Image& image = *item.image;
    // An image without a sprite passes, because StyleOf draws it as a plain rectangle too.
    if (image.sprite && image.sprite->shape != Sprite::Shape::Rectangle)
        return false;
    // Alpha is compared as the byte that the vertex will carry: 0.999 rounds to 255 and counts as
    // opaque, 0.99 rounds to 252 and does not.
    if (image.fillMethod != Image::FillMethod::None || item.rotation != 0 || ToByte(item.color.a) != 255)
        return false;
    const auto covers = [&](const Rect& r) {
        return r.xMin() <= 0 && r.yMin() <= 0 && r.xMax() >= static_cast<float>(width) &&
               r.yMax() >= static_cast<float>(height);
    };
    // The clip has to reach the screen edges as well, since a full-size image inside a smaller
    // mask leaves the rest of the screen visible.
    return covers(item.screenRect) && covers(item.clip);
}

// Sort key of a mesh draw: queue, then opaque before blended, then shader variant, blend state, texture set,
// mesh and mirroring, so that equal draws are neighbours and become one instanced call. Mirrored instances of
// a mesh follow its plain ones and join their call (see DrawMeshes).
constexpr int kQueueShift = 48, kBlendedBit = 47, kKeywordShift = 33, kBlendShift = 24, kBindingShift = 16,
              kMeshShift = 1;
// The mesh index has bits 1 to 15, so its mask is 0x7FFF, and bit 0 marks mirroring. Above them
// the texture set has 8 bits (16 to 23), the blend state 9 (24 to 32) and the keywords 14 (33 to
// 46). DrawMeshes unpacks the fields with the same widths, so both places have to change together.
constexpr std::uint64_t kMeshIndexMask = (1u << (kBindingShift - kMeshShift)) - 1, kMirroredBit = 1;
// A new keyword bit stops the build here instead of spilling into the blended bit; the shifts
// above it then have to move up.
static_assert(UniversalShader::kKeywordBits == kBlendedBit - kKeywordShift, "keywords fill their field");

}  // namespace

// Owns the GL objects, the lists of the frame and the state that the collecting and drawing steps
// share. The smart pointers made in Init are null until it has run, so drawing needs a successful
// Init first.
struct Renderer::Impl {
    struct MeshItem {
        std::uint64_t key;
        // Borrowed from the mesh cache between collecting and DrawMeshes, so entries have to stay
        // where they are while meshes are still being added.
        const MeshCache::Entry* entry;
        // Index of the instance in `instances`, counted in records of kInstanceFloats floats.
        // Sorting moves these small items and leaves the long records in place.
        std::uint32_t instance;
    };

    bool gles = false;
    std::unique_ptr<Shaders> shaders;
    // Stays null when no font could be loaded; texts are then left out and the rest of the frame
    // is drawn as usual.
    std::unique_ptr<FontAtlas> font;
    std::unique_ptr<MeshCache> meshes;
    std::unique_ptr<UniversalShader> universal;
    std::unique_ptr<MaterialCache> materials;
    std::unique_ptr<FrameTarget> frameTarget;
    // A stamp that shows whether a shader variant has the uniforms of the current pass. It goes up
    // once for each frame and twice for each picture, so it is not a count of frames.
    std::uint64_t frameNumber = 0;
    // Frames drawn for the window so far.
    std::uint64_t windowFrames = 0;
    // While a hidden world is collected and drawn: new meshes, texture sets and shader variants are made
    // only until `budgetEnd`.
    bool budgeted = false;
    std::chrono::steady_clock::time_point budgetEnd;
    // The mesh cache is given the name of instanceBuffer once, in Init. Growing a buffer replaces
    // its storage and keeps its name, so that the vertex arrays tied to it stay valid.
    GLuint instanceBuffer = 0, shapeArray = 0, shapeBuffer = 0, quadIndexBuffer = 0, emptyArray = 0;
    GLuint fontTexture = 0;
    // The font's atlas is in fontTexture (it holds one blank texel before).
    bool fontUploaded = false;
    // Counted in quads, each of which takes six indices.
    int quadIndexCapacity = 0;
    // Bytes the instance and shape buffers hold; they only grow, so that a frame never makes the driver
    // find new storage.
    std::size_t instanceCapacity = 0, shapeCapacity = 0;
    // Cleared at the start of Render. Pictures drawn at the end of a frame add their draw calls
    // and instances to the same counts.
    Stats stats;
    std::string overlay;
    std::string notice;

    // Per-frame lists; cleared, never shrunk.
    std::vector<MeshItem> meshItems;
    // Records in the order they were collected: the model matrix, the colour and the material's
    // surface values.
    std::vector<float> instances;
    // The same records in draw order, so that a run of equal keys is one unbroken stretch of the
    // instance buffer.
    std::vector<float> sortedInstances;
    // Four vertices to a quad, in blending order, with the world's quads before the interface's.
    // Quad n owns vertices 4n to 4n + 3, which the index buffer counts on.
    std::vector<ShapeVertex> shapes;
    // Scratch space for one text at a time; whoever lays out a text clears it first.
    std::vector<FontAtlas::Quad> glyphs;
    std::vector<UiDrawItem> uiItems;
    // Borrowed pointers that are used only inside CollectWorld, which clears the list before
    // filling it.
    std::vector<const Component*> worldItems;
    // Pictures of models seen this frame for the first time; drawn into the atlas after the frame and shown
    // from the next one on.
    std::vector<std::shared_ptr<const Sprite>> pendingPictures;
    // Holds the atlas of finished pictures, and serves as the render target of RenderPicture and
    // RenderToImage.
    std::unique_ptr<PictureTarget> pictures;
    // The clip rectangle of the quads being added (screen pixels x0, y0, x1, y1): an interface item's
    // RectMasks while it is added, no clip otherwise.
    float quadClip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
    // While a picture is drawn: the studio light in its own space, instead of the scene's light and fog.
    bool picturePass = false;
    Vector3 pictureLight;

    // World to clip space for meshes and world quads. DrawPicture overwrites it, while the
    // interface passes its own matrix to DrawShapes.
    Matrix4x4 viewProj;
    // Right and up span the plane of the screen in world space; billboards and particles are built
    // along them.
    Vector3 cameraPosition, cameraRight, cameraUp;

    ~Impl();
    bool Init(std::string* error);
    void LoadFont(const std::string& fontPath);
    void Render(int width, int height, bool toWindow);
    // The index of the last interface item that hides everything before it, or uiItems.size().
    std::size_t CoveringItem(int width, int height) const;
    // Outside a budgeted frame this holds without a look at the clock. Within one, the time is
    // checked before something new is made and not during it, so the last item started can run
    // past the end.
    bool MayMakeMore() const { return !budgeted || std::chrono::steady_clock::now() < budgetEnd; }
    void DrawBackground(const Camera* camera, bool sky);
    void CollectWorld(const Engine& engine);
    void AddMesh(const MeshRenderer& renderer);
    void AddMeshPart(const Mesh& mesh, const Material* material, const Matrix4x4& model, Color color);
    void AddPicture(const UiDrawItem& item, Rect r);
    bool DrawPicture(const MeshSet& model, const PictureView& view, int width, int height);
    void DrawPendingPictures();
    void AddSprite(const SpriteRenderer& sprite);
    void AddTextMesh(const TextMesh& text);
    void AddParticles(const ParticleSystem& particles);
    void AddSkidMarks(const SkidMarks& marks);
    void CollectInterface(std::size_t first);
    void AddImage(const UiDrawItem& item);
    void AddText(std::string_view text, float lineHeight, Rect box, FontAtlas::Align align,
                 FontAtlas::VerticalAlign verticalAlign, Color color, float edge);
    void AddOverlay(int width, int height);
    void AddNotice(int width, int height);
    void AddQuad(const Vector3 (&corner)[4], const Color (&color)[4], Vector2 uv0, Vector2 uv1, Vector2 size,
                 const ShapeStyle& style);
    void AddQuad(const Vector3 (&corner)[4], Color color, Vector2 size, const ShapeStyle& style) {
        AddQuad(corner, {color, color, color, color}, {0, 0}, {1, 1}, size, style);
    }
    void DrawMeshes();
    void DrawShapes(int firstQuad, int quadCount, const Matrix4x4& matrix, bool world);
    void UploadShapes();
    // Makes the index buffer of the shape array (bound) hold at least `quads` quads.
    void ReserveQuadIndices(int quads);
    // Writes `bytes` to the start of the bound array buffer, growing it (to twice what is needed) first when
    // it is too small.
    static void Upload(std::size_t& capacity, const void* data, std::size_t bytes);
    void SetFog(const Shaders::Common& program, bool enabled) const;
    UniversalShader::Program* UseVariant(std::uint32_t keywords);
    void SetFrameUniforms(UniversalShader::Program& program);
};

// Deletes GL names, so the context must still be current. Names start at zero and are tested
// before deletion, which lets this run after an Init that stopped early or was not called.
Renderer::Impl::~Impl() {
    meshes.reset();
    pictures.reset();
    frameTarget.reset();
    universal.reset();
    materials.reset();
    for (GLuint buffer : {instanceBuffer, shapeBuffer, quadIndexBuffer})
        if (buffer)
            glDeleteBuffers(1, &buffer);
    for (GLuint array : {shapeArray, emptyArray})
        if (array)
            glDeleteVertexArrays(1, &array);
    if (fontTexture)
        glDeleteTextures(1, &fontTexture);
}

// Makes what drawing needs, apart from the font's atlas. The shaders come first, so that a failure
// there leaves nothing else half made; after a later failure the destructor releases what exists.
bool Renderer::Impl::Init(std::string* error) {
    shaders = Shaders::Create(gles, error);
    if (!shaders)
        return false;
    // The buffer has to exist before the mesh cache is made, since the cache takes its name.
    glGenBuffers(1, &instanceBuffer);
    meshes = std::make_unique<MeshCache>(instanceBuffer);
    universal = std::make_unique<UniversalShader>(gles);
    materials = std::make_unique<MaterialCache>();
    pictures = std::make_unique<PictureTarget>();
    // Has no attributes at all. The background triangle needs none, but a core profile refuses to
    // draw without a vertex array bound.
    glGenVertexArrays(1, &emptyArray);

    glGenVertexArrays(1, &shapeArray);
    // The vertex array records the attribute pointers and the index buffer bound below, so it has
    // to be bound before either is set.
    glBindVertexArray(shapeArray);
    glGenBuffers(1, &shapeBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, shapeBuffer);
    glGenBuffers(1, &quadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    // Ties an attribute to whichever array buffer is bound at the time of the call, here
    // shapeBuffer.
    const auto attribute = [](GLuint location, GLint count, GLenum type, bool normalized,
                              std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, count, type, normalized ? GL_TRUE : GL_FALSE, sizeof(ShapeVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(Shaders::kShapePosition, 3, GL_FLOAT, false, offsetof(ShapeVertex, position));
    attribute(Shaders::kShapeUv, 2, GL_FLOAT, false, offsetof(ShapeVertex, uv));
    // Normalised, so the shader reads a byte of 255 as 1.0.
    attribute(Shaders::kShapeColor, 4, GL_UNSIGNED_BYTE, true, offsetof(ShapeVertex, color));
    attribute(Shaders::kShapeParams, 4, GL_FLOAT, false, offsetof(ShapeVertex, params));
    attribute(Shaders::kShapeFill, 4, GL_FLOAT, false, offsetof(ShapeVertex, fill));
    attribute(Shaders::kShapeSize, 2, GL_FLOAT, false, offsetof(ShapeVertex, size));
    attribute(Shaders::kShapeClip, 4, GL_FLOAT, false, offsetof(ShapeVertex, clip));
    // Unbound so that index buffers bound afterwards do not replace the one this array recorded.
    glBindVertexArray(0);

    // Room for a busy frame from the start, so that play never grows a list: level 30 draws about a
    // thousand instances and as many quads.
    meshItems.reserve(kReservedInstances);
    instances.reserve(kReservedInstances * MeshCache::kInstanceFloats);
    sortedInstances.reserve(kReservedInstances * MeshCache::kInstanceFloats);
    shapes.reserve(kReservedQuads * 4);
    glyphs.reserve(1024);
    uiItems.reserve(1024);
    worldItems.reserve(kReservedInstances);
    // ReserveQuadIndices binds the index buffer, and that binding belongs to the bound vertex
    // array.
    glBindVertexArray(shapeArray);
    ReserveQuadIndices(kReservedQuads);
    glBindBuffer(GL_ARRAY_BUFFER, shapeBuffer);
    // Null data only reserves room. The request is 16384 * 4 * 80 = 5,242,880 bytes, and as Upload
    // doubles what it is asked for, the buffer gets 10,485,760.
    Upload(shapeCapacity, nullptr, kReservedQuads * 4 * sizeof(ShapeVertex));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    Upload(instanceCapacity, nullptr, kReservedInstances * MeshCache::kInstanceFloats * sizeof(float));
    glBindVertexArray(0);
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // Font rows are one byte per texel without padding, while GL expects rows aligned to 4 bytes
    // unless told otherwise.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without a font the sampler still needs a texture; one blank texel draws nothing.
    const std::uint8_t blank = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &blank);
    // The default minifying filter wants mipmaps, and without them the texture would count as
    // incomplete. Linear filtering also blends neighbouring distances, which keeps the edges of
    // enlarged glyphs smooth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One check covers the whole setup, because GL keeps an error until it is asked for.
    if (GLenum status = glGetError(); status != GL_NO_ERROR) {
        if (error)
            *error = "renderer: GL error " + std::to_string(status) + " while setting up";
        return false;
    }
    return true;
}

// Tries the given font and then the default one. Failing both is logged and not reported to the
// caller: `font` stays null and texts are skipped.
void Renderer::Impl::LoadFont(const std::string& fontPath) {
    std::string error;
    font = FontAtlas::Load(fontPath, &error);
    if (font)
        return;
    Log::Error("renderer: " + error);
    const std::string fallback = Renderer::DefaultFontPath();
    // Without a default there is nothing left to try, and the path that has just failed is not
    // tried twice.
    if (fallback.empty() || fallback == fontPath) {
        Log::Error("renderer: no usable font, texts are not drawn");
        return;
    }
    font = FontAtlas::Load(fallback, &error);
    if (font)
        Log::Info("renderer: using the system font " + fallback);
    else
        Log::Error("renderer: " + error + "; texts are not drawn");
}

// Collects and draws one frame. With `toWindow` false it draws into the target that the caller has
// bound, and leaves the window's frame count and multisampled target alone.
void Renderer::Impl::Render(int width, int height, bool toWindow) {
    stats = {};
    ++frameNumber;
    meshItems.clear();
    instances.clear();
    shapes.clear();
    // A minimised window may report a size of zero; at least 1 keeps the aspect ratio below from
    // dividing by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The count goes up for window frames alone, because && skips the increment otherwise. The
    // first one finds 0 and is drawn straight to the window, without the multisampled target.
    const bool firstWindowFrame = toWindow && windowFrames++ == 0;
    if (toWindow && !firstWindowFrame && frameTarget)
        frameTarget->Begin(width, height);
    const bool offscreen = toWindow && frameTarget && frameTarget->samples() > 0 && !firstWindowFrame;
    glViewport(0, 0, width, height);
    // Clearing obeys the depth mask, so depth writes must be on before DrawBackground. Blending
    // goes off for the background, which has to replace what was there.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    const Engine* engine = Engine::Current();
    // Without an engine there is neither a world nor an interface, and what remains is the cleared
    // background with the overlay and the notice.
    const Camera* camera = engine ? Camera::main() : nullptr;
    uiItems.clear();
    if (engine)
        UiEventSystem::CollectDrawList(uiItems);
    const std::size_t cover = CoveringItem(width, height);
    const bool hidden = cover < uiItems.size();
    // A hidden world waits for the second frame, and is then made a little at a time.
    const bool drawWorld = camera && !(hidden && firstWindowFrame);
    // Gaps are acceptable only where nobody sees them. A visible world makes whatever it lacks at
    // once, however long that takes.
    budgeted = hidden;
    budgetEnd = std::chrono::steady_clock::now() + kHiddenWorldBudget;
    DrawBackground(camera, drawWorld);
    // The number of quads in front of the interface's. It splits the list into the part drawn with
    // the camera's matrix and the part drawn in pixels.
    int worldQuads = 0;
    if (drawWorld) {
        const Transform* t = camera->transform();
        // Set before CollectWorld, which turns billboards and particles into world corners with
        // these vectors.
        cameraPosition = t->position();
        cameraRight = t->right();
        cameraUp = t->up();
        viewProj = camera->projectionMatrix(static_cast<float>(width) / static_cast<float>(height)) *
                   camera->viewMatrix();
        CollectWorld(*engine);
        worldQuads = static_cast<int>(shapes.size() / 4);
    }
    // With the covering item at index 3 of 10, items 0 to 2 are hidden and left out, and 3 to 9
    // are added.
    if (engine)
        CollectInterface(hidden ? cover : 0);
    AddOverlay(width, height);
    AddNotice(width, height);
    // The overlay and the notice were added last, so they lie over the interface.
    const int totalQuads = static_cast<int>(shapes.size() / 4);
    stats.quads = totalQuads;

    // Meshes go first and leave their depth, against which the world's quads are then tested.
    if (drawWorld)
        DrawMeshes();
    // Has to be off before the pending pictures: a part skipped for lack of time would stay
    // missing, because a picture found in the atlas is not drawn again.
    budgeted = false;
    if (totalQuads > 0) {
        UploadShapes();
        if (worldQuads > 0)
            DrawShapes(0, worldQuads, viewProj, true);
        // Maps pixels to clip space with the origin at the lower left and y running upwards.
        // Interface quads lie at z = 0, inside the range of -1 to 1.
        if (totalQuads > worldQuads)
            DrawShapes(
                worldQuads, totalQuads - worldQuads,
                Matrix4x4::Orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1),
                false);
    }
    if (offscreen)
        frameTarget->Resolve();
    // Drawing a picture overwrites the mesh lists, viewProj and cameraPosition, so it waits until
    // the frame has no more use for them.
    if (!pendingPictures.empty()) {
        DrawPendingPictures();
        // The pictures were drawn at the size of an atlas cell, so the frame's viewport is put
        // back.
        glViewport(0, 0, width, height);
    }
    glBindVertexArray(0);
}

std::size_t Renderer::Impl::CoveringItem(int width, int height) const {
    // Goes backwards, so the first match is the topmost cover and hides the most. The decrement
    // inside the test ends the loop correctly at index 0 and for an empty list.
    for (std::size_t i = uiItems.size(); i-- > 0;)
        if (CoversScreen(uiItems[i], width, height))
            return i;
    return uiItems.size();
}

// Clears colour and depth, and paints the sky gradient over the colour when `sky` is set and the
// camera asks for a skybox.
void Renderer::Impl::DrawBackground(const Camera* camera, bool sky) {
    Color background = camera ? camera->backgroundColor : Color::black();
    const Material* skybox = RenderSettings::skybox.get();
    // A skybox material with neither of the two colours leaves the plain background colour.
    const bool gradient = sky && camera && camera->clearFlags == Camera::ClearFlags::Skybox && skybox &&
                          (skybox->HasProperty("_ColorTop") || skybox->HasProperty("_ColorBot"));
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!gradient)
        return;
    const Color top = skybox->GetColor("_ColorTop"), bottom = skybox->GetColor("_ColorBot");
    const Shaders::Gradient& program = shaders->gradient();
    glUseProgram(program.program);
    glUniform4f(program.top, top.r, top.g, top.b, top.a);
    glUniform4f(program.bottom, bottom.r, bottom.g, bottom.b, bottom.a);
    // With the depth test off GL writes no depth either, so the sky stays behind whatever is drawn
    // next.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyArray);
    // No attribute is bound, so the shader has to make the three positions from the vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// Walks the live, active objects once. Meshes and skid marks are added straight away, while
// sprites, texts and particles wait in worldItems for a second pass. Meshes may come in any order
// because DrawMeshes sorts them; quads are not sorted, so among themselves they blend in object
// order.
void Renderer::Impl::CollectWorld(const Engine& engine) {
    worldItems.clear();
    for (const auto& object : engine.objects()) {
        if (object->isMarkedForDestroy() || !object->activeInHierarchy())
            continue;
        for (const auto& owned : object->components()) {
            const Component* component = owned.get();
            if (auto* mesh = dynamic_cast<const MeshRenderer*>(component))
                AddMesh(*mesh);
            else if (auto* marks = dynamic_cast<const SkidMarks*>(component))
                AddSkidMarks(*marks);
            else if (dynamic_cast<const SpriteRenderer*>(component) ||
                     dynamic_cast<const TextMesh*>(component) ||
                     dynamic_cast<const ParticleSystem*>(component))
                worldItems.push_back(component);
        }
    }
    // Marks lie on the ground, so everything else blends over them.
    for (const Component* component : worldItems) {
        // The first pass let only these three types in, so the casts merely choose between them.
        if (auto* sprite = dynamic_cast<const SpriteRenderer*>(component))
            AddSprite(*sprite);
        else if (auto* text = dynamic_cast<const TextMesh*>(component))
            AddTextMesh(*text);
        else if (auto* particles = dynamic_cast<const ParticleSystem*>(component))
            AddParticles(*particles);
    }
}

void Renderer::Impl::AddMesh(const MeshRenderer& renderer) {
    if (!renderer.enabled() || !renderer.mesh)
        return;
    AddMeshPart(*renderer.mesh, renderer.sharedMaterial().get(), renderer.transform()->localToWorldMatrix(),
                renderer.color());
}

// Appends one instance record and its sort item. Both the world and the pictures come through
// here, and nothing is drawn until DrawMeshes.
void Renderer::Impl::AddMeshPart(const Mesh& mesh, const Material* material, const Matrix4x4& model,
                                 Color color) {
    // When the time of a hidden frame is spent, a part whose mesh or texture set is not made yet
    // is left out and gets its chance in a later frame. Parts with both in the caches are still
    // drawn.
    if ((!meshes->Has(mesh) || !materials->Has(material)) && !MayMakeMore())
        return;
    const MeshCache::Entry* entry = meshes->Get(mesh);
    if (!entry)
        return;
    const MaterialCache::State& state = materials->Get(material);
    // A material that blends by alpha stays opaque, and cheaper to draw, until its colour fades:
    // alpha 0.5 switches this instance to alpha blending, alpha 1 keeps the material's own state.
    // The queue does not change, but the blended bit moves the instance behind the opaque ones of
    // its queue.
    std::uint32_t blend = state.blend;
    if (state.blendByAlpha && color.a < 0.999f)
        blend = MaterialCache::kAlphaBlend;
    // A determinant of zero, from an object scaled flat, counts as not mirrored.
    const bool mirrored = Determinant3(model) < 0;
    // Taken before the record is appended, so it is the index of the new one. The three inserts
    // below must add exactly kInstanceFloats floats together, or the indices after it point into
    // the wrong records.
    const auto instance = static_cast<std::uint32_t>(instances.size() / MeshCache::kInstanceFloats);
    instances.insert(instances.end(), std::begin(model.m), std::end(model.m));
    instances.insert(instances.end(), {color.r, color.g, color.b, color.a});
    instances.insert(instances.end(), std::begin(state.surface), std::end(state.surface));
    // The most important field sits highest, so comparing keys compares field by field. In the
    // lowest bits mesh 5 gives 10, or 11 when mirrored, which makes the two kinds neighbours after
    // sorting.
    const std::uint64_t key = (std::uint64_t(state.queue) << kQueueShift) |
                              (std::uint64_t(MaterialCache::Blended(blend)) << kBlendedBit) |
                              (std::uint64_t(state.keywords) << kKeywordShift) |
                              (std::uint64_t(blend) << kBlendShift) |
                              (std::uint64_t(state.binding) << kBindingShift) |
                              ((entry->index & kMeshIndexMask) << kMeshShift) | (mirrored ? kMirroredBit : 0);
    meshItems.push_back({key, entry, instance});
}

void Renderer::Impl::AddSprite(const SpriteRenderer& sprite) {
    if (!sprite.enabled())
        return;
    const Transform* t = sprite.transform();
    const float hx = sprite.size.x * 0.5f, hy = sprite.size.y * 0.5f;
    Vector3 corner[4];
    // A billboard takes its position and scale from the object and its directions from the camera,
    // so the object's own rotation has no effect.
    if (sprite.billboard) {
        const Vector3 centre = t->position(), scale = t->lossyScale();
        const Vector3 right = cameraRight * (hx * scale.x), up = cameraUp * (hy * scale.y);
        corner[0] = centre - right - up, corner[1] = centre + right - up;
        corner[2] = centre + right + up, corner[3] = centre - right + up;
    } else {
        // Otherwise the sprite lies in the object's local plane z = 0, with rotation and scale
        // taken from the matrix.
        const Matrix4x4 model = t->localToWorldMatrix();
        corner[0] = model.MultiplyPoint({-hx, -hy, 0}), corner[1] = model.MultiplyPoint({hx, -hy, 0});
        corner[2] = model.MultiplyPoint({hx, hy, 0}), corner[3] = model.MultiplyPoint({-hx, hy, 0});
    }
    Color bottom = sprite.color, top = sprite.color;
    if (const Material* material = sprite.material.get()) {
        // A gradient gives its lower colour to the first two corners and its upper colour to the
        // last two, and the GPU blends between them across the quad.
        if (material->shader() == "Gradient") {
            bottom = Multiply(material->GetColor("_ColorBot"), sprite.color);
            top = Multiply(material->GetColor("_ColorTop"), sprite.color);
        } else {
            bottom = top = Multiply(material->color(), sprite.color);
        }
    }
    // Measured along the finished edges, so the object's scale is included: a sprite 2 wide under
    // a scale of 3 reports 6.
    const Vector2 size{(corner[1] - corner[0]).magnitude(), (corner[3] - corner[0]).magnitude()};
    AddQuad(corner, {bottom, bottom, top, top}, {0, 0}, {1, 1}, size, StyleOf(sprite.sprite.get()));
}

void Renderer::Impl::AddTextMesh(const TextMesh& text) {
    if (!text.enabled() || text.text.empty() || !font)
        return;
    glyphs.clear();
    const FontAtlas::Align align = text.alignment == TextMesh::Alignment::Left    ? FontAtlas::Align::Left
                                   : text.alignment == TextMesh::Alignment::Right ? FontAtlas::Align::Right
                                                                                  : FontAtlas::Align::Center;
    // The layout is done once in the text's own units, with characterSize as the line height;
    // `place` then carries the corners into the world.
    font->Layout(text.text, text.characterSize, Rect{}, align, FontAtlas::VerticalAlign::Middle, glyphs);
    const Transform* t = text.transform();
    const Matrix4x4 model = t->localToWorldMatrix();
    const Vector3 centre = t->position(), scale = t->lossyScale();
    // Takes a point of the layout into the world, either along the camera's axes or through the
    // object's matrix.
    const auto place = [&](float x, float y) {
        return text.billboard ? centre + cameraRight * (x * scale.x) + cameraUp * (y * scale.y)
                              : model.MultiplyPoint({x, y, 0});
    };
    ShapeStyle style;
    style.mode = Shaders::kModeGlyph;
    style.corner = text.bold ? kBoldEdge : kGlyphEdge;
    for (const FontAtlas::Quad& q : glyphs) {
        const Vector3 corner[4] = {place(q.x0, q.y0), place(q.x1, q.y0), place(q.x1, q.y1),
                                   place(q.x0, q.y1)};
        // The size stays in layout units, without the object's scale.
        AddQuad(corner, {text.color, text.color, text.color, text.color}, {q.u0, q.v0}, {q.u1, q.v1},
                {q.x1 - q.x0, q.y1 - q.y0}, style);
    }
}

// Adds one quad per particle, facing the camera and either round or stretched along its motion.
void Renderer::Impl::AddParticles(const ParticleSystem& system) {
    if (!system.enabled() || system.particleCount() == 0)
        return;
    const Matrix4x4 toWorld = system.particleToWorld();
    ShapeStyle style = StyleOf(system.sprite.get());
    // StyleOf gives a rectangle for a missing sprite, and particles want a soft disc instead.
    if (!system.sprite)
        style.mode = Shaders::kModeSoftDisc;
    style.additive = system.additive;
    const Color tint = system.material ? system.material->color() : Color::white();
    const bool stretched = system.stretch > 0;
    for (const ParticleSystem::Particle& p : system.particles()) {
        const Vector3 centre = toWorld.MultiplyPoint(p.position);
        const float diameter = system.SizeOf(p);
        const float half = diameter * 0.5f;
        Vector3 right = cameraRight * half, up = cameraUp * half;
        Vector2 size{diameter, diameter};
        if (stretched) {
            // Along the motion as the camera sees it, longer the faster the particle goes.
            const Vector3 v = toWorld.MultiplyVector(p.velocity);
            // The velocity as it appears on the screen. Motion straight towards or away from the
            // camera gives nearly zero here and does not stretch the particle.
            const Vector2 onScreen{Vector3::Dot(v, cameraRight), Vector3::Dot(v, cameraUp)};
            const float speed = onScreen.magnitude();
            // Too slow on the screen to have a direction; the particle keeps its unstretched
            // shape, and the division below cannot meet zero.
            if (speed > 1e-4f) {
                const Vector2 d = onScreen / speed;
                // Half the length, so that the whole quad measures diameter + speed * stretch.
                // With diameter 0.2, speed 10 and stretch 0.05 this is 0.1 + 0.25 = 0.35, and the
                // quad is 0.7 long.
                const float length = half + speed * system.stretch * 0.5f;
                up = (cameraRight * d.x + cameraUp * d.y) * length;
                // The direction turned a quarter clockwise: moving up, d = (0, 1), gives the
                // camera's right. The corners thus keep the same order as in an unstretched
                // particle.
                right = (cameraRight * d.y - cameraUp * d.x) * half;
                size = {diameter, length * 2};
            }
        }
        const Vector3 corner[4] = {centre - right - up, centre + right - up, centre + right + up,
                                   centre - right + up};
        AddQuad(corner, Multiply(system.ColorOf(p), tint), size, style);
    }
}

void Renderer::Impl::AddSkidMarks(const SkidMarks& marks) {
    // A segment joins two marks, so fewer than two draw nothing.
    if (!marks.enabled() || marks.markCount() < 2)
        return;
    SkidMarks::Segment segment;
    for (int i = 0; i < marks.capacity(); ++i) {
        // Slots that hold no segment are passed over.
        if (!marks.GetSegment(i, segment))
            continue;
        // The intensity scales alpha alone and differs between the two ends, so the mark fades
        // along the segment.
        Color start = marks.color, end = marks.color;
        start.a *= segment.startIntensity;
        end.a *= segment.endIntensity;
        const Vector3 corner[4] = {segment.startLeft, segment.startRight, segment.endRight, segment.endLeft};
        const Vector2 size{(segment.startRight - segment.startLeft).magnitude(),
                           (segment.endLeft - segment.startLeft).magnitude()};
        AddQuad(corner, {start, start, end, end}, {0, 0}, {1, 1}, size, ShapeStyle{});
    }
}

// Adds the interface items from `first` on as quads, in list order, so that later items cover
// earlier ones.
void Renderer::Impl::CollectInterface(std::size_t first) {
    for (std::size_t i = first; i < uiItems.size(); ++i) {
        const UiDrawItem& item = uiItems[i];
        // AddQuad copies this rectangle into its vertices. Masks therefore need no scissor state,
        // and items with different clips still go out in one draw call.
        quadClip[0] = item.clip.xMin(), quadClip[1] = item.clip.yMin();
        quadClip[2] = item.clip.xMax(), quadClip[3] = item.clip.yMax();
        if (item.image) {
            AddImage(item);
            continue;
        }
        if (!item.text || !font)
            continue;
        const Text& text = *item.text;
        const float lineHeight = text.fontSize * item.pixelScale.y;
        const FontAtlas::Align align =
            text.alignment == Text::HorizontalAlignment::Left    ? FontAtlas::Align::Left
            : text.alignment == Text::HorizontalAlignment::Right ? FontAtlas::Align::Right
                                                                 : FontAtlas::Align::Center;
        const FontAtlas::VerticalAlign verticalAlign =
            text.verticalAlignment == Text::VerticalAlignment::Top      ? FontAtlas::VerticalAlign::Top
            : text.verticalAlignment == Text::VerticalAlignment::Bottom ? FontAtlas::VerticalAlign::Bottom
                                                                        : FontAtlas::VerticalAlign::Middle;
        const float edge = text.bold ? kBoldEdge : kGlyphEdge;
        // The order makes the layers: the shadow at the bottom, then the outline, then the text.
        // The offset is in interface units, so at a scale of 1.5 an offset of (2, -2) moves the
        // shadow by 3 pixels right and 3 down.
        if (text.shadow) {
            Rect shadowBox = item.screenRect;
            shadowBox.x += text.shadowOffset.x * item.pixelScale.x;
            shadowBox.y += text.shadowOffset.y * item.pixelScale.y;
            AddText(text.text, lineHeight, shadowBox, align, verticalAlign, text.shadowColor, edge);
        }
        if (text.outline)
            AddText(text.text, lineHeight, item.screenRect, align, verticalAlign, text.outlineColor,
                    kOutlineEdge);
        AddText(text.text, lineHeight, item.screenRect, align, verticalAlign, item.color, edge);
    }
    // Without this reset the overlay, the notice and the next frame's world quads would be cut by
    // the clip of the last item.
    const Rect none = UiDrawItem::kNoClip;
    quadClip[0] = none.xMin(), quadClip[1] = none.yMin(), quadClip[2] = none.xMax(),
    quadClip[3] = none.yMax();
}

void Renderer::Impl::AddImage(const UiDrawItem& item) {
    const Image& image = *item.image;
    Rect r = item.screenRect;
    // The shape is drawn in the largest centred square: a 200 x 80 rectangle becomes 80 x 80.
    if (image.preserveAspect && image.sprite) {
        const float side = std::min(r.width, r.height);
        r = Rect::Centered(r.center(), {side, side});
    }
    if (r.width <= 0 || r.height <= 0)
        return;
    // Pictures need the atlas and its texture coordinates, so they leave here, before the fill
    // settings are read.
    if (image.sprite && image.sprite->shape == Sprite::Shape::Picture) {
        AddPicture(item, r);
        return;
    }
    ShapeStyle style = StyleOf(image.sprite.get());
    switch (image.fillMethod) {
        case Image::FillMethod::None:
            break;
        case Image::FillMethod::Horizontal:
            style.fillMethod = 1;
            break;
        case Image::FillMethod::Vertical:
            style.fillMethod = 2;
            break;
        case Image::FillMethod::Radial360:
            style.fillMethod = 3;
            break;
    }
    style.fillAmount = image.drawnFill();
    style.fillOrigin = static_cast<float>(image.fillOrigin);
    style.clockwise = image.fillClockwise ? 1.0f : 0.0f;
    // An empty bar or dial adds no quad. The amount is not looked at when the image has no fill
    // method.
    if (style.fillMethod != 0 && style.fillAmount <= 0)
        return;
    Vector3 corner[4];
    Corners(r, item.rotation, corner);
    AddQuad(corner, item.color, {r.width, r.height}, style);
}

// Shows a model's picture from the atlas. The picture is looked up by model and view, so images
// that agree in both share one cell.
void Renderer::Impl::AddPicture(const UiDrawItem& item, Rect r) {
    const Sprite& sprite = *item.image->sprite;
    if (!sprite.model || sprite.model->parts.empty())
        return;
    PictureTarget::Cell cell;
    if (!pictures->Find(sprite.model.get(), sprite.view, cell)) {
        // Several images may show the same sprite within a frame; it is queued once. The shared
        // pointer keeps the sprite alive until its picture has been drawn.
        if (std::find(pendingPictures.begin(), pendingPictures.end(), item.image->sprite) ==
            pendingPictures.end())
            pendingPictures.push_back(item.image->sprite);
        return;
    }
    ShapeStyle style;
    style.mode = Shaders::kModePicture;
    Vector3 corner[4];
    Corners(r, item.rotation, corner);
    AddQuad(corner, {item.color, item.color, item.color, item.color}, {cell.u0, cell.v0}, {cell.u1, cell.v1},
            {r.width, r.height}, style);
}

// A parallel view that fits the model's box: the camera turned by the view's yaw and pitch, looking at the
// box's centre from outside it.
bool Renderer::Impl::DrawPicture(const MeshSet& model, const PictureView& view, int width, int height) {
    if (!pictures->Begin(width, height))
        return false;
    const Quaternion rotation = Quaternion::Euler(view.pitch, view.yaw, 0);
    // Undoes the view's turn, so that the box can be measured along the camera's own axes.
    const Quaternion toCamera = Quaternion::Inverse(rotation);
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    // The three bits of i choose between minimum and maximum on x, y and z: i = 5, binary 101, is
    // the corner with the largest x, the smallest y and the largest z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{(i & 1) ? model.boundsMax.x : model.boundsMin.x,
                             (i & 2) ? model.boundsMax.y : model.boundsMin.y,
                             (i & 4) ? model.boundsMax.z : model.boundsMin.z};
        const Vector3 c = toCamera * corner;
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The larger of the two needs wins, with the width converted to height by the aspect. A model
    // 4 wide and 1 high in a square picture with margin 0.1 gives max(0.5, 2) / 0.8 = 2.5. The
    // lower limit of 0.1 keeps a margin near one half from dividing by zero.
    const float halfHeight = std::max((hi.y - lo.y) * 0.5f, (hi.x - lo.x) * 0.5f / aspect) /
                             std::max(1.0f - 2.0f * view.margin, 0.1f);
    const float depth = hi.z - lo.z;
    // Centred on the box, one unit in front of its nearest point, then turned back into the
    // model's space.
    const Vector3 eye = rotation * Vector3{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, lo.z - 1.0f};
    // The inverse gives a space that looks along +Z, while GL looks along -Z; negating the third
    // row turns the depth round. That flip also sets the winding on which DrawMeshes bases its
    // culling.
    Matrix4x4 look = Matrix4x4::TRS(eye, rotation, Vector3::one()).Inverse();
    for (int column = 0; column < 4; ++column)
        look(2, column) = -look(2, column);
    // A model without extent would give a projection of zero width, which cannot be divided by.
    const float halfWidth = std::max(halfHeight * aspect, 1e-4f);
    // Seen from the eye the box reaches from 1 to depth + 1, so the planes leave half a unit free
    // on both sides.
    viewProj = Matrix4x4::Orthographic(-halfWidth, halfWidth, -std::max(halfHeight, 1e-4f),
                                       std::max(halfHeight, 1e-4f), 0.5f, depth + 1.5f) *
               look;
    cameraPosition = eye;
    // From above, behind the viewer's left shoulder.
    pictureLight = (rotation * Vector3{0.35f, -0.75f, 0.55f}).normalized();

    // Starts fresh lists, which drops those of the frame; whoever calls this must be done with
    // them.
    meshItems.clear();
    instances.clear();
    for (const MeshSet::Part& part : model.parts)
        if (part.mesh)
            AddMeshPart(*part.mesh, part.material.get(), part.model, part.color);
    picturePass = true;
    // The variants may still carry the scene's camera and light under the old number. A new one
    // makes UseVariant send them again, now with the picture's values.
    ++frameNumber;
    DrawMeshes();
    // Raised once more, so that nothing drawn later takes the picture's uniforms for its own.
    ++frameNumber;
    picturePass = false;
    return true;
}

// Draws the queued pictures at cell size and copies each into its place in the atlas.
void Renderer::Impl::DrawPendingPictures() {
    for (const std::shared_ptr<const Sprite>& sprite : pendingPictures) {
        PictureTarget::Cell cell;
        // The cell is reserved before drawing, so a full atlas costs a message and no rendering.
        if (!pictures->Reserve(sprite->model, sprite->view, cell)) {
            Log::Error("renderer: the picture atlas is full; " + sprite->name + " is not drawn");
            continue;
        }
        if (DrawPicture(*sprite->model, sprite->view, PictureTarget::kCellSize, PictureTarget::kCellSize))
            pictures->ResolveToCell(cell);
    }
    pendingPictures.clear();
    PictureTarget::End();
}

// Lays out one text and adds a quad for each glyph. Callers must have checked that a font is
// loaded, as it is used here without a test.
void Renderer::Impl::AddText(std::string_view text, float lineHeight, Rect box, FontAtlas::Align align,
                             FontAtlas::VerticalAlign verticalAlign, Color color, float edge) {
    // A fully transparent text, shadow or outline is dropped before the cost of its layout.
    if (color.a <= 0)
        return;
    glyphs.clear();
    font->Layout(text, lineHeight, box, align, verticalAlign, glyphs);
    ShapeStyle style;
    style.mode = Shaders::kModeGlyph;
    style.corner = edge;
    for (const FontAtlas::Quad& q : glyphs) {
        const Vector3 corner[4] = {{q.x0, q.y0, 0}, {q.x1, q.y0, 0}, {q.x1, q.y1, 0}, {q.x0, q.y1, 0}};
        AddQuad(corner, {color, color, color, color}, {q.u0, q.v0}, {q.u1, q.v1}, {q.x1 - q.x0, q.y1 - q.y0},
                style);
    }
}

void Renderer::Impl::AddOverlay(int width, int height) {
    if (overlay.empty() || !font)
        return;
    // One fortieth of the height, but at least 16 pixels: 1080 gives 27, while 480 would give 12
    // and gets 16.
    const float lineHeight = std::max(16.0f, static_cast<float>(height) / 40.0f);
    const float margin = lineHeight * 0.4f;
    // One more than the number of line breaks, so text without a break still counts as one line.
    const float lines = static_cast<float>(std::count(overlay.begin(), overlay.end(), '\n') + 1);
    const float textWidth = std::min(font->MeasureWidth(overlay, lineHeight), static_cast<float>(width));
    // Screen y runs upwards, so the panel's lower edge is found by going down from the top. Its
    // upper edge ends up one margin below the top of the window.
    const Rect panel{margin, static_cast<float>(height) - margin * 3 - lines * lineHeight,
                     textWidth + margin * 2, lines * lineHeight + margin * 2};
    const Vector3 corner[4] = {{panel.xMin(), panel.yMin(), 0},
                               {panel.xMax(), panel.yMin(), 0},
                               {panel.xMax(), panel.yMax(), 0},
                               {panel.xMin(), panel.yMax(), 0}};
    ShapeStyle style;
    style.mode = Shaders::kModeRoundedRectangle;
    style.corner = 0.15f;
    AddQuad(corner, Color{0, 0, 0, 0.6f}, panel.size(), style);
    const Rect box{panel.x + margin, panel.y + margin, textWidth, lines * lineHeight};
    AddText(overlay, lineHeight, box, FontAtlas::Align::Left, FontAtlas::VerticalAlign::Top, Color::white(),
            kGlyphEdge);
}

void Renderer::Impl::AddNotice(int width, int height) {
    if (notice.empty() || !font)
        return;
    float lineHeight = std::max(16.0f, static_cast<float>(height) / 36.0f);
    const float margin = lineHeight * 0.5f;
    // A line too long for the window is drawn smaller rather than cut.
    const float room = static_cast<float>(width) - margin * 4;
    float textWidth = font->MeasureWidth(notice, lineHeight);
    // Text width grows in step with the line height, so scaling by room / width makes it fit
    // exactly: a text of 1520 pixels with room for 760 is drawn at half the height.
    if (textWidth > room && textWidth > 0) {
        lineHeight *= room / textWidth;
        textWidth = room;
    }
    // Centred across the window and two margins above its lower edge.
    const Rect panel{(static_cast<float>(width) - textWidth) / 2 - margin, margin * 2, textWidth + margin * 2,
                     lineHeight + margin * 2};
    const Vector3 corner[4] = {{panel.xMin(), panel.yMin(), 0},
                               {panel.xMax(), panel.yMin(), 0},
                               {panel.xMax(), panel.yMax(), 0},
                               {panel.xMin(), panel.yMax(), 0}};
    ShapeStyle style;
    style.mode = Shaders::kModeRoundedRectangle;
    style.corner = 0.3f;
    AddQuad(corner, Color{0.55f, 0.08f, 0.08f, 0.9f}, panel.size(), style);
    const Rect box{panel.x + margin, panel.y + margin, textWidth, lineHeight};
    AddText(notice, lineHeight, box, FontAtlas::Align::Center, FontAtlas::VerticalAlign::Middle,
            Color::white(), kGlyphEdge);
}

// The single place where quads enter the list. The corners run from the lower left anticlockwise,
// and the colours follow the same order.
void Renderer::Impl::AddQuad(const Vector3 (&corner)[4], const Color (&color)[4], Vector2 uv0, Vector2 uv1,
                             Vector2 size, const ShapeStyle& style) {
    // uv0 belongs to the first corner and uv1 to the opposite one, the third.
    const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    for (int i = 0; i < 4; ++i) {
        // Starts without values, so each field has to be written below, including a new one.
        ShapeVertex v;
        v.position[0] = corner[i].x, v.position[1] = corner[i].y, v.position[2] = corner[i].z;
        v.uv[0] = uv[i].x, v.uv[1] = uv[i].y;
        v.color[0] = ToByte(color[i].r), v.color[1] = ToByte(color[i].g), v.color[2] = ToByte(color[i].b);
        v.color[3] = ToByte(color[i].a);
        v.params[0] = style.mode, v.params[1] = style.corner, v.params[2] = style.thickness;
        v.params[3] = style.additive ? 1.0f : 0.0f;
        v.fill[0] = style.fillMethod, v.fill[1] = style.fillAmount, v.fill[2] = style.fillOrigin;
        v.fill[3] = style.clockwise;
        v.size[0] = size.x, v.size[1] = size.y;
        std::copy(std::begin(quadClip), std::end(quadClip), v.clip);
        shapes.push_back(v);
    }
}

// Sends the fog settings and the camera position to the program in use, which must be `program`
// itself.
void Renderer::Impl::SetFog(const Shaders::Common& program, bool enabled) const {
    // Mode 0 means no fog. It is sent rather than skipped because a program keeps its uniforms:
    // the interface is drawn with the shapes program after the world and would inherit the world's
    // fog.
    float mode = 0;
    if (enabled && RenderSettings::fog) {
        switch (RenderSettings::fogMode) {
            case RenderSettings::FogMode::Linear:
                mode = 1;
                break;
            case RenderSettings::FogMode::Exponential:
                mode = 2;
                break;
            case RenderSettings::FogMode::ExponentialSquared:
                mode = 3;
                break;
        }
    }
    glUniform4f(program.fog, mode, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
                RenderSettings::fogDensity);
    const Color c = RenderSettings::fogColor;
    glUniform3f(program.fogColor, c.r, c.g, c.b);
    glUniform3f(program.cameraPos, cameraPosition.x, cameraPosition.y, cameraPosition.z);
}

// Makes the variant for these keywords current and returns it, or null when even the plain one is
// not to be had; DrawMeshes then leaves the draws out.
UniversalShader::Program* Renderer::Impl::UseVariant(std::uint32_t keywords) {
    std::string error;
    UniversalShader::Program* program = universal->Get(keywords, &error);
    if (!program) {
        // Logged once per set; the plain variant stands in.
        if (!error.empty())
            Log::Error("renderer: " + error);
        program = universal->Get(UniversalShader::kLambert | UniversalShader::kColor);
        if (!program)
            return nullptr;
    }
    glUseProgram(program->program);
    // Uniforms stay in the program between draws, so a variant gets the frame's values at its
    // first use in a pass and not again at later ones.
    if (program->frame != frameNumber)
        SetFrameUniforms(*program);
    return program;
}

void Renderer::Impl::SetFrameUniforms(UniversalShader::Program& program) {
    program.frame = frameNumber;
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, viewProj.m);
    // The scene's fog would tint a picture by the distance of its camera, so pictures go without.
    SetFog(program, !picturePass);
    // A picture is lit the same whatever colour set the scene has.
    const Vector3 light = picturePass ? pictureLight : RenderSettings::lightDirection.normalized();
    glUniform3f(program.lightDir, light.x, light.y, light.z);
    const Color lc =
        picturePass ? Color(0.8f, 0.8f, 0.78f) : RenderSettings::lightColor * RenderSettings::lightIntensity;
    glUniform3f(program.lightColor, lc.r, lc.g, lc.b);
    const Color sky = picturePass ? Color(0.55f, 0.56f, 0.6f) : RenderSettings::ambientLight;
    const Color ground = picturePass ? Color(0.35f, 0.34f, 0.36f) : RenderSettings::ambientGroundColor;
    glUniform3f(program.ambientSky, sky.r, sky.g, sky.b);
    glUniform3f(program.ambientGround, ground.r, ground.g, ground.b);
    // Without a skybox material the fog colour stands in for both ends of the sky.
    Color top = RenderSettings::fogColor, bottom = RenderSettings::fogColor;
    if (picturePass) {
        top = Color(0.85f, 0.88f, 0.95f);
        bottom = Color(0.6f, 0.6f, 0.62f);
    } else if (const Material* gradient = RenderSettings::skybox.get()) {
        top = gradient->GetColor("_ColorTop");
        bottom = gradient->GetColor("_ColorBot");
    }
    glUniform3f(program.skyTop, top.r, top.g, top.b);
    glUniform3f(program.skyBottom, bottom.r, bottom.g, bottom.b);
}

// Sorts the collected instances, uploads them in that order and draws each run of equal keys with
// one instanced call. GL state is changed only where a field of the key differs from that of the
// run before.
void Renderer::Impl::DrawMeshes() {
    if (meshItems.empty())
        return;
    // Equal keys fall back to the order of collecting, so instances that blend with each other do
    // not swap places from frame to frame.
    std::sort(meshItems.begin(), meshItems.end(), [](const MeshItem& a, const MeshItem& b) {
        return a.key != b.key ? a.key < b.key : a.instance < b.instance;
    });
    sortedInstances.clear();
    for (const MeshItem& item : meshItems) {
        const auto from =
            instances.begin() + static_cast<std::ptrdiff_t>(item.instance) * MeshCache::kInstanceFloats;
        sortedInstances.insert(sortedInstances.end(), from, from + MeshCache::kInstanceFloats);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    Upload(instanceCapacity, sortedInstances.data(), sortedInstances.size() * sizeof(float));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Has all 64 bits set, which no field can reach, so the first run sets its program, textures
    // and blending in full.
    constexpr std::uint64_t kNone = ~std::uint64_t{0};
    std::uint64_t currentKeywords = kNone, currentBinding = kNone, currentBlend = kNone;
    UniversalShader::Program* program = nullptr;
    for (std::size_t first = 0; first < meshItems.size();) {
        const std::uint64_t key = meshItems[first].key;
        std::size_t last = first + 1;
        // Setting the lowest bit on both sides ignores mirroring: the keys 10, 10 and 11 form one
        // run of three.
        while (last < meshItems.size() && (meshItems[last].key | kMirroredBit) == (key | kMirroredBit))
            ++last;
        // Mirrored instances sort last within a run, so its last key tells whether there are some,
        // and its first whether there is nothing else.
        const bool someMirrored = (meshItems[last - 1].key & kMirroredBit) != 0;
        const bool allMirrored = (key & kMirroredBit) != 0;
        const std::uint64_t keywords = (key >> kKeywordShift) & ((1u << UniversalShader::kKeywordBits) - 1);
        const std::uint64_t binding = (key >> kBindingShift) & 0xFF;
        const std::uint64_t blend = (key >> kBlendShift) & 0x1FF;
        bool programChanged = false;
        if (keywords != currentKeywords) {
            const auto wanted = static_cast<std::uint32_t>(keywords);
            // A variant not made yet is left for a later frame when the time is up. The keywords
            // are noted all the same, so further runs with them are skipped without asking again.
            program = universal->Has(wanted) || MayMakeMore() ? UseVariant(wanted) : nullptr;
            currentKeywords = keywords;
            programChanged = true;
        }
        if (!program) {
            first = last;
            continue;
        }
        // Textures belong to the context and survive a change of program, while uniforms belong to
        // the program. After a change the uniforms are therefore sent again even if the texture
        // set is the same.
        if (binding != currentBinding || programChanged) {
            const MaterialCache::Binding& b = materials->binding(static_cast<std::uint32_t>(binding));
            if (binding != currentBinding) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, b.mainTexture);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, b.bumpTexture);
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_CUBE_MAP, b.cubeTexture);
                glActiveTexture(GL_TEXTURE0);
                currentBinding = binding;
            }
            glUniform1f(program->texScale, b.texScale);
            glUniform1f(program->texSpace, b.texSpace);
            glUniform1f(program->cutoff, b.cutoff);
        }
        if (blend != currentBlend) {
            const auto packed = static_cast<std::uint32_t>(blend);
            if (MaterialCache::Blended(packed)) {
                glEnable(GL_BLEND);
                // The colour factors come from the material, but alpha always adds up as coverage:
                // 0.5 drawn over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75.
                glBlendFuncSeparate(MaterialCache::GlFactor(MaterialCache::SourceFactor(packed)),
                                    MaterialCache::GlFactor(MaterialCache::DestinationFactor(packed)), GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
            glDepthMask(MaterialCache::DepthWrite(packed) ? GL_TRUE : GL_FALSE);
            currentBlend = blend;
        }
        // The game's world is left-handed: outward faces wind clockwise once the view matrix has flipped Z,
        // and a mirrored object turns them around. A call with both kinds draws both faces instead of
        // splitting in two.
        if (someMirrored && !allMirrored) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(allMirrored ? GL_CCW : GL_CW);
        }
        const MeshCache::Entry& entry = *meshItems[first].entry;
        // The draw call has no parameter for a first instance, so the attributes have to be
        // pointed at this run's place in the buffer.
        meshes->BindInstances(entry, static_cast<int>(first));
        glDrawElementsInstanced(GL_TRIANGLES, entry.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(last - first));
        ++stats.drawCalls;
        stats.meshInstances += static_cast<int>(last - first);
        first = last;
    }
    // Back to the state that later steps expect; with the mask left off, the next clear would not
    // touch the depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    stats.shaderVariants = universal->compiledCount();
}

void Renderer::Impl::Upload(std::size_t& capacity, const void* data, std::size_t bytes) {
    if (bytes > capacity) {
        // Doubling leaves room for growth, and 64 KiB is the least: a request for 10,000 bytes
        // gives 65,536, one for 100,000 gives 200,000.
        capacity = std::max<std::size_t>(bytes * 2, 64 * 1024);
        // The old contents are lost here, which does no harm because an upload replaces the data
        // from the start of the buffer.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0 && data)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// The shape array must be bound, since the index buffer bound here becomes part of it.
void Renderer::Impl::ReserveQuadIndices(int quads) {
    if (quads <= quadIndexCapacity)
        return;
    // At least doubles, so that a slowly growing number of quads does not rebuild the buffer each
    // time.
    quadIndexCapacity = std::max(quads, quadIndexCapacity * 2);
    std::vector<std::uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(quadIndexCapacity) * 6);
    // Two triangles share the diagonal from the first corner to the third: quad 2 becomes 8, 9, 10
    // and 8, 10, 11. The pattern does not depend on what the quads show, so the buffer is written
    // again only when it grows.
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(quadIndexCapacity); ++q)
        indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
}

// Sends the world's and the interface's quads together, so the two DrawShapes calls of a frame
// read different ranges of one buffer.
void Renderer::Impl::UploadShapes() {
    glBindVertexArray(shapeArray);
    ReserveQuadIndices(static_cast<int>(shapes.size() / 4));
    // The array buffer binding is not part of the vertex array and has to be set for Upload
    // separately.
    glBindBuffer(GL_ARRAY_BUFFER, shapeBuffer);
    Upload(shapeCapacity, shapes.data(), shapes.size() * sizeof(ShapeVertex));
}

// Draws a range of the uploaded quads with one call. `world` turns on fog and the test against the
// meshes' depth.
void Renderer::Impl::DrawShapes(int firstQuad, int quadCount, const Matrix4x4& matrix, bool world) {
    const Shaders::Shapes& program = shaders->shapes();
    glUseProgram(program.program);
    glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, matrix.m);
    SetFog(program, world);
    glActiveTexture(GL_TEXTURE1);
    // Until there is a picture atlas, the font's texture fills the unit, so that the sampler has
    // something bound.
    glBindTexture(GL_TEXTURE_2D, pictures->atlasTexture() ? pictures->atlasTexture() : fontTexture);
    glUniform1i(program.pictures, 1);
    // Unit 0 has to be active before the upload below, which writes to the texture bound to the
    // active unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    if (font && !fontUploaded) {
        // The font may come after the programs (LoadFont needs no context); its atlas goes up once, here.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->width(), font->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font->pixels().data());
        fontUploaded = true;
    }
    glUniform1i(program.font, 0);
    glBindVertexArray(shapeArray);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The program writes premultiplied colour, so that additive quads share the batch with the others.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Quads are tested against depth but leave none, since a transparent edge or corner would
    // otherwise hide quads drawn after it.
    glDepthMask(GL_FALSE);
    if (world)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // The offset is in bytes: starting at quad 100 skips 100 * 6 * 4 = 2400 bytes of indices.
    glDrawElements(
        GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::size_t>(firstQuad) * 6 * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

// Runs the three steps Prepare, Build and LoadFont in a row. Only a failed Build gives null; a
// renderer without a font is still returned.
std::unique_ptr<Renderer> Renderer::Create(bool gles, const std::string& fontPath, std::string* error) {
    std::unique_ptr<Renderer> renderer = Prepare(gles);
    if (!renderer->Build(error))
        return nullptr;
    renderer->LoadFont(fontPath);
    return renderer;
}

// Needs a current context for the GPU's name, but makes no GL objects. The graphics tier is set
// here, so it is known before Build does its work.
std::unique_ptr<Renderer> Renderer::Prepare(bool gles) {
    auto impl = std::make_unique<Impl>();
    impl->gles = gles;
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    GraphicsDevice::Set(GraphicsDevice::TierOf(renderer, gles), renderer);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// Must succeed before anything is drawn, as it makes the objects that the drawing methods use
// without a check.
bool Renderer::Build(std::string* error) {
    return impl_->Init(error);
}

void Renderer::LoadFont(const std::string& fontPath) {
    impl_->LoadFont(fontPath);
    // The provider keeps a bare pointer to the atlas, so it has to be removed before the atlas is
    // destroyed; the destructor does so.
    if (const FontAtlas* font = impl_->font.get()) {
        // Bold draws each glyph a little fatter, not wider apart, so the style changes no advance.
        FontMetrics::SetProvider([font](char32_t c, int fontSize, bool, float& advance) {
            const FontAtlas::Glyph& glyph = font->Find(c);
            // Find can answer with a glyph for another character. Returning false then says that
            // this font has no width for the one asked for.
            if (glyph.codepoint != c)
                return false;
            // Advances are stored for the size the atlas was baked at and grow in proportion, so
            // half that size gives half the advance. A font size of zero or less means the baked
            // size.
            const float size = fontSize > 0 ? static_cast<float>(fontSize) : FontAtlas::kBakeSize;
            advance = glyph.advance * size / FontAtlas::kBakeSize;
            return true;
        });
    }
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() {
    GraphicsDevice::Reset();
    // impl_ and its font are destroyed after this body, so the provider that points at the font
    // goes first.
    FontMetrics::SetProvider(nullptr);
}

void Renderer::Render(int width, int height) {
    impl_->Render(width, height, true);
}

// Replaces the frame target. Zero or less removes it, and frames go straight to the window again.
// The result is the request limited to what the driver offers: 8 with a maximum of 4 returns 4.
int Renderer::SetMultisampling(int samples) {
    impl_->frameTarget.reset();
    if (samples <= 0)
        return 0;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    impl_->frameTarget = std::make_unique<FrameTarget>(samples);
    return std::min(samples, static_cast<int>(most));
}

// Copies the text, so the caller's buffer need not outlive the call. An empty text takes the panel
// away.
void Renderer::SetOverlayText(std::string_view text) {
    impl_->overlay.assign(text);
}

void Renderer::SetNoticeText(std::string_view text) {
    impl_->notice.assign(text);
}

// Refers to the live counts, which the next Render or RenderPicture clears; copy them to keep
// them.
const Renderer::Stats& Renderer::stats() const {
    return impl_->stats;
}

bool Renderer::hasFont() const {
    return impl_->font != nullptr;
}

bool Renderer::RenderPicture(const MeshSet& model, const PictureView& view, int width, int height,
                             std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || model.parts.empty())
        return false;
    // DrawMeshes adds to the counts, so they start from zero for a picture drawn on its own.
    impl_->stats = {};
    // The pixels are read only if drawing succeeded, while End follows in both cases.
    const bool drawn =
        impl_->DrawPicture(model, view, width, height) && impl_->pictures->ResolveAndRead(rgba);
    PictureTarget::End();
    return drawn;
}

bool Renderer::RenderToImage(int width, int height, std::vector<std::uint8_t>& rgba) {
    // Begin comes first, because Render with `toWindow` false draws into the target already bound.
    if (width <= 0 || height <= 0 || !impl_->pictures->Begin(width, height))
        return false;
    impl_->Render(width, height, false);
    const bool read = impl_->pictures->ResolveAndRead(rgba);
    PictureTarget::End();
    return read;
}

bool Renderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
    if (width <= 0 || height <= 0)
        return false;
    // The cast comes first, so that the product is computed in std::size_t and a large image does
    // not overflow int. An image of 800 x 600 takes 1,920,000 bytes.
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Errors left by earlier calls would otherwise make a good read look failed.
    DrainGlErrors();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns the rows from the bottom up, so the first row in `rgba` is the lowest on the
    // screen.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

// The path is fixed when the program is built. An empty result tells LoadFont that there is no
// font to fall back on.
std::string Renderer::DefaultFontPath() {
#if defined(BRIVO_DEFAULT_FONT)
    return BRIVO_DEFAULT_FONT;
#else
    return {};
#endif
}

}  // namespace engine
