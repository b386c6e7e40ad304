// The renderer's fixed GPU programs, written once in the GLSL subset shared by GL 3.3 core and GLES 3.0; only
// the #version line (and the default precision GLES needs) is chosen at run time. Meshes are drawn by the
// variants of UniversalShader.
//   shapes    batched quads: UI images and texts, sprites, 3D text, particles and skid marks, each quad's
//             shape (rectangle, rounded rectangle, ellipse, ring, icon, glyph) drawn by a distance function;
//             blended premultiplied, so additive quads share the batch
//   gradient  the full-screen vertical background gradient
// Needs a current GL context; GL names are plain unsigned ints so that this header stays free of GL.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Shaders {
  public:
    // Vertex attribute locations shared with the renderer's buffers.
    enum LitAttribute {
        kLitPosition = 0,
        kLitNormal = 1,
        kLitModel0 = 2,
        kLitColor = 6,
        kLitSurface = 7,
        kLitVertexColor = 8
    };
    enum ShapeAttribute {
        kShapePosition = 0,
        kShapeUv = 1,
        kShapeColor = 2,
        kShapeParams = 3,
        kShapeFill = 4,
        kShapeSize = 5,
        kShapeClip = 6
    };
    // Values of a quad's shape mode (ShapeParams.x).
    enum ShapeMode {
        kModeRectangle = 0,
        kModeRoundedRectangle = 1,
        kModeEllipse = 2,
        kModeRing = 3,
        kModeGlyph = 4,
        kModeSoftDisc = 5,
        kModeCoin = 6,
        kModeStar = 7,
        kModeHand = 8,
        kModeLock = 9,
        kModePicture = 10,
    };

    // Uniform locations of the programs (-1 when the compiler dropped one).
    struct Common {
        int viewProj = -1, cameraPos = -1, fog = -1, fogColor = -1;
    };
    struct Shapes : Common {
        unsigned int program = 0;
        int font = -1, pictures = -1;
    };
    struct Gradient {
        unsigned int program = 0;
        int top = -1, bottom = -1;
    };

    // Compiles and links everything; null with the compiler's log in *error when a program fails.
    static std::unique_ptr<Shaders> Create(bool gles, std::string* error);
    ~Shaders();
    Shaders(const Shaders&) = delete;
    Shaders& operator=(const Shaders&) = delete;

    const Shapes& shapes() const { return shapes_; }
    const Gradient& gradient() const { return gradient_; }

    // The full source of one stage: the #version line for the API, the fog function in fragment stages, then
    // `body`.
    static std::string Source(bool gles, bool fragment, std::string_view body);
    // Compiles and links two full sources; 0 with the compiler's log in *error on failure.
    static unsigned int Link(const std::string& vertexSource, const std::string& fragmentSource,
                             const char* name, std::string* error);
    static void FindCommon(unsigned int program, Common& common);

  private:
    Shaders() = default;

    Shapes shapes_;
    Gradient gradient_;
};

}  // namespace engine
