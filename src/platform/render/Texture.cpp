/*
 * Holds a process-wide registry of named textures and turns their painters into pixels on request.
 * Define and DefineCube both end in Store, which builds a complete texture and then publishes it
 * under a mutex; Find reads the registry under the same mutex. Painters do not run at definition
 * time but in Build, which calls them once per texel and keeps no copy of the result, so each call
 * paints again.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/Log.h"

namespace engine {
namespace {

std::mutex& RegistryMutex() {
    // A function-local static is constructed on first use, so textures can be defined from other
    // static initialisers whatever order those run in.
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, std::shared_ptr<const Texture>>& Registry() {
    static std::unordered_map<std::string, std::shared_ptr<const Texture>> registry;
    return registry;
}

std::uint64_t NextId() {
    // Atomic because Store takes an id before it locks the registry. The first id is 1, which
    // leaves 0 for a texture that was never stored.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

int CheckSize(const std::string& name, int size) {
    if (size >= 1 && size <= Texture::kMaxSize)
        return size;
    Log::Error("[Texture] " + name + ": size " + std::to_string(size) + " out of range 1.." +
               std::to_string(Texture::kMaxSize));
    return std::clamp(size, 1, Texture::kMaxSize);
}

std::uint8_t ToByte(float v) {
    // Written as a negated comparison so that NaN also becomes 0; it would fail a plain v <= 0
    // test and reach lround.
    if (!(v > 0))
        return 0;
    // Rounds to the nearest step: 0.5 gives 127.5, stored as 128, and values above 1 are stored as
    // 255.
    return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

}  // namespace

void Texture::Store(std::string name, int size, Kind kind, Painter2D painter2D, PainterCube painterCube) {
    Texture t;
    // Must come before the name is moved away, since the error message uses it.
    t.size_ = CheckSize(name, size);
    t.name_ = std::move(name);
    t.kind_ = kind;
    t.painter2D_ = std::move(painter2D);
    t.painterCube_ = std::move(painterCube);
    t.id_ = NextId();
    // The constructor is private, which std::make_shared cannot reach, hence the explicit new.
    auto shared = std::shared_ptr<const Texture>(new Texture(std::move(t)));
    std::lock_guard lock(RegistryMutex());
    // Replaces only the registry's pointer; whoever already holds the earlier texture of this name
    // keeps it alive and unchanged.
    Registry()[shared->name_] = shared;
}

void Texture::Define(std::string name, int size, Painter2D painter) {
    Store(std::move(name), size, Kind::Texture2D, std::move(painter), nullptr);
}

void Texture::DefineCube(std::string name, int size, PainterCube painter) {
    Store(std::move(name), size, Kind::Cube, nullptr, std::move(painter));
}

std::shared_ptr<const Texture> Texture::Find(std::string_view name) {
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(std::string(name));
    return it == Registry().end() ? nullptr : it->second;
}

Vector3 Texture::CubeDirection(int face, float u, float v) {
    // GL's cube map conventions: s and t run across each face as seen from the centre.
    const float s = 2 * u - 1, t = 2 * v - 1;
    Vector3 d;
    switch (face) {
        // At the centre of a face s and t are 0, leaving just the axis, here (1, 0, 0). At u = 1,
        // v = 0.5 this face gives (1, 0, -1), normalised to about (0.71, 0, -0.71).
        case 0:
            d = {1, -t, -s};
            break;
        case 1:
            d = {-1, -t, s};
            break;
        case 2:
            d = {s, 1, t};
            break;
        case 3:
            d = {s, -1, -t};
            break;
        case 4:
            d = {s, -t, 1};
            break;
        // Takes face 5 and also every number outside 0..5.
        default:
            d = {-s, -t, -1};
            break;
    }
    return d.normalized();
}

std::vector<std::uint8_t> Texture::Build() const {
    const int faces = kind_ == Kind::Cube ? 6 : 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size_) * size_ * 4 * faces);
    std::size_t i = 0;
    for (int face = 0; face < faces; ++face) {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                // The half-texel offset samples centres: size 4 gives u = 0.125, 0.375, 0.625 and
                // 0.875, never 0 or 1.
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size_);
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size_);
                // Stays white when the texture was defined with an empty painter, as calling an
                // empty std::function would throw.
                Color c = Color::white();
                if (kind_ == Kind::Cube && painterCube_)
                    c = painterCube_(CubeDirection(face, u, v));
                else if (kind_ == Kind::Texture2D && painter2D_)
                    c = painter2D_(u, v);
                rgba[i++] = ToByte(c.r);
                rgba[i++] = ToByte(c.g);
                rgba[i++] = ToByte(c.b);
                rgba[i++] = ToByte(c.a);
            }
        }
    }
    return rgba;
}

}  // namespace engine
