// The mesh shader "CustomMobile/Universal": one GLSL source with an #ifdef per feature keyword, compiled into
// one program per keyword set the first time a material asks for it, and kept for the life of the renderer.
// Materials of other shaders draw with a fixed set ("Unlit...", "Gradient" and "Particles" unlit, anything
// else Lambert), both coloured.
//
// Keywords (as the feature manager writes them):
//   lighting     LIGHTING_UNLIT, LIGHTING_VERTEXLIT, LIGHTING_LAMBERT, LIGHTING_BLINNPHONG,
//                LIGHTING_ORENNAYAR (one; none draws as Lambert, several as the first of these)
//   colour       USE_COLOR (the renderer's colour), USE_VC (the mesh's vertex colours)
//   surface      USE_TEXTURE ("_MainTex"), USE_BUMPMAP ("_BumpMap", lit models only)
//   reflections  USE_REFLECTIONS ("_Cube"), USE_SKYBOX (the sky gradient of RenderSettings::skybox)
//   blending     _ALPHATEST_ON (discard below "_Cutoff"), _ALPHABLEND_ON, _ALPHAPREMULTIPLY_ON
// Meshes carry no texture coordinates: textures are projected in the object's own scaled space along the
// axis a face looks down, "_TexScale" world units to one repeat, so a texture sticks to a moving object and
// never stretches with its scale; with "_TexSpace" 1 in the mesh's unscaled space instead, one repeat centred
// on the mesh, so a decal covers its quad whatever the scale.
//
// Vertex inputs: position, normal and vertex colour per vertex; model matrix, colour and surface (smoothness,
// specular strength, reflectivity, emission) per instance. Written in the GLSL subset shared by GL 3.3 core
// and GLES 3.0. Needs a current GL context (except KeywordMask and Source).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/desktop/Shaders.h"

namespace engine {

class Material;

class UniversalShader {
  public:
    static constexpr const char* kShaderName = "CustomMobile/Universal";

    enum Keyword : std::uint32_t {
        kUnlit = 1u << 0,
        kVertexLit = 1u << 1,
        kLambert = 1u << 2,
        kBlinnPhong = 1u << 3,
        kOrenNayar = 1u << 4,
        kColor = 1u << 5,
        kVertexColor = 1u << 6,
        kTexture = 1u << 7,
        kBumpMap = 1u << 8,
        kReflections = 1u << 9,
        kSkybox = 1u << 10,
        kAlphaTest = 1u << 11,
        kAlphaBlend = 1u << 12,
        kAlphaPremultiply = 1u << 13,
    };
    static constexpr std::uint32_t kLightingMask = kUnlit | kVertexLit | kLambert | kBlinnPhong | kOrenNayar;
    static constexpr int kKeywordBits = 14;

    struct Program : Shaders::Common {
        unsigned int program = 0;
        std::uint32_t keywords = 0;
        int lightDir = -1, lightColor = -1, ambientSky = -1, ambientGround = -1, skyTop = -1, skyBottom = -1;
        int texScale = -1, texSpace = -1, cutoff = -1;
        // The frame whose uniforms were last set, so each program is set up once a frame.
        std::uint64_t frame = 0;
    };

    // Keywords named in `keywords` (unknown ones are ignored), with exactly one lighting model.
    static std::uint32_t KeywordMask(const std::vector<std::string>& keywords);
    // The fixed set of a material, by its shader and keywords; a missing material draws Lambert, coloured.
    static std::uint32_t KeywordsOf(const Material* material);
    // One lighting model: the first set, Lambert when none is.
    static std::uint32_t Normalized(std::uint32_t keywords);
    // The keyword names of a mask, in the order above.
    static std::vector<std::string_view> Names(std::uint32_t keywords);
    // Full source of one stage: version line, a #define per keyword, then the body.
    static std::string Source(bool gles, bool fragment, std::uint32_t keywords);

    explicit UniversalShader(bool gles) : gles_(gles) {}
    ~UniversalShader();
    UniversalShader(const UniversalShader&) = delete;
    UniversalShader& operator=(const UniversalShader&) = delete;

    // The program of that keyword set, compiled on first use; null when it does not build, with the
    // compiler's log in *error the first time (later calls neither compile again nor report).
    Program* Get(std::uint32_t keywords, std::string* error = nullptr);
    // Whether Get has been asked for that keyword set (and so answers without compiling).
    bool Has(std::uint32_t keywords) const { return programs_.count(Normalized(keywords)) != 0; }
    int compiledCount() const { return static_cast<int>(programs_.size()); }

  private:
    bool gles_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Program>> programs_;  // null: failed to build
};

}  // namespace engine
