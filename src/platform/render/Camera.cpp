/*
 * Finds the camera that draws the scene and takes world points through view and clip space to the
 * screen. Camera::main() remembers its last answer and scans the engine's objects only when that
 * camera stops qualifying. WorldToScreenPoint() chains viewMatrix() and projectionMatrix(), so its
 * pixels follow the same matrices those two return.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

namespace {

// Shared by the cache check and the scan; null, which a failed dynamic_cast yields, is simply not
// eligible.
bool Eligible(const Camera* c) {
    return c && c->isMain && c->enabled() && c->gameObject()->activeInHierarchy() &&
           !c->gameObject()->isMarkedForDestroy();
}

}  // namespace

Camera* Camera::main() {
    // The renderer and the game ask every frame; a cached answer is kept while it stays valid.
    static Ref<Camera> cached;
    if (Camera* c = cached.get(); Eligible(c))
        return c;
    cached.Reset();
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    for (const auto& go : engine->objects()) {
        if (!go->activeInHierarchy() || go->isMarkedForDestroy())
            continue;
        for (const auto& component : go->components()) {
            auto* c = dynamic_cast<Camera*>(component.get());
            if (Eligible(c)) {
                cached.Reset(c);
                return c;
            }
        }
    }
    return nullptr;
}

Matrix4x4 Camera::viewMatrix() const {
    const Transform* t = transform();
    // Unit scale keeps the object's own scale out of the view.
    Matrix4x4 view = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).Inverse();
    // GL looks down -Z while the game's cameras look along +Z: negate the Z row.
    for (int column = 0; column < 4; ++column)
        view(2, column) = -view(2, column);
    return view;
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
    return Matrix4x4::Perspective(fieldOfView, aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Engine* engine = Engine::Current();
    float width = engine ? static_cast<float>(engine->input().screenWidth()) : 1.0f;
    float height = engine ? static_cast<float>(engine->input().screenHeight()) : 1.0f;
    Vector3 view = viewMatrix().MultiplyPoint(world);
    // View space looks down -Z, so a point 10 units ahead has view.z = -10 and depth 10.
    float depth = -view.z;
    Vector3 ndc = projectionMatrix(width / height).MultiplyPoint(view);
    // Maps -1..1 to 0..width: with a width of 800, ndc.x = 0.5 lands on pixel 600.
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, depth};
}

}  // namespace engine
