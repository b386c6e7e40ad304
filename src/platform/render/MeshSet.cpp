/*
 * Flattens an object's tree into a list of parts to draw. FromObject inverts the root's matrix
 * once, and Collect carries it down the tree, adding a part per drawable renderer and widening one
 * shared box, `lo` to `hi`, as it goes.
 */
#include "platform/render/MeshSet.h"

#include <algorithm>
#include <cfloat>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

namespace {

void Collect(const GameObject& object, const Matrix4x4& toRoot, MeshSet& set, Vector3& lo, Vector3& hi) {
    for (const auto& component : object.components()) {
        const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get());
        if (!renderer || !renderer->enabled() || !renderer->mesh)
            continue;
        MeshSet::Part part;
        part.mesh = renderer->mesh;
        part.material = renderer->sharedMaterial();
        // Goes through the world into root space: with an unturned, unscaled root at x = 10, a
        // part at x = 12 is stored at x = 2.
        part.model = toRoot * object.transform()->localToWorldMatrix();
        part.color = renderer->color();
        const MeshData data = part.mesh->Build();
        for (const Vector3& p : data.positions) {
            // Placing the vertices themselves keeps the box tight for a turned mesh, where turning
            // the mesh's own box could make it too large.
            const Vector3 q = part.model.MultiplyPoint(p);
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        set.parts.push_back(std::move(part));
    }
    const Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        if (child->activeSelf())
            Collect(*child, toRoot, set, lo, hi);
    }
}

}  // namespace

std::shared_ptr<const MeshSet> MeshSet::FromObject(const GameObject& root) {
    auto set = std::make_shared<MeshSet>();
    Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    Collect(root, root.transform()->localToWorldMatrix().Inverse(), *set, lo, hi);
    // Without parts `lo` and `hi` are still inside out, so the bounds keep their zeros.
    if (!set->parts.empty()) {
        set->boundsMin = lo;
        set->boundsMax = hi;
    }
    return set;
}

}  // namespace engine
