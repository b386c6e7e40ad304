/*
 * Builds one mesh program per set of keywords, when that set is first asked for. KeywordsOf turns
 * a material into a bit mask, Get normalises it and looks it up in programs_, and on a miss Source
 * writes a #define for each set bit ahead of the shared GLSL, which Shaders::Link compiles. Both
 * stages must get the same mask, since the #ifs decide which varyings they exchange. A set that
 * fails is remembered as null and not compiled again. The programs belong to this object and are
 * deleted with it, which needs a current GL context.
 */
#include "platform/desktop/UniversalShader.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>
#include <utility>

#include "platform/render/Material.h"

namespace engine {
namespace {

// Entry i names bit 1 << i, so this order must agree with the keyword constants such as kUnlit and
// kColor. Where several lighting models are set, the earliest entry wins in Normalized.
constexpr std::string_view kKeywordNames[UniversalShader::kKeywordBits] = {
    "LIGHTING_UNLIT",
    "LIGHTING_VERTEXLIT",
    "LIGHTING_LAMBERT",
    "LIGHTING_BLINNPHONG",
    "LIGHTING_ORENNAYAR",
    "USE_COLOR",
    "USE_VC",
    "USE_TEXTURE",
    "USE_BUMPMAP",
    "USE_REFLECTIONS",
    "USE_SKYBOX",
    "_ALPHATEST_ON",
    "_ALPHABLEND_ON",
    "_ALPHAPREMULTIPLY_ON",
};

// aModel0 to aModel3 are the columns of the object's matrix. With uTexSpace 0 the texture position
// is scaled by the columns' lengths, so a repeat keeps its size on a stretched object: x = 0.5 on
// an object stretched by 4 becomes 2. With uTexSpace 1 it stays 0.5 and the texture stretches
// along. The input locations must match Shaders::LitAttribute.
constexpr std::string_view kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aSurface;
layout(location = 8) in vec4 aVertexColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uTexSpace;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vSurface;
#if defined(USE_TEXTURE) || defined(USE_BUMPMAP)
out vec3 vTexPosition;
out vec3 vTexNormal;
#endif
#ifdef USE_BUMPMAP
out vec3 vTangent;
out vec3 vBitangent;
#endif
#ifdef LIGHTING_VERTEXLIT
out vec3 vLight;
#endif
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose up to the determinant; its sign keeps mirrored objects'
    // normals pointing out.
    vec3 c0 = aModel0.xyz, c1 = aModel1.xyz, c2 = aModel2.xyz;
    mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    vNormal = cofactor * aNormal * sign(dot(c0, cross(c1, c2)));
    vWorld = world.xyz;
#if defined(USE_COLOR) && defined(USE_VC)
    vColor = aColor * aVertexColor;
#elif defined(USE_COLOR)
    vColor = aColor;
#elif defined(USE_VC)
    vColor = aVertexColor;
#else
    vColor = vec4(1.0);
#endif
    vSurface = aSurface;
#if defined(USE_TEXTURE) || defined(USE_BUMPMAP)
    vTexPosition = aPosition * mix(vec3(length(c0), length(c1), length(c2)), vec3(1.0), uTexSpace);
    vTexNormal = aNormal;
#endif
#ifdef USE_BUMPMAP
    // The texture's axes on the face, in the object's space: along the two axes the face does not look down.
    vec3 a = abs(aNormal);
    vec3 t = a.x >= a.y && a.x >= a.z ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 b = a.y >= a.x && a.y >= a.z ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
    vTangent = mat3(c0, c1, c2) * t;
    vBitangent = mat3(c0, c1, c2) * b;
#endif
#ifdef LIGHTING_VERTEXLIT
    vec3 n = normalize(vNormal);
    vLight = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uLightColor * max(dot(n, -uLightDir), 0.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// TexCoord projects the texture along the axis the normal mostly faces. vSurface holds smoothness,
// highlight strength, reflectivity and the share of albedo added as self-light. Smoothness 0 gives
// a highlight exponent of 2, smoothness 1 gives 2048; reflectivity 0.75 gives metal 0.5.
// Blinn-Phong shares the last diffuse branch with Lambert and then adds its highlight.
// Reflections, self-light and fog follow whichever lighting model ran, unlit included. With both
// reflection keywords the cube wins over the sky gradient. Premultiplying comes after the fog, so
// that the fog colour is scaled by alpha too.
constexpr std::string_view kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vSurface;
#if defined(USE_TEXTURE) || defined(USE_BUMPMAP)
in vec3 vTexPosition;
in vec3 vTexNormal;
#endif
#ifdef USE_BUMPMAP
in vec3 vTangent;
in vec3 vBitangent;
#endif
#ifdef LIGHTING_VERTEXLIT
in vec3 vLight;
#endif
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uTexScale;
uniform float uTexSpace;
uniform float uCutoff;
uniform sampler2D uMainTex;
uniform sampler2D uBumpMap;
uniform samplerCube uCube;
out vec4 fragColor;

#if defined(USE_TEXTURE) || defined(USE_BUMPMAP)
vec2 TexCoord() {
    vec3 a = abs(vTexNormal);
    vec2 uv = a.x >= a.y && a.x >= a.z ? vTexPosition.zy : a.y >= a.z ? vTexPosition.xz : vTexPosition.xy;
    // In the mesh's own space a repeat is centred on the mesh, so a unit quad shows the texture once.
    return uv / max(uTexScale, 1e-3) + 0.5 * uTexSpace;
}
#endif

vec3 SkyColor(vec3 direction) {
    // Above the horizon the gradient, below it the ground's bounce light.
    float up = direction.y;
    vec3 sky = mix(uSkyBottom, uSkyTop, clamp(up * 1.6, 0.0, 1.0));
    return mix(sky, uAmbientGround * 1.4, smoothstep(0.0, -0.25, up));
}

void main() {
    vec4 albedo = vColor;
#ifdef USE_TEXTURE
    albedo *= texture(uMainTex, TexCoord());
#endif
#ifdef _ALPHATEST_ON
    if (albedo.a < uCutoff) discard;
#endif
    vec3 n = normalize(vNormal);
#ifdef USE_BUMPMAP
    vec3 bump = texture(uBumpMap, TexCoord()).xyz * 2.0 - 1.0;
    n = normalize(normalize(vTangent) * bump.x + normalize(vBitangent) * bump.y + n * max(bump.z, 0.05));
#endif
    vec3 toLight = -uLightDir;
    vec3 toEye = normalize(uCameraPos - vWorld);
    float smoothness = clamp(vSurface.x, 0.0, 1.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float nl = max(dot(n, toLight), 0.0);
    vec3 color;
#if defined(LIGHTING_UNLIT)
    color = albedo.rgb;
#elif defined(LIGHTING_VERTEXLIT)
    color = albedo.rgb * vLight;
#elif defined(LIGHTING_ORENNAYAR)
    // Rough diffuse: brighter toward the light at grazing view, flatter overall.
    float sigma2 = (1.0 - smoothness) * (1.0 - smoothness);
    float a = 1.0 - 0.5 * sigma2 / (sigma2 + 0.33);
    float b = 0.45 * sigma2 / (sigma2 + 0.09);
    float nv = max(dot(n, toEye), 0.0);
    float s = dot(toLight, toEye) - nl * nv;
    float t = s > 0.0 ? max(max(nl, nv), 1e-3) : 1.0;
    color = albedo.rgb * (ambient + uLightColor * nl * (a + b * max(s, 0.0) / t));
#else
    color = albedo.rgb * (ambient + uLightColor * nl);
#endif
#ifdef LIGHTING_BLINNPHONG
    vec3 h = normalize(toLight + toEye);
    float power = exp2(1.0 + smoothness * 10.0);
    // Normalised so that a tight highlight is a bright one.
    float highlight = pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.0;
    color += uLightColor * highlight * vSurface.y * step(0.0, dot(n, toLight));
#endif
#if defined(USE_REFLECTIONS) || defined(USE_SKYBOX)
    vec3 r = reflect(-toEye, n);
#ifdef USE_REFLECTIONS
    vec3 environment = texture(uCube, r).rgb;
#else
    vec3 environment = SkyColor(r);
#endif
    float reflectivity = clamp(vSurface.z, 0.0, 1.0);
    // Metals (reflectivity past one half) tint what they reflect with their own colour.
    float metal = clamp(reflectivity * 2.0 - 1.0, 0.0, 1.0);
    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    float amount = reflectivity * mix(0.35, 1.0, fresnel);
    color = mix(color, environment * mix(vec3(1.0), albedo.rgb * 1.3, metal), amount);
#endif
    color += albedo.rgb * vSurface.w;
    float alpha = albedo.a;
    vec3 fogged = mix(color, uFogColor, FogFactor(vWorld));
#ifdef _ALPHAPREMULTIPLY_ON
    fogged *= alpha;
#endif
    fragColor = vec4(fogged, alpha);
}
)";

}  // namespace

// Leaves exactly one lighting bit, so that masks meaning the same program share one key in
// programs_. The expression isolates the lowest set bit: 6 (binary 110) gives 2. With no lighting
// bit set, Lambert is used.
std::uint32_t UniversalShader::Normalized(std::uint32_t keywords) {
    const std::uint32_t lighting = keywords & kLightingMask;
    // The lowest bit set is the first lighting model in the list.
    const std::uint32_t model = lighting ? (lighting & (~lighting + 1u)) : kLambert;
    return (keywords & ~kLightingMask) | model;
}

// Names outside the table are ignored, and a repeated one sets the same bit again. An empty list
// gives Lambert without kColor, so the vertex stage outputs white instead of the object's colour.
std::uint32_t UniversalShader::KeywordMask(const std::vector<std::string>& keywords) {
    std::uint32_t mask = 0;
    for (const std::string& keyword : keywords)
        for (int bit = 0; bit < kKeywordBits; ++bit)
            if (keyword == kKeywordNames[bit])
                mask |= 1u << bit;
    return Normalized(mask);
}

// Only a material whose shader is kShaderName is read keyword by keyword. For others the shader's
// name, or the LIGHTING_UNLIT keyword, chooses between unlit and Lambert, with the object's colour
// applied. No material at all counts as coloured Lambert.
std::uint32_t UniversalShader::KeywordsOf(const Material* material) {
    if (!material)
        return kLambert | kColor;
    const std::string& shader = material->shader();
    if (shader == kShaderName)
        return KeywordMask(material->shaderKeywords());
    const bool unlit = shader.find("Unlit") != std::string::npos || shader == "Particles" ||
                       shader == "Gradient" || material->IsKeywordEnabled("LIGHTING_UNLIT");
    return (unlit ? kUnlit : kLambert) | kColor;
}

// The names come out in bit order and view the static table, so they stay valid after the call.
std::vector<std::string_view> UniversalShader::Names(std::uint32_t keywords) {
    std::vector<std::string_view> names;
    for (int bit = 0; bit < kKeywordBits; ++bit)
        if (keywords & (1u << bit))
            names.push_back(kKeywordNames[bit]);
    return names;
}

std::string UniversalShader::Source(bool gles, bool fragment, std::uint32_t keywords) {
    std::string body;
    // The defines have to precede the body, whose #if lines read them. Shaders::Source then puts
    // the version line in front of both.
    for (std::string_view name : Names(Normalized(keywords)))
        body.append("#define ").append(name).append("\n");
    body += fragment ? kFragment : kVertex;
    return Shaders::Source(gles, fragment, body);
}

UniversalShader::~UniversalShader() {
    for (auto& [keywords, program] : programs_)
        if (program)
            glDeleteProgram(program->program);
}

// Returns null for a set that does not build. *error is written only by the call that tried the
// build; later calls for that set return null and leave it untouched. Each Program is its own heap
// object, so the pointer stays valid while other variants are added, until this object is
// destroyed.
UniversalShader::Program* UniversalShader::Get(std::uint32_t keywords, std::string* error) {
    keywords = Normalized(keywords);
    if (auto it = programs_.find(keywords); it != programs_.end())
        return it->second.get();
    std::string failure;
    const std::string name = "universal";
    const unsigned int linked =
        Shaders::Link(Source(gles_, false, keywords), Source(gles_, true, keywords), name.c_str(), &failure);
    if (!linked) {
        std::string described = failure + " [";
        for (std::string_view k : Names(keywords))
            described.append(k).append(" ");
        // Normalized always leaves a lighting bit, so at least one name was appended and the last
        // character is a space to overwrite, as in [LIGHTING_LAMBERT USE_COLOR].
        described.back() = ']';
        if (error)
            *error = described;
        programs_.emplace(keywords, nullptr);
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->program = linked;
    program->keywords = keywords;
    Shaders::FindCommon(linked, *program);
    program->lightDir = glGetUniformLocation(linked, "uLightDir");
    program->lightColor = glGetUniformLocation(linked, "uLightColor");
    program->ambientSky = glGetUniformLocation(linked, "uAmbientSky");
    program->ambientGround = glGetUniformLocation(linked, "uAmbientGround");
    program->skyTop = glGetUniformLocation(linked, "uSkyTop");
    program->skyBottom = glGetUniformLocation(linked, "uSkyBottom");
    program->texScale = glGetUniformLocation(linked, "uTexScale");
    program->texSpace = glGetUniformLocation(linked, "uTexSpace");
    program->cutoff = glGetUniformLocation(linked, "uCutoff");
    // Texture units are fixed: main texture 0, normal map 1, cube 2.
    glUseProgram(linked);
    // glUniform1i writes to the program in use, hence the glUseProgram before it. Building a
    // variant thus leaves it bound, and a caller that was using another program must bind that one
    // again. Samplers this variant lacks have location -1 and are ignored.
    glUniform1i(glGetUniformLocation(linked, "uMainTex"), 0);
    glUniform1i(glGetUniformLocation(linked, "uBumpMap"), 1);
    glUniform1i(glGetUniformLocation(linked, "uCube"), 2);
    // Taken before the move below empties `program`.
    Program* result = program.get();
    programs_.emplace(keywords, std::move(program));
    return result;
}

}  // namespace engine
