/*
 * Turns procedural meshes into vertex arrays the GPU can draw and hands out the same entry on
 * later requests. Get builds and uploads a mesh the first time its id is seen, and records a null
 * for one it cannot draw so that the build is not repeated. The vertex arrays are left without
 * instance pointers, so BindInstances has to run for an entry before each instanced draw. The
 * instance buffer belongs to whoever passed its name in and is not deleted here.
 */
#include "platform/desktop/MeshCache.h"

#include "platform/desktop/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/desktop/Shaders.h"
#include "platform/render/Mesh.h"

namespace engine {
namespace {

std::uint8_t ToByte(float v) {
    // Written as a negation so that NaN ends up at 0 along with the negatives, since comparisons
    // with NaN are false. Above 1 clamps to 255; 0.5 gives 127.5, which rounds to 128.
    if (!(v > 0))
        return 0;
    return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

}  // namespace

MeshCache::MeshCache(unsigned int instanceBuffer) : instanceBuffer_(instanceBuffer) {}

MeshCache::~MeshCache() {
    for (auto& [id, entry] : entries_) {
        if (!entry)
            continue;
        glDeleteVertexArrays(1, &entry->vertexArray);
        glDeleteBuffers(1, &entry->vertexBuffer);
        glDeleteBuffers(1, &entry->indexBuffer);
    }
}

const MeshCache::Entry* MeshCache::Get(const Mesh& mesh) {
    auto it = entries_.find(mesh.id());
    if (it != entries_.end())
        return it->second.get();

    const MeshData data = mesh.Build();
    std::unique_ptr<Entry> entry;
    // A mesh without indices, or whose normals do not match its positions one to one, keeps a null
    // entry.
    if (!data.indices.empty() && data.normals.size() == data.positions.size()) {
        entry = std::make_unique<Entry>();
        // Null entries count too, so numbers are unique but can skip: if the second mesh seen is
        // empty, the third still gets 2.
        entry->index = static_cast<std::uint32_t>(entries_.size());
        entry->indexCount = static_cast<int>(data.indices.size());
        // Interleaved position, normal and colour (four bytes).
        struct Vertex {
            float position[3];
            float normal[3];
            std::uint8_t color[4];
        };
        static_assert(sizeof(Vertex) == 28, "the attribute layout below assumes a packed 28-byte vertex");
        std::vector<Vertex> vertices(data.positions.size());
        const bool coloured = data.colors.size() == data.positions.size();
        for (std::size_t i = 0; i < data.positions.size(); ++i) {
            const Vector3 p = data.positions[i], n = data.normals[i];
            const Color c = coloured ? data.colors[i] : Color::white();
            vertices[i] = {
                {p.x, p.y, p.z}, {n.x, n.y, n.z}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
        }
        glGenVertexArrays(1, &entry->vertexArray);
        glBindVertexArray(entry->vertexArray);
        glGenBuffers(1, &entry->vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, entry->vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(Shaders::kLitPosition);
        glVertexAttribPointer(Shaders::kLitPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(Shaders::kLitNormal);
        glVertexAttribPointer(Shaders::kLitNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(Shaders::kLitVertexColor);
        // GL_TRUE normalizes the bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(Shaders::kLitVertexColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glGenBuffers(1, &entry->indexBuffer);
        // The index buffer binding is part of the vertex array's state, so it must be made while
        // that array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry->indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        // Divisor 1 advances these six attributes once per instance instead of once per vertex.
        for (int column = 0; column < kInstanceVectors; ++column) {
            glEnableVertexAttribArray(Shaders::kLitModel0 + column);
            glVertexAttribDivisor(Shaders::kLitModel0 + column, 1);
        }
        glBindVertexArray(0);
    }
    // Taken before the move; the entry stays on the heap at this address even when the map
    // rehashes.
    const Entry* result = entry.get();
    entries_.emplace(mesh.id(), std::move(entry));
    return result;
}

bool MeshCache::Has(const Mesh& mesh) const {
    return entries_.count(mesh.id()) != 0;
}

// Leaves the vertex array bound for the draw. An instance takes 24 floats, 96 bytes: for
// firstInstance 10 the base is 960, and the colour, vector 4, starts at 960 + 64 = 1024.
void MeshCache::BindInstances(const Entry& entry, int firstInstance) const {
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t stride = kInstanceFloats * sizeof(float);
    const std::size_t base = static_cast<std::size_t>(firstInstance) * stride;
    // Four matrix columns, then the colour and the surface (attributes kLitColor and kLitSurface follow the
    // columns).
    for (int column = 0; column < kInstanceVectors; ++column)
        glVertexAttribPointer(Shaders::kLitModel0 + column, 4, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(base + column * 4 * sizeof(float)));
}

}  // namespace engine
