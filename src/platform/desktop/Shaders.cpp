/*
 * Holds the GLSL of the two fixed programs and turns GLSL text into linked GL programs. Create
 * passes each pair of bodies to LinkBodies, which has Source put the version line and fog code in
 * front and Link compile and link the result, then looks up the uniform locations. Failure travels
 * back as program name 0, with the GL log in *error if the caller passed one, and makes Create
 * return null. A GL context must be current throughout, also when the object is destroyed.
 */
#include "platform/desktop/Shaders.h"

#include "platform/desktop/GlApi.h"

#include <string>
#include <utility>

namespace engine {
namespace {

// Fog parameters: x = mode (0 none, 1 linear, 2 exponential, 3 exponential squared), y = start, z = end,
// w = density. Distance is measured from the camera, as RenderSettings::FogFactor does.
constexpr std::string_view kFogFunction = R"(
uniform vec3 uCameraPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
float FogFactor(vec3 world) {
    float d = distance(world, uCameraPos);
    if (uFog.x < 0.5) return 0.0;
    if (uFog.x < 1.5) return uFog.z > uFog.y ? clamp((d - uFog.y) / (uFog.z - uFog.y), 0.0, 1.0) : step(uFog.z, d);
    float e = uFog.x < 2.5 ? uFog.w * d : (uFog.w * d) * (uFog.w * d);
    return clamp(1.0 - exp(-e), 0.0, 1.0);
}
)";

// Corners arrive in world space, so there is no model matrix here. The input locations must match
// Shaders::ShapeAttribute, and the outputs must match the fragment stage's inputs. A flat output
// takes its value from one vertex of each triangle, so all corners of a quad must carry the same
// params, fill, size and clip.
constexpr std::string_view kShapeVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aFill;
layout(location = 5) in vec2 aSize;
layout(location = 6) in vec4 aClip;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
flat out vec4 vFill;
flat out vec2 vSize;
flat out vec4 vClip;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vFill = aFill;
    vSize = aSize;
    vClip = aClip;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// vParams: x = shape mode, y = corner radius (share of the shorter side) or glyph edge threshold, z = ring
// thickness (share of the radius), w = 1 for an additive quad. vFill: x = method (0 none, 1 horizontal, 2
// vertical, 3 radial), y = amount, z = origin, w = clockwise. vSize: the quad's size, which keeps corners and
// icons round on any rectangle. vClip: screen pixels x0, y0, x1, y1 outside which the quad is not drawn
// (RectMask).
constexpr std::string_view kShapeFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
flat in vec4 vFill;
flat in vec2 vSize;
flat in vec4 vClip;
uniform sampler2D uFont;
uniform sampler2D uPictures;
out vec4 fragColor;

float Cover(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-5), 0.0, 1.0); }
float RoundBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float Segment(vec2 p, vec2 a, vec2 b, float r) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}
float Star(vec2 p, float r, float inner) {
    const vec2 k1 = vec2(0.809016994, -0.587785252);
    const vec2 k2 = vec2(-0.809016994, -0.587785252);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
bool Filled() {
    int method = int(vFill.x + 0.5);
    float amount = vFill.y;
    int origin = int(vFill.z + 0.5);
    if (method == 1) return origin == 0 ? vUv.x <= amount : vUv.x >= 1.0 - amount;
    if (method == 2) return origin == 0 ? vUv.y <= amount : vUv.y >= 1.0 - amount;
    if (method == 3) {
        vec2 q = vUv - 0.5;
        vec2 s = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0) : origin == 2 ? vec2(0.0, 1.0)
                                                                                          : vec2(-1.0, 0.0);
        float turn = s.y * q.x - s.x * q.y;
        float a = atan(vFill.w > 0.5 ? turn : -turn, dot(s, q));
        if (a < 0.0) a += 6.28318531;
        return a <= amount * 6.28318531;
    }
    return true;
}
void main() {
    if (gl_FragCoord.x < vClip.x || gl_FragCoord.y < vClip.y || gl_FragCoord.x > vClip.z ||
        gl_FragCoord.y > vClip.w)
        discard;
    int mode = int(vParams.x + 0.5);
    // Icons and corners work in units of half the shorter side, so they keep their shape on any rectangle.
    float unit = 0.5 * min(vSize.x, vSize.y);
    vec2 p = (vUv - 0.5) * vSize / max(unit, 1e-6);
    vec2 e = (vUv - 0.5) * 2.0;
    float cover = 1.0;
    float shade = 1.0;
    vec3 tint = vec3(1.0);
    if (mode == 1) {
        float r = clamp(vParams.y, 0.0, 0.5) * 2.0;
        cover = Cover(RoundBox(p, vSize / max(unit, 1e-6) * 0.5, r));
    } else if (mode == 2 || mode == 3) {
        float len = length(e);
        cover = Cover(len - 1.0);
        if (mode == 3) cover *= Cover(1.0 - clamp(vParams.z, 0.0, 1.0) - len);
    } else if (mode == 4) {
        float s = texture(uFont, vUv).r;
        float w = max(fwidth(s), 1e-4) * 0.7;
        cover = smoothstep(vParams.y - w, vParams.y + w, s);
    } else if (mode == 5) {
        cover = 1.0 - smoothstep(0.55, 1.0, length(e));
    } else if (mode == 6) {
        float len = length(p);
        cover = Cover(len - 1.0);
        shade = mix(1.0, 0.78, Cover(abs(len - 0.72) - 0.07)) * mix(1.0, 1.12, Cover(len - 0.3));
    } else if (mode == 7) {
        cover = Cover(Star(p - vec2(0.0, -0.05), 0.95, 0.45));
    } else if (mode == 8) {
        float palm = RoundBox(p - vec2(0.05, -0.45), vec2(0.42, 0.38), 0.2);
        float finger = Segment(p, vec2(-0.2, -0.2), vec2(-0.2, 0.78), 0.15);
        float thumb = Segment(p, vec2(-0.3, -0.5), vec2(-0.62, -0.14), 0.14);
        cover = Cover(min(palm, min(finger, thumb)));
    } else if (mode == 9) {
        float body = RoundBox(p - vec2(0.0, -0.35), vec2(0.68, 0.52), 0.14);
        float ring = abs(length(p - vec2(0.0, 0.2)) - 0.42) - 0.11;
        float shackle = p.y > 0.2 ? ring : Segment(p, vec2(-0.42, 0.2), vec2(-0.42, 0.05), 0.11);
        shackle = p.y > 0.2 ? ring : min(shackle, Segment(p, vec2(0.42, 0.2), vec2(0.42, 0.05), 0.11));
        cover = Cover(min(body, shackle));
        shade = mix(1.0, 0.6, Cover(length(p - vec2(0.0, -0.3)) - 0.13));
    } else if (mode == 10) {
        // A picture from the atlas; vUv is its cell there, so fills do not apply.
        vec4 picture = texture(uPictures, vUv);
        tint = picture.rgb;
        cover = picture.a;
    }
    if (mode != 10 && !Filled()) cover = 0.0;
    vec4 color = vec4(vColor.rgb * tint * shade, vColor.a * cover);
    if (color.a < 0.004) discard;
    float fog = FogFactor(vWorld);
    // Premultiplied: an additive quad (vParams.w 1) keeps no alpha and fades into the fog instead.
    vec3 rgb = vParams.w > 0.5 ? color.rgb * (1.0 - fog) : mix(color.rgb, uFogColor, fog);
    fragColor = vec4(rgb * color.a, color.a * (1.0 - vParams.w));
}
)";

