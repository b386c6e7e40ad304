// GPU copies of the named procedural textures (platform/render/Texture.h), made the first time a material
// names one and kept for the life of the renderer (made again when the name is defined anew). 2D textures
// repeat and are mipmapped; cubes clamp to their edges. A name that no texture has is logged once and draws
// with a stand-in: white for a main texture, a flat normal for a normal map, grey for a cube. Needs a current
// GL context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class TextureCache {
  public:
    enum class Use { Main, Normal, Cube };

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture for `name` (an empty name gives the stand-in).
    unsigned int Get(std::string_view name, Use use);
    std::size_t size() const { return byName_.size(); }

  private:
    unsigned int StandIn(Use use);

    struct Entry {
        std::uint64_t id = 0;      // Texture::id() of what was uploaded; 0 for a missing name
        unsigned int texture = 0;  // 0: the stand-in
    };
    std::unordered_map<std::string, Entry> byName_;
    unsigned int standIn_[3] = {0, 0, 0};
};

}  // namespace engine
