#include "platform/desktop/TextureCache.h"

#include "platform/desktop/GlApi.h"

#include <cstdint>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace engine {
namespace {

GLuint Upload2D(int size, const std::uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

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
    const std::uint64_t id = source ? source->id() : 0;
    auto it = byName_.find(std::string(name));
    if (it != byName_.end() && it->second.id == id)
        return it->second.texture ? it->second.texture : StandIn(use);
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
    byName_[std::string(name)] = {id, texture};
    return texture ? texture : StandIn(use);
}

}  // namespace engine
