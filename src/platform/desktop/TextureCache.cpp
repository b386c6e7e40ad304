#include "platform/desktop/TextureCache.h"

#include "platform/desktop/GlApi.h"

#include <cstdint>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace engine {
namespace {

// The next mip level of a square RGBA image `size` texels a side (even): each texel the rounded mean of four.
std::vector<std::uint8_t> HalfSize(const std::vector<std::uint8_t>& level, int size) {
    const int half = size / 2;
    std::vector<std::uint8_t> next(static_cast<std::size_t>(half) * half * 4);
    // Widened to unsigned so that four bytes plus 2, at most 1022, fit in the sum. The 2 makes the
    // division round: 1, 2, 2, 2 gives 9 / 4 = 2, where 7 / 4 would give 1.
    const auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(level[(static_cast<std::size_t>(y) * size + x) * 4 + c]);
    };
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            for (int c = 0; c < 4; ++c)
                next[(static_cast<std::size_t>(y) * half + x) * 4 + c] =
                    static_cast<std::uint8_t>((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                               at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2) /
                                              4);
    return next;
}

// The mip chain is averaged here rather than by glGenerateMipmap: on a software driver that compiles a blit
// program the first time, tens of milliseconds for textures of a few kilobytes.
GLuint Upload2D(int size, const std::uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The new texture stays bound on the active unit, so a Get that has to upload changes the
    // caller's binding.
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // HalfSize needs an even side at each step, so this path is for powers of two: size 8 yields
    // levels of 4, 2 and 1. The chain must reach 1, or the mipmapped minifying filter would find
    // the texture incomplete.
    if ((size & (size - 1)) == 0) {
        std::vector<std::uint8_t> level(rgba, rgba + static_cast<std::size_t>(size) * size * 4);
        for (int mip = 1, side = size; side > 1; ++mip) {
            level = HalfSize(level, side);
            side /= 2;
            glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         level.data());
        }
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

// `rgba` holds the six faces one after another in GL's order: +X, -X, +Y, -Y, +Z, -Z. Only level 0
// is uploaded, so the minifying filter must be one without mipmaps.
GLuint UploadCube(int size, const std::uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::size_t face = static_cast<std::size_t>(size) * size * 4;
    for (int i = 0; i < 6; ++i)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA8, size, size, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba + face * static_cast<std::size_t>(i));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [name, entry] : byName_)
        if (entry.texture)
            glDeleteTextures(1, &entry.texture);
    for (GLuint texture : standIn_)
        if (texture)
            glDeleteTextures(1, &texture);
}

unsigned int TextureCache::StandIn(Use use) {
    GLuint& texture = standIn_[static_cast<int>(use)];
    if (texture)
        return texture;
    // The mesh shader maps a normal texel by c * 2 - 1, so 128, 128, 255 comes out near (0, 0, 1)
    // and leaves the surface normal almost as it is.
    const std::uint8_t white[4] = {255, 255, 255, 255}, flat[4] = {128, 128, 255, 255};
    const std::uint8_t grey[24] = {128, 128, 128, 255, 128, 128, 128, 255, 128, 128, 128, 255,
                                   128, 128, 128, 255, 128, 128, 128, 255, 128, 128, 128, 255};
    texture = use == Use::Cube ? UploadCube(1, grey) : Upload2D(1, use == Use::Normal ? flat : white);
    return texture;
}

unsigned int TextureCache::Get(std::string_view name, Use use) {
    if (name.empty())
        return StandIn(use);
    const std::shared_ptr<const Texture> source = Texture::Find(name);
    // A name that is still missing gives 0 again and matches its cached entry; once it is defined
    // the id differs and the texture is built.
    const std::uint64_t id = source ? source->id() : 0;
    auto it = byName_.find(std::string(name));
    if (it != byName_.end() && it->second.id == id)
        return it->second.texture ? it->second.texture : StandIn(use);
    // The name now has another source, so its old GL texture goes. A caller must therefore ask
    // again and not hold on to the result of an earlier Get.
    if (it != byName_.end() && it->second.texture)
        glDeleteTextures(1, &it->second.texture);

    GLuint texture = 0;
    const Texture::Kind wanted = use == Use::Cube ? Texture::Kind::Cube : Texture::Kind::Texture2D;
    if (!source) {
        Log::Error("[Renderer] no texture named " + std::string(name));
    } else if (source->kind() != wanted) {
        Log::Error("[Renderer] texture " + std::string(name) +
                   (wanted == Texture::Kind::Cube ? " is not a cube" : " is a cube"));
    } else {
        const std::vector<std::uint8_t> pixels = source->Build();
        texture = wanted == Texture::Kind::Cube ? UploadCube(source->size(), pixels.data())
                                                : Upload2D(source->size(), pixels.data());
    }
    // Stored even when there was nothing to upload, so the error is not logged again at the next
    // Get for the same source.
    byName_[std::string(name)] = {id, texture};
    return texture ? texture : StandIn(use);
}

}  // namespace engine
