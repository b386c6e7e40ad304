/*
 * Makes a handful of shared meshes, each on its first use, and offers Part, which places a new
 * object that draws one of them in a given material.
 */
#include "content/Shapes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace content {

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Transform;
using engine::Vector3;

// The static is built on the first call, once even if several threads arrive together, and then
// kept, so the returned reference stays valid after the call. The other mesh functions work the
// same way.
const std::shared_ptr<const Mesh>& RoundedBox() {
    static const auto mesh = Mesh::BeveledBox(0.15f);
    return mesh;
}

const std::shared_ptr<const Mesh>& SoftBox() {
    static const auto mesh = Mesh::BeveledBox(0.3f);
    return mesh;
}

const std::shared_ptr<const Mesh>& WheelMesh() {
    static const auto mesh = Mesh::Cylinder(12);
    return mesh;
}

const std::shared_ptr<const Mesh>& CabinMesh() {
    static const auto mesh = Mesh::TaperedBox(0.7f, 0.86f);
    return mesh;
}

const std::shared_ptr<const Mesh>& TrainRoofMesh() {
    static const auto mesh = Mesh::TaperedBox(0.9f, 0.65f);
    return mesh;
}

// The caller's mesh and material are shared and not copied, so a change to the material shows on
// the other parts using it.
GameObject* Part(const std::string& name, Transform* parent, const std::shared_ptr<const Mesh>& mesh,
                 const std::shared_ptr<Material>& material, Vector3 position, Vector3 scale, Vector3 euler) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(scale);
    if (euler != Vector3::zero())
        go->transform()->SetLocalEulerAngles(euler);
    auto* rend = go->AddComponent<MeshRenderer>();
    rend->mesh = mesh;
    rend->SetSharedMaterial(material);
    return go;
}

}  // namespace content
