#include "content/Shapes.h"

#include "platform/render/Mesh.h"

namespace content {

using engine::Mesh;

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

}  // namespace content
