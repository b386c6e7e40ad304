#include "platform/desktop/MeshCache.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/Shaders.h"
#include "platform/render/Mesh.h"

namespace engine {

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
    if (!data.indices.empty() && data.normals.size() == data.positions.size()) {
        entry = std::make_unique<Entry>();
        entry->index = static_cast<std::uint32_t>(entries_.size());
        entry->indexCount = static_cast<int>(data.indices.size());
        // Interleaved position and normal.
        std::vector<float> vertices;
        vertices.reserve(data.positions.size() * 6);
        for (std::size_t i = 0; i < data.positions.size(); ++i) {
            const Vector3 p = data.positions[i], n = data.normals[i];
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        glGenVertexArrays(1, &entry->vertexArray);
        glBindVertexArray(entry->vertexArray);
        glGenBuffers(1, &entry->vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, entry->vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(Shaders::kLitPosition);
        glVertexAttribPointer(Shaders::kLitPosition, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(Shaders::kLitNormal);
        glVertexAttribPointer(Shaders::kLitNormal, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glGenBuffers(1, &entry->indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry->indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        for (int column = 0; column < 5; ++column) {
            glEnableVertexAttribArray(Shaders::kLitModel0 + column);
            glVertexAttribDivisor(Shaders::kLitModel0 + column, 1);
        }
        glBindVertexArray(0);
    }
    const Entry* result = entry.get();
    entries_.emplace(mesh.id(), std::move(entry));
    return result;
}

void MeshCache::BindInstances(const Entry& entry, int firstInstance) const {
    glBindVertexArray(entry.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t stride = kInstanceFloats * sizeof(float);
    const std::size_t base = static_cast<std::size_t>(firstInstance) * stride;
    // Four matrix columns, then the colour (attribute kLitColor follows the columns).
    for (int column = 0; column < 5; ++column)
        glVertexAttribPointer(Shaders::kLitModel0 + column, 4, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(base + column * 4 * sizeof(float)));
}

}  // namespace engine