// One triangle covering the screen, made from the vertex index alone (no buffers).
constexpr std::string_view kGradientVertex = R"(
out float vHeight;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The covering triangle reaches from -1 to 3, so vHeight runs from 0 to 2 over it, but from 0 at
// the bottom to 1 at the top of the screen. Halfway up, the colour is the even mix of uBottom and
// uTop. Their alpha is ignored and the output is opaque.
constexpr std::string_view kGradientFragment = R"(
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uBottom.rgb, uTop.rgb, clamp(vHeight, 0.0, 1.0)), 1.0); }
)";

// Reads the GL log of a shader or, when `program` is set, of a program. The two kinds have
// separate query calls, and the wrong one would raise a GL error instead of giving a log.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing null and is 0 when there is no log. At least one byte
    // is kept so that the string is never empty here; with no log the trimming below removes it
    // again.
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    // Drops the null that GL wrote inside the string and the line ends before it, so that callers
    // can append text right after the log.
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// Returns the shader's GL name, which the caller must delete, or 0 after deleting a failed one.
// `name` and the stage only label the message.
GLuint Compile(GLenum stage, const std::string& source, const char* name, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    // The log belongs to the shader object, so it is read before the delete below.
    if (error)
        *error = std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                 ": " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

// Builds a program from two bodies that lack the version line. The fog code also goes into the
// gradient's fragment stage, which never calls it.
GLuint LinkBodies(bool gles, std::string_view vertex, std::string_view fragment, const char* name,
                  std::string* error) {
    return Shaders::Link(Shaders::Source(gles, false, vertex), Shaders::Source(gles, true, fragment), name,
                         error);
}

}  // namespace

