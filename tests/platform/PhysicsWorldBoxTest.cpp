// The collision world tells two boxes, or a capsule and a box, apart or touching without always making
// contacts: its answer must be the one Bullet's own contact generation gives on the same placements, right up
// to the shapes' surfaces.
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

struct Placement {
    Vector3 position;
    Quaternion rotation;
};

// Two shapes in a bare collision world whose contacts are made afresh for every check, touching when a
// contact lies within the world's tolerance. The shapes are their owner's: it may rebuild them in place (the
// world's pair keeps its algorithm, which knows the shapes by type only).
class TwoShapeWorld {
  public:
    TwoShapeWorld(btCollisionShape* a, btCollisionShape* b) {
        objects_[0].setCollisionShape(a);
        objects_[1].setCollisionShape(b);
        for (auto& object : objects_) {
            object.setActivationState(DISABLE_DEACTIVATION);
            world_.addCollisionObject(&object);
        }
    }
    ~TwoShapeWorld() {
        for (auto& object : objects_)
            world_.removeCollisionObject(&object);
    }
    bool Touching(const Placement (&placements)[2]) {
        for (int i = 0; i < 2; ++i) {
            const Quaternion q = Quaternion::Normalize(placements[i].rotation);
            const Vector3 p = placements[i].position;
            objects_[i].setWorldTransform(
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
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
};

btVector3 HalfExtents(const Box& box) {
    return {box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f};
}

// Bullet's answer for two boxes.
class BulletReference {
  public:
    bool Touching(const Box& a, const Box& b) {
        const Box* boxes[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            shapes_[i].~btBoxShape();
            new (&shapes_[i]) btBoxShape(HalfExtents(*boxes[i]));
        }
        return world_.Touching({{a.position, a.rotation}, {b.position, b.rotation}});
    }

  private:
    // Before the world, which must let go of them first.
    btBoxShape shapes_[2] = {btBoxShape(btVector3(1, 1, 1)), btBoxShape(btVector3(1, 1, 1))};
    TwoShapeWorld world_{&shapes_[0], &shapes_[1]};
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

// Bullet's answer for a capsule along its own axis (radius, height between the cap centres) and a box.
template <class CapsuleShape>
class CapsuleBoxReference {
  public:
    bool Touching(float radius, float height, const Placement& capsule, const Box& box) {
        capsule_.~CapsuleShape();
        new (&capsule_) CapsuleShape(radius, height - 2 * radius);
        box_.~btBoxShape();
        new (&box_) btBoxShape(HalfExtents(box));
        return world_.Touching({capsule, {box.position, box.rotation}});
    }

  private:
    CapsuleShape capsule_{0.5f, 1.0f};
    btBoxShape box_{btVector3(1, 1, 1)};
    TwoShapeWorld world_{&capsule_, &box_};
};

// A capsule that lies beyond a face of a box is told apart without contacts: the answer must still be
// Bullet's, from just clear of the box (where contacts decide) to well clear, turned every way, along each
// of the three axes.
TEST(PhysicsWorldBoxTest, CapsulesTouchBoxesExactlyWhenBulletFindsAContact) {
    Log::SetStderrEnabled(false);
    std::mt19937 rng(777);
    std::uniform_real_distribution<float> extent(0.2f, 8.0f), unit(-1, 1), radii(0.1f, 1.5f), lengths(0, 4),
        near(0.99f, 1.01f), spread(0.3f, 2.0f);
    CapsuleBoxReference<btCapsuleShapeX> alongX;
    CapsuleBoxReference<btCapsuleShape> alongY;
    CapsuleBoxReference<btCapsuleShapeZ> alongZ;
    PhysicsWorld world;
    const PhysicsWorld::BodyId capsuleId = world.Add(ShapeDesc::Capsule(0.5f, 2), false, 0);
    const PhysicsWorld::BodyId boxId = world.Add(ShapeDesc::Box({1, 1, 1}), true, 0);
    int touching = 0;
    const int cases = 1500;
    for (int i = 0; i < cases; ++i) {
        const bool upright = i % 2 == 0;
        const Vector3 origin = i % 3 == 0 ? Vector3{700, -63, 450} : Vector3{};
        const int axis = i % 5 % 3;
        const float radius = radii(rng), height = 2 * radius + lengths(rng);
        Placement capsule{origin, RandomRotation(rng, upright)};
        const Box box{{extent(rng), extent(rng), extent(rng)}, origin, RandomRotation(rng, upright)};
        const auto bulletTouching = [&](const Placement& at) {
            return axis == 0   ? alongX.Touching(radius, height, at, box)
                   : axis == 1 ? alongY.Touching(radius, height, at, box)
                               : alongZ.Touching(radius, height, at, box);
        };
        Vector3 direction{unit(rng), upright ? 0.2f * unit(rng) : unit(rng), unit(rng)};
        direction = direction.normalized();
        float inside = 0, outside = 20;
        for (int step = 0; step < 30; ++step) {
            const float middle = 0.5f * (inside + outside);
            capsule.position = origin + direction * middle;
            (bulletTouching(capsule) ? inside : outside) = middle;
        }
        const float distance = outside * (i % 4 == 0 ? near(rng) : spread(rng));
        capsule.position = origin + direction * distance;
        const bool expected = bulletTouching(capsule);
        world.SetShape(capsuleId, ShapeDesc::Capsule(radius, height, axis));
        world.SetTransform(capsuleId, capsule.position, capsule.rotation, {1, 1, 1});
        world.SetShape(boxId, ShapeDesc::Box(box.size));
        world.SetTransform(boxId, box.position, box.rotation, {1, 1, 1});
        world.Step();
        ASSERT_EQ(world.Overlapping(capsuleId, boxId), expected)
            << "case " << i << " at distance " << distance;
        touching += expected ? 1 : 0;
    }
    EXPECT_GT(touching, cases / 4) << "the cases cover both answers";
    EXPECT_LT(touching, cases * 3 / 4);
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace engine
