// The collision world tells two boxes apart or touching without always making contacts: its answer must be
// the one Bullet's own contact generation gives on the same placements, right up to the boxes' surfaces.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <new>
#include <random>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

struct Box {
    Vector3 size;
    Vector3 position;
    Quaternion rotation;
};

// Bullet's answer: the two boxes in a bare collision world whose contacts are made afresh for every check,
// touching when a contact lies within the world's tolerance.
class BulletReference {
  public:
    BulletReference() {
        for (int i = 0; i < 2; ++i) {
            objects_[i].setCollisionShape(&shapes_[i]);
            objects_[i].setActivationState(DISABLE_DEACTIVATION);
            world_.addCollisionObject(&objects_[i]);
        }
    }
    ~BulletReference() {
        for (auto& object : objects_)
            world_.removeCollisionObject(&object);
    }
    bool Touching(const Box& a, const Box& b) {
        const Box* boxes[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            const Box& box = *boxes[i];
            // In place: the world's pair keeps its algorithm, which knows the shapes by type only.
            shapes_[i].~btBoxShape();
            new (&shapes_[i]) btBoxShape(btVector3(box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f));
            const Quaternion q = Quaternion::Normalize(box.rotation);
            objects_[i].setWorldTransform(btTransform(
                btQuaternion(q.x, q.y, q.z, q.w), btVector3(box.position.x, box.position.y, box.position.z)));
        }
        for (int m = 0; m < dispatcher_.getNumManifolds(); ++m)
            dispatcher_.getManifoldByIndexInternal(m)->clearManifold();
        world_.performDiscreteCollisionDetection();
        for (int m = 0; m < dispatcher_.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(m);
            for (int c = 0; c < manifold->getNumContacts(); ++c)
                if (manifold->getContactPoint(c).getDistance() <= PhysicsWorld::kTouchTolerance)
                    return true;
        }
        return false;
    }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_{&dispatcher_, &broadphase_, &config_};
    btCollisionObject objects_[2];
    btBoxShape shapes_[2] = {btBoxShape(btVector3(1, 1, 1)), btBoxShape(btVector3(1, 1, 1))};
};

Quaternion RandomRotation(std::mt19937& rng, bool uprightOnly) {
    std::uniform_real_distribution<float> angle(0, 360);
    if (uprightOnly)
        return Quaternion::AngleAxis(angle(rng), Vector3::up());
    std::normal_distribution<float> n(0, 1);
    return Quaternion::Normalize({n(rng), n(rng), n(rng), n(rng)});
}

TEST(PhysicsWorldBoxTest, BoxesTouchExactlyWhenBulletFindsAContact) {
    Log::SetStderrEnabled(false);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> extent(0.2f, 8.0f), unit(-1, 1), near(0.995f, 1.005f),
        spread(0.3f, 1.7f);
    BulletReference bullet;
    PhysicsWorld world;
    const PhysicsWorld::BodyId ids[2] = {world.Add(ShapeDesc::Box({1, 1, 1}), true, 0),
                                         world.Add(ShapeDesc::Box({1, 1, 1}), false, 0)};
    int touching = 0;
    const int cases = 3000;
    for (int i = 0; i < cases; ++i) {
        // Upright boxes side by side, as trains pass a barrier's volume, and boxes turned every way; far from
        // the origin too, where the coordinates lose their last digits.
        const bool upright = i % 2 == 0;
        const Vector3 origin = i % 3 == 0 ? Vector3{700, -63, 450} : Vector3{};
        Box a{{extent(rng), extent(rng), extent(rng)}, origin, RandomRotation(rng, upright)};
        Box b{{extent(rng), extent(rng), extent(rng)}, origin, RandomRotation(rng, upright)};
        Vector3 direction{unit(rng), upright ? 0.2f * unit(rng) : unit(rng), unit(rng)};
        direction = direction.normalized();
        // Where along the direction the boxes stop touching, found with Bullet; then a spot near it, or
        // anywhere from well inside to well outside.
        float inside = 0, outside = 20;
        for (int step = 0; step < 30; ++step) {
            const float middle = 0.5f * (inside + outside);
            b.position = origin + direction * middle;
            (bullet.Touching(a, b) ? inside : outside) = middle;
        }
        const float distance = outside * (i % 4 == 0 ? near(rng) : spread(rng));
        b.position = origin + direction * distance;
        const bool expected = bullet.Touching(a, b);
        const Box* boxes[2] = {&a, &b};
        for (int k = 0; k < 2; ++k) {
            world.SetShape(ids[k], ShapeDesc::Box(boxes[k]->size));
            world.SetTransform(ids[k], boxes[k]->position, boxes[k]->rotation, {1, 1, 1});
        }
        world.Step();
        ASSERT_EQ(world.Overlapping(ids[0], ids[1]), expected) << "case " << i << " at distance " << distance;
        touching += expected ? 1 : 0;
    }
    EXPECT_GT(touching, cases / 4) << "the cases cover both answers";
    EXPECT_LT(touching, cases * 3 / 4);
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace engine