// Returns a program that the caller owns and must delete, or 0 with its shaders and program
// deleted. The vertex stage is compiled first, so when both stages are broken only its log is
// reported.
unsigned int Shaders::Link(const std::string& vertexSource, const std::string& fragmentSource,
                           const char* name, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name, error);
    if (!vs)
        return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
    if (!fs) {
        // The vertex shader has already compiled and would leak on this early return.
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program goes. Doing it here,
    // before the status check, covers both success and failure.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    if (error)
        *error = std::string("shader ") + name + " (link): " + InfoLog(program, true);
    glDeleteProgram(program);
    return 0;
}

// Fills the locations that the shapes program and the universal variants have in common. A uniform
// the program lacks gives -1, which the glUniform calls ignore, so callers need not test for it.
void Shaders::FindCommon(unsigned int program, Common& common) {
    common.viewProj = glGetUniformLocation(program, "uViewProj");
    common.cameraPos = glGetUniformLocation(program, "uCameraPos");
    common.fog = glGetUniformLocation(program, "uFog");
    common.fogColor = glGetUniformLocation(program, "uFogColor");
}

// The version line has to come before any other code, so a body must not bring its own. The fog
// code declares uCameraPos, uFog and uFogColor; a fragment body may use these and FogFactor but
// must not declare them again.
std::string Shaders::Source(bool gles, bool fragment, std::string_view body) {
    std::string source = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    // Only fragment stages fog.
    if (fragment)
        source += kFogFunction;
    source += body;
    return source;
}

// The two programs are built in turn and the first failure ends the work. The object already
// exists by then, so when the gradient fails, its destructor deletes the finished shapes program.
std::unique_ptr<Shaders> Shaders::Create(bool gles, std::string* error) {
    std::unique_ptr<Shaders> shaders(new Shaders());
    Shapes& shapes = shaders->shapes_;
    shapes.program = LinkBodies(gles, kShapeVertex, kShapeFragment, "shapes", error);
    if (!shapes.program)
        return nullptr;
    FindCommon(shapes.program, shapes);
    shapes.font = glGetUniformLocation(shapes.program, "uFont");
    shapes.pictures = glGetUniformLocation(shapes.program, "uPictures");

    Gradient& gradient = shaders->gradient_;
    gradient.program = LinkBodies(gles, kGradientVertex, kGradientFragment, "gradient", error);
    if (!gradient.program)
        return nullptr;
    gradient.top = glGetUniformLocation(gradient.program, "uTop");
    gradient.bottom = glGetUniformLocation(gradient.program, "uBottom");
    return shaders;
}

// A program that was not built is 0 and is skipped, which happens when Create gives up halfway.
Shaders::~Shaders() {
    for (GLuint program : {shapes_.program, gradient_.program})
        if (program)
            glDeleteProgram(program);
}

}  // namespace engine
