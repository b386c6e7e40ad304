/*
 * Creates shadow objects that differ in place and size but share one mesh and one material.
 */
#include "content/BlobShadow.h"

#include <memory>

#include "content/Materials.h"
#include "content/Textures.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace content {

using namespace engine;

GameObject* AddBlobShadow(Transform* parent, Vector3 position, Vector2 size) {
    // Built on the first call and kept for the rest of the run, so later shadows reuse it; a
    // change to it would show on all of them.
    static const std::shared_ptr<Material> material = [] {
        DefineTextures();
        Surface s = Unlit();
        s.texture = kBlobShadowTexture;
        s.decal = true;
        s.blend = Surface::Blend::Fade;
        return MakeMaterial("BlobShadow", Color(0.05f, 0.04f, 0.12f, 0.42f), s);
    }();
    GameObject* go = GameObject::Create("Shadow", parent);
    go->transform()->SetLocalPosition(position);
    // The second component of size goes to z, since the quad lies flat.
    go->transform()->SetLocalScale({size.x, 1, size.y});
    auto* rend = go->AddComponent<MeshRenderer>();
    rend->mesh = Mesh::Plane();
    rend->SetSharedMaterial(material);
    rend->castShadows = false;
    return go;
}

}  // namespace content
