// GPU copies of procedural meshes, made on first use from Mesh::Build() and kept by mesh id for the life of
// the renderer (meshes are few and shared, so nothing is evicted). Each entry's vertex array reads positions
// normals and vertex colours (white when the mesh has none) from its own buffers, and the per-instance model
// matrix, colour and surface from the renderer's instance buffer, whose offset the renderer sets before each
// instanced draw. Needs a current GL context.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class Mesh;

class MeshCache {
  public:
    struct Entry {
        unsigned int vertexArray = 0;
        unsigned int vertexBuffer = 0;
        unsigned int indexBuffer = 0;
        int indexCount = 0;
        // Dense number of the entry, for sort keys.
        std::uint32_t index = 0;
    };

    // Floats per instance in the instance buffer: a column-major 4x4 model matrix, an RGBA colour, then the
    // surface (smoothness, specular strength, reflectivity, emission).
    static constexpr int kInstanceFloats = 24;
    static constexpr int kInstanceVectors = kInstanceFloats / 4;

    explicit MeshCache(unsigned int instanceBuffer);
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The entry for this mesh, uploading it the first time; null for a mesh without triangles.
    const Entry* Get(const Mesh& mesh);
    // Whether Get has seen this mesh (and so answers without building or uploading it).
    bool Has(const Mesh& mesh) const;
    // Points the instance attributes of `entry` at the instance buffer from instance `firstInstance` on.
    void BindInstances(const Entry& entry, int firstInstance) const;
    std::size_t size() const { return entries_.size(); }

  private:
    unsigned int instanceBuffer_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries_;  // by Mesh::id(); null: no triangles
};

}  // namespace engine
