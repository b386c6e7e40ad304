#include "content/Textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace content {

using engine::Color;
using engine::Texture;
using engine::Vector3;

namespace {

float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise on a lattice of `period` cells that wraps, so the texture repeats without a seam.
float Noise(float u, float v, int period, int seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    const auto at = [&](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return engine::Mathf::Lerp(engine::Mathf::Lerp(a, b, fx), engine::Mathf::Lerp(c, d, fx), fy);
}

// Four octaves, each twice as fine and half as strong; 0..1.
float Fbm(float u, float v, int period, int seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += weight * Noise(u, v, period << octave, seed + octave);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

using Height = std::function<float(float u, float v)>;

// A normal map from a height field by central differences; `strength` scales the slopes, which are per
// whole repeat of the texture (a height change of 1 across one texel of a 128 texture is a slope of 128).
void DefineNormals(const char* name, int size, float strength, Height height) {
    Texture::Define(name, size, [size, strength, height](float u, float v) {
        const float e = 1.0f / static_cast<float>(size);
        const float du = (height(u + e, v) - height(u - e, v)) / (2 * e);
        const float dv = (height(u, v + e) - height(u, v - e)) / (2 * e);
        const Vector3 n = Vector3{-du * strength, -dv * strength, 1}.normalized();
        return Color(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1);
    });
}

float Wrap(float t) {
    return t - std::floor(t);
}

// Distance to the nearest joint of a grid of `tiles` slabs a side, in slab widths.
float JointDistance(float u, float v, int tiles) {
    const float x = Wrap(u) * static_cast<float>(tiles), y = Wrap(v) * static_cast<float>(tiles);
    const float dx = std::min(x - std::floor(x), std::ceil(x) - x);
    const float dy = std::min(y - std::floor(y), std::ceil(y) - y);
    return std::min(dx, dy);
}

float GroundHeight(float u, float v) {
    return Fbm(Wrap(u), Wrap(v), 4, 11);
}

float AsphaltHeight(float u, float v) {
    return Noise(Wrap(u), Wrap(v), 64, 31);
}

float PavingHeight(float u, float v) {
    const float joint = JointDistance(u, v, 2);
    return engine::Mathf::Clamp01(joint * 12.0f) * 0.6f + 0.4f * Noise(Wrap(u), Wrap(v), 32, 41);
}

}  // namespace

void DefineTextures() {
    if (Texture::Find(kGroundTexture))
        return;
    // Light mottling near white, so that the material's colour (the level's ground) shows through.
    Texture::Define(kGroundTexture, 128, [](float u, float v) {
        const float n = GroundHeight(u, v);
        const float speck =
            Hash(static_cast<int>(u * 128), static_cast<int>(v * 128), 5) > 0.93f ? 0.06f : 0.0f;
        const float shade = 0.88f + 0.14f * n - speck;
        return Color(shade, shade * 1.01f, shade * 0.98f, 1);
    });
    DefineNormals(kGroundNormals, 128, 0.03f, GroundHeight);

    Texture::Define(kAsphaltTexture, 128, [](float u, float v) {
        const float grain = Noise(u, v, 64, 31), patch = Fbm(u, v, 4, 37);
        const float fleck = Hash(static_cast<int>(u * 128), static_cast<int>(v * 128), 7);
        const float shade = 0.9f + 0.04f * grain + 0.04f * patch +
                            (fleck > 0.96f   ? 0.05f
                             : fleck < 0.03f ? -0.05f
                                             : 0);
        return Color(shade, shade, shade * 1.01f, 1);
    });
    DefineNormals(kAsphaltNormals, 128, 0.006f, AsphaltHeight);

    // Two by two slabs a repeat, each a touch lighter or darker, with soft joints.
    Texture::Define(kPavingTexture, 128, [](float u, float v) {
        const int tx = static_cast<int>(u * 2), ty = static_cast<int>(v * 2);
        const float slab = 0.93f + 0.07f * Hash(tx, ty, 53);
        const float joint = engine::Mathf::Clamp01(JointDistance(u, v, 2) * 40.0f);
        const float shade = slab * (0.8f + 0.2f * joint) * (0.97f + 0.05f * Noise(u, v, 32, 41));
        return Color(shade, shade, shade, 1);
    });
    DefineNormals(kPavingNormals, 128, 0.012f, PavingHeight);

    // White with a soft round alpha: the material's colour makes it a shadow.
    Texture::Define(kBlobShadowTexture, 64, [](float u, float v) {
        const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
        const float a = 1 - engine::Mathf::Clamp01((r - 0.25f) / 0.75f);
        return Color(1, 1, 1, a * a * (3 - 2 * a));
    });

    // A warm, bright little world with a sun: a gold coin seen from above mirrors mostly what lies below
    // the horizon, so the ground is warm sand rather than shadow, and gold reads as gold from any side.
    Texture::DefineCube(kGoldWorldCube, 32, [](Vector3 d) {
        const Vector3 sun = Vector3{-0.5f, 0.75f, -0.45f}.normalized();
        const float glow = std::pow(std::max(0.0f, Vector3::Dot(d, sun)), 24.0f);
        const float band = std::exp(-d.y * d.y * 40.0f);
        Color c = d.y >= 0 ? Color::Lerp(Color(1, 0.96f, 0.85f), Color(0.86f, 0.92f, 1.0f), d.y)
                           : Color::Lerp(Color(1, 0.9f, 0.7f), Color(0.78f, 0.62f, 0.4f), -d.y);
        c = c + Color(1, 1, 0.92f) * (glow * 2.0f + band * 0.3f);
        return Color(std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), 1);
    });
}

}  // namespace content
