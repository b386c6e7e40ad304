// Named pictures painted on the CPU (there are no image files): a painter gives the colour of each texel, and
// the pixels are made the first time something asks for them (the desktop renderer, when a material names
// the texture). Materials refer to textures by name ("_MainTex", "_BumpMap", "_Cube").
//
//   Texture::Define("Asphalt", 128, [](float u, float v) { return Color(...); });
//   Texture::DefineCube("SkyCube", 32, [](Vector3 direction) { return Color(...); });
//
// A 2D painter is given the texel centre in [0, 1) x [0, 1); the texture repeats. A normal map encodes the
// surface normal (x along u, y along v, z out of the surface) as colour * 2 - 1. A cube has six square faces
// in the order +X, -X, +Y, -Y, +Z, -Z; its painter is given the unit direction through each texel. Defining
// a name again replaces the texture (with a new id).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Texture {
  public:
    enum class Kind { Texture2D, Cube };
    using Painter2D = std::function<Color(float u, float v)>;
    using PainterCube = std::function<Color(Vector3 direction)>;

    static constexpr int kMaxSize = 2048;

    // Sizes outside 1..kMaxSize are logged and clamped.
    static void Define(std::string name, int size, Painter2D painter);
    static void DefineCube(std::string name, int size, PainterCube painter);
    // Null when no texture has that name.
    static std::shared_ptr<const Texture> Find(std::string_view name);
    // The unit direction through texel (x, y) of a cube face, as DefineCube's painter is given it.
    static Vector3 CubeDirection(int face, float u, float v);

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    int size() const { return size_; }
    // Unique for the life of the process.
    std::uint64_t id() const { return id_; }
    // RGBA, 8 bits a channel, rows from v = 0 up; a cube's six faces one after another.
    std::vector<std::uint8_t> Build() const;

  private:
    Texture() = default;
    // Registers a texture of `kind` drawn by the painter of that kind, replacing one of the same name.
    static void Store(std::string name, int size, Kind kind, Painter2D painter2D, PainterCube painterCube);

    std::string name_;
    Kind kind_ = Kind::Texture2D;
    int size_ = 1;
    std::uint64_t id_ = 0;
    Painter2D painter2D_;
    PainterCube painterCube_;
};

}  // namespace engine
