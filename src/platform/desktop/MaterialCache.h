// What each material asks of the mesh pass, worked out once per material version: the universal shader's
// keyword set, the blend state, the textures it binds, its queue and its surface (smoothness, specular
// strength, reflectivity, emission), which travels per instance so that materials differing only in those
// share one draw. Looked up by material every frame in a table made once, so that neither a lookup nor a
// material seen for the first time allocates.
//
// Material properties read besides the keywords: "_SrcBlend", "_DstBlend" (the blend factors in the
// platform's numbering: 0 zero, 1 one, 2 destination colour, 3 source colour, 4 one minus destination
// colour, 5 source alpha, 6 one minus source colour, 7 destination alpha, 8 one minus destination alpha,
// 9 source alpha saturated, 10 one minus source alpha; one and zero when absent), "_ZWrite" (1 when absent),
// "_Glossiness" (0.5), "_Specular" (0.5), "_Reflectivity" (0.25), "_Emission" (0), "_TexScale" (world units a
// texture repeats over, 1), "_TexSpace" (0 the object's scaled space, 1 the mesh's own), "_Cutoff" (0.5), and
// the textures "_MainTex", "_BumpMap", "_Cube". Materials of other shaders blend by their colour's alpha and
// their queue, as before the universal shader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/TextureCache.h"

namespace engine {

class Material;

class MaterialCache {
  public:
    // Blend state packed into 9 bits: source factor, destination factor (4 bits each, the numbering above),
    // depth writes.
    static constexpr std::uint32_t kOpaqueBlend = 1u | (0u << 4) | (1u << 8);
    static constexpr std::uint32_t kAlphaBlend = 5u | (10u << 4);
    static constexpr int kMaxBindings = 256;
    // Slots of the table; past three quarters full it starts afresh.
    static constexpr std::size_t kTableSize = 8192;

    struct State {
        std::uint64_t version = 0;
        std::uint32_t keywords = 0;
        std::uint32_t blend = kOpaqueBlend;
        std::uint32_t binding = 0;
        int queue = 2000;
        // A material of another shader: blended when its colour is not opaque.
        bool blendByAlpha = false;
        float surface[4] = {0.5f, 0.5f, 0.25f, 0};
    };
    struct Binding {
        std::string main, bump, cube;
        float texScale = 1, texSpace = 0, cutoff = 0.5f;
        unsigned int mainTexture = 0, bumpTexture = 0, cubeTexture = 0;
    };

    MaterialCache();

    // The state of a material (a default one for null).
    const State& Get(const Material* material);
    // Whether Get would answer from what it has (and so make no textures).
    bool Has(const Material* material) const;
    const Binding& binding(std::uint32_t index) const { return bindings_[index]; }
    std::size_t size() const { return used_; }

    static std::uint32_t PackBlend(int source, int destination, bool depthWrite);
    static int SourceFactor(std::uint32_t blend) { return static_cast<int>(blend & 15u); }
    static int DestinationFactor(std::uint32_t blend) { return static_cast<int>((blend >> 4) & 15u); }
    static bool DepthWrite(std::uint32_t blend) { return (blend >> 8) & 1u; }
    static bool Blended(std::uint32_t blend) { return (blend & 255u) != (kOpaqueBlend & 255u); }
    // The GL enum of a blend factor (GL_ONE for numbers outside 0..10).
    static unsigned int GlFactor(int factor);

  private:
    std::uint32_t Intern(Binding binding);
    // The table slot of `material`, or the empty one where it would go.
    std::size_t SlotOf(const Material* material) const;

    TextureCache textures_;
    struct Slot {
        const Material* material = nullptr;
        State state;
    };
    std::vector<Slot> table_;
    std::size_t used_ = 0;
    std::vector<Binding> bindings_;
    State none_;
};

}  // namespace engine
