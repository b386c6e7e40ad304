/*
 * Turns materials into state ready for drawing and keeps it until the material's version changes.
 * Get finds a slot by the material's address and, when the version differs, rebuilds keywords,
 * queue, blend and surface numbers, then has Intern find or add the matching set of textures.
 * Materials with equal sets share one binding index. The reference Get returns lies in the table,
 * so it should not be held across later calls to Get, which may empty the table and reuse the
 * slot.
 */
#include "platform/desktop/MaterialCache.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/desktop/UniversalShader.h"
#include "platform/render/Material.h"

namespace engine {
namespace {

float FloatOr(const Material& m, const char* name, float fallback) {
    return m.HasProperty(name) ? m.GetFloat(name) : fallback;
}

}  // namespace

MaterialCache::MaterialCache() : table_(kTableSize) {
    bindings_.reserve(kMaxBindings);
    // Binding 0 is the set without textures: plain materials match it, and Intern falls back to it
    // when the list is full.
    bindings_.emplace_back();
    none_.keywords = UniversalShader::KeywordsOf(nullptr);
}

std::uint32_t MaterialCache::PackBlend(int source, int destination, bool depthWrite) {
    // Source takes bits 0-3, destination bits 4-7 and depth writing bit 8: (5, 10, false) packs to
    // 0xA5. A factor outside 0-10 becomes 1, which GlFactor turns into GL_ONE.
    const auto factor = [](int f) { return static_cast<std::uint32_t>(f >= 0 && f <= 10 ? f : 1); };
    return factor(source) | (factor(destination) << 4) | (depthWrite ? 1u << 8 : 0u);
}

unsigned int MaterialCache::GlFactor(int factor) {
    switch (factor) {
        case 0:
            return GL_ZERO;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_DST_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_COLOR;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_SRC_ALPHA_SATURATE;
        case 10:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

std::uint32_t MaterialCache::Intern(Binding binding) {
    // Compares what the material asked for, before textures_ is called, so textures are fetched
    // only for a new set. Nothing here removes an entry, so an index handed out keeps its meaning.
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        if (b.main == binding.main && b.bump == binding.bump && b.cube == binding.cube &&
            b.texScale == binding.texScale && b.texSpace == binding.texSpace && b.cutoff == binding.cutoff)
            return static_cast<std::uint32_t>(i);
    }
    if (bindings_.size() >= kMaxBindings) {
        Log::Error("[Renderer] more than " + std::to_string(kMaxBindings) +
                   " texture sets; further materials draw without textures");
        return 0;
    }
    binding.mainTexture = textures_.Get(binding.main, TextureCache::Use::Main);
    binding.bumpTexture = textures_.Get(binding.bump, TextureCache::Use::Normal);
    binding.cubeTexture = textures_.Get(binding.cube, TextureCache::Use::Cube);
    bindings_.push_back(std::move(binding));
    return static_cast<std::uint32_t>(bindings_.size() - 1);
}

std::size_t MaterialCache::SlotOf(const Material* material) const {
    // Open addressing by the material's address. Entries of materials that are gone stay until their
    // address is reused (the version tells them apart).
    std::size_t i = (reinterpret_cast<std::uintptr_t>(material) >> 4) * 0x9E3779B97F4A7C15ull % kTableSize;
    // Ends at the material's own slot or the first empty one. There is always an empty one because
    // Get lets the table fill to three quarters at most.
    while (table_[i].material && table_[i].material != material)
        i = (i + 1) % kTableSize;
    return i;
}

bool MaterialCache::Has(const Material* material) const {
    // Get answers null from none_ without building anything, so null counts as present.
    if (!material)
        return true;
    const Slot& slot = table_[SlotOf(material)];
    return slot.material && slot.state.version == material->version();
}

const MaterialCache::State& MaterialCache::Get(const Material* material) {
    if (!material)
        return none_;
    const std::size_t i = SlotOf(material);
    if (!table_[i].material) {
        // The whole table is emptied because clearing single slots would break the probe chains
        // running through them. The repeated call finds used_ at 0 and so goes no deeper. Bindings
        // are kept.
        if (used_ >= kTableSize * 3 / 4) {
            for (Slot& slot : table_)
                slot.material = nullptr;
            used_ = 0;
            return Get(material);
        }
        table_[i].material = material;
        // Marks the slot as not yet filled, so that the version test below fails and the state is
        // built; this relies on a material's version not being 0.
        table_[i].state.version = 0;
        ++used_;
    }
    State& s = table_[i].state;
    if (s.version == material->version())
        return s;
    // Starts from defaults so that nothing of the previous version, or of an earlier material in
    // this slot, stays behind.
    s = State{};
    s.version = material->version();
    s.keywords = UniversalShader::KeywordsOf(material);
    s.queue = std::clamp(material->renderQueue(), 0, 0xFFFF);
    const Material& m = *material;
    if (m.shader() == UniversalShader::kShaderName) {
        // Without these properties the material is opaque: factors 1 and 0 with depth writing,
        // packed as 257.
        s.blend = PackBlend(static_cast<int>(FloatOr(m, "_SrcBlend", 1)),
                            static_cast<int>(FloatOr(m, "_DstBlend", 0)), FloatOr(m, "_ZWrite", 1) != 0);
    } else {
        // For other shaders the queue decides: 2500 keeps the default blend, 2501 gets
        // kAlphaBlend.
        s.blendByAlpha = true;
        // Queues past alpha-test are the transparent ones.
        if (s.queue > 2500)
            s.blend = kAlphaBlend;
    }
    s.surface[0] = FloatOr(m, "_Glossiness", 0.5f);
    s.surface[1] = FloatOr(m, "_Specular", 0.5f);
    s.surface[2] = FloatOr(m, "_Reflectivity", 0.25f);
    s.surface[3] = FloatOr(m, "_Emission", 0);
    Binding binding;
    // A texture is read only when its keyword is on, so materials that differ just in an unused
    // property still share a binding.
    if (s.keywords & UniversalShader::kTexture)
        binding.main = m.GetTexture("_MainTex");
    if (s.keywords & UniversalShader::kBumpMap)
        binding.bump = m.GetTexture("_BumpMap");
    if (s.keywords & UniversalShader::kReflections)
        binding.cube = m.GetTexture("_Cube");
    if (s.keywords & (UniversalShader::kTexture | UniversalShader::kBumpMap)) {
        // Held at 0.001 or more so the scale is never zero or negative. Without textures both
        // values keep their defaults, which lets Intern match the set.
        binding.texScale = std::max(1e-3f, FloatOr(m, "_TexScale", 1));
        binding.texSpace = FloatOr(m, "_TexSpace", 0) != 0 ? 1.0f : 0.0f;
    }
    if (s.keywords & UniversalShader::kAlphaTest)
        binding.cutoff = FloatOr(m, "_Cutoff", 0.5f);
    s.binding = Intern(std::move(binding));
    return s;
}

}  // namespace engine
