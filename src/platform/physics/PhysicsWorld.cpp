// Implements PhysicsWorld on Bullet's collision world (no dynamics): a broadphase for candidate pairs
// (ListBroadphase: the pairs of Bullet's sweep and prune, found by comparing each new box with the others),
// btCollisionDispatcher for contacts, and a sorted pair set diffed against the previous Step.
//
// A level holds a few hundred volumes of which a few dozen move each frame, and a moving body hands the
// broadphase a new box only every few steps. Only enabled bodies are in the broadphase. A body joins it
// where it stands when it is enabled (new bodies wait disabled at the origin, where each would overlap every
// other one) and leaves it when disabled; the broadphase finds a joining body's overlaps as it inserts it,
// and its proxies come from a fixed pool, so switching pool objects on and off allocates nothing after
// warm-up. Each body owns its shape in place and a resize rebuilds it in the same storage.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/ListBroadphase.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
namespace {

// Keeps Bullet's shapes out of the degenerate cases of zero extent.
constexpr float kMinExtent = 1e-4f;
// Pools sized for a level's worth of colliders; beyond this Bullet falls back to the heap.
constexpr int kPoolSize = 1024;
// Pair buffers start this large so that a level's steps do not grow them.
constexpr std::size_t kReservedPairs = 256;
// Room made at the start in Bullet's own pair table (the pairs among this many stand-in proxies, about 1,100)
// and its list of manifolds.
constexpr std::size_t kRoomProxies = 48;
constexpr std::size_t kRoomManifolds = 512;
// The broadphase works inside fixed bounds (a level spans well under a thousand units) and
// with a fixed number of proxies.
constexpr float kWorldExtent = 10000;
constexpr unsigned kMaxProxies = 4096;
// A moving body gives the broadphase a box larger than its own, by kLooseMargin and by kLookahead steps of
// its recent motion along each axis, and leaves the broadphase alone while it moves inside it: a train
// piece then gets a new box every few steps instead of every step. (Measured over the game's levels with
// a sweep and prune broadphase: room of 3 units and 8 steps left a frame 5-9% cheaper than 0.5 and 4;
// since deferred bodies keep their verdicts in a barrier's volume, 4 units and 12 steps left one about 1%
// cheaper still. With the list broadphase 6 units leave one another 0.5-0.7% cheaper, in levels 1-5 and
// 101-105, while 3 or 10 units, or 8 or 20 steps, cost more.)
constexpr btScalar kLooseMargin = 6;
constexpr btScalar kLookahead = 12;
// A jump (a pool object sent somewhere new) is not a speed: the motion counted is at most this a step.
constexpr btScalar kMaxMotion = 2;
// Bullet's limit on a moving body's bounds (the square of their diagonal), beyond which it takes the body
// out of the world.
constexpr btScalar kHugeBounds = btScalar(1e12);

using Shape = std::variant<btBoxShape, btCapsuleShapeX, btCapsuleShape, btCapsuleShapeZ>;

bool Finite(float v) {
    return std::isfinite(v);
}
// x - x is 0 for a finite x and NaN for any other, and a NaN stays in the sum: one test for all the parts.
bool Finite(Vector3 v) {
    return (v.x - v.x) + (v.y - v.y) + (v.z - v.z) == 0;
}
bool Finite(Quaternion q) {
    return (q.x - q.x) + (q.y - q.y) + (q.z - q.z) + (q.w - q.w) == 0;
}

bool Valid(const ShapeDesc& d) {
    return Finite(d.center) && Finite(d.size) && Finite(d.radius) && Finite(d.height) && d.axis >= 0 &&
           d.axis <= 2;
}

std::uint64_t Key(int a, int b) {
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b);
}
int First(std::uint64_t key) {
    return static_cast<int>(key >> 32);
}
int Second(std::uint64_t key) {
    return static_cast<int>(key & 0xffffffffu);
}

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}

btDefaultCollisionConstructionInfo ConfigInfo() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    return info;
}

void LogUnknown(const char* operation, int id) {
    Log::Error(std::string("PhysicsWorld: ") + operation + " of unknown body " + std::to_string(id));
}

// Bodies of one group (the colliders of one rigid body) never form pairs with each other: a train's pieces
// overlap one another all the time, and those pairs would only cost time.
struct GroupFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
            (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
            return false;
        const int groupA = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
        const int groupB = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
        return groupA == 0 || groupA != groupB;
    }
};

// How two boxes meet, decided as Bullet's box-box contact generation would decide it. Pairs report no more
// than whether they overlap, and the full generation (clipping faces, culling points) costs twenty times a
// yes/no answer, most of it for boxes that already lie inside one another (train pieces in a barrier's
// volume). Apart is exact: the same fifteen separating-axis tests on the same values, in the same order of
// operations, that make the generation find no contact. Deep, when even the axis of least penetration (the
// one the generation picks, found the same way) goes more than kDeepOverlap deep, is where the generation
// always finds a contact that deep. A shallow overlap is left to the generation itself: its contact may lie
// just outside the touch tolerance, and its rare degenerate cases at grazing contact find none.
enum class BoxOverlap { Apart, Deep, Shallow };
constexpr btScalar kDeepOverlap = 1e-3f;

// Column `a` of one basis (as a 3x4 row-major array) dotted with column `b` of another, or with a vector.
btScalar ColumnDot(const btScalar* m, int a, const btScalar* n, int b) {
    return m[a] * n[b] + m[a + 4] * n[b + 4] + m[a + 8] * n[b + 8];
}
btScalar ColumnDot(const btScalar* m, int a, const btVector3& v) {
    return m[a] * v[0] + m[a + 4] * v[1] + m[a + 8] * v[2];
}

BoxOverlap CompareBoxes(const btTransform& ta, const btBoxShape& boxA, const btTransform& tb,
                        const btBoxShape& boxB) {
    btScalar R1[12], R2[12];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            R1[i + 4 * j] = ta.getBasis()[j][i];
            R2[i + 4 * j] = tb.getBasis()[j][i];
        }
        R1[3 + 4 * j] = R2[3 + 4 * j] = 0;
    }
    const btVector3 sideA = 2.f * boxA.getHalfExtentsWithMargin();
    const btVector3 sideB = 2.f * boxB.getHalfExtentsWithMargin();
    const btScalar A[3] = {sideA[0] * btScalar(0.5), sideA[1] * btScalar(0.5), sideA[2] * btScalar(0.5)};
    const btScalar B[3] = {sideB[0] * btScalar(0.5), sideB[1] * btScalar(0.5), sideB[2] * btScalar(0.5)};
    const btVector3 p = tb.getOrigin() - ta.getOrigin();
    const btScalar pp[3] = {ColumnDot(R1, 0, p), ColumnDot(R1, 1, p), ColumnDot(R1, 2, p)};
    btScalar R[3][3], Q[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            R[i][k] = ColumnDot(R1, i, R2, k);
            Q[i][k] = btFabs(R[i][k]);
        }

    bool any = false;  // whether an axis gave a depth, as the generation needs one to go on
    btScalar s = -FLT_MAX;
    const auto face = [&](btScalar expr1, btScalar expr2) {
        const btScalar s2 = btFabs(expr1) - expr2;
        if (s2 > 0)
            return false;
        if (s2 > s) {
            s = s2;
            any = true;
        }
        return true;
    };
    if (!face(pp[0], A[0] + B[0] * Q[0][0] + B[1] * Q[0][1] + B[2] * Q[0][2]) ||
        !face(pp[1], A[1] + B[0] * Q[1][0] + B[1] * Q[1][1] + B[2] * Q[1][2]) ||
        !face(pp[2], A[2] + B[0] * Q[2][0] + B[1] * Q[2][1] + B[2] * Q[2][2]) ||
        !face(ColumnDot(R2, 0, p), A[0] * Q[0][0] + A[1] * Q[1][0] + A[2] * Q[2][0] + B[0]) ||
        !face(ColumnDot(R2, 1, p), A[0] * Q[0][1] + A[1] * Q[1][1] + A[2] * Q[2][1] + B[1]) ||
        !face(ColumnDot(R2, 2, p), A[0] * Q[0][2] + A[1] * Q[1][2] + A[2] * Q[2][2] + B[2]))
        return BoxOverlap::Apart;

    const btScalar fudge = 1.0e-5f;
    for (auto& row : Q)
        for (btScalar& q : row)
            q += fudge;
    const auto edge = [&](btScalar expr1, btScalar expr2, btScalar n1, btScalar n2, btScalar n3) {
        const btScalar s2 = btFabs(expr1) - expr2;
        if (s2 > SIMD_EPSILON)
            return false;
        const btScalar l = btSqrt(n1 * n1 + n2 * n2 + n3 * n3);
        if (l > SIMD_EPSILON && (s2 / l) * btScalar(1.05) > s) {
            s = s2 / l;
            any = true;
        }
        return true;
    };
    const btScalar(&r)[3][3] = R;
    const btScalar(&q)[3][3] = Q;
    if (!edge(pp[2] * r[1][0] - pp[1] * r[2][0],
              A[1] * q[2][0] + A[2] * q[1][0] + B[1] * q[0][2] + B[2] * q[0][1], 0, -r[2][0], r[1][0]) ||
        !edge(pp[2] * r[1][1] - pp[1] * r[2][1],
              A[1] * q[2][1] + A[2] * q[1][1] + B[0] * q[0][2] + B[2] * q[0][0], 0, -r[2][1], r[1][1]) ||
        !edge(pp[2] * r[1][2] - pp[1] * r[2][2],
              A[1] * q[2][2] + A[2] * q[1][2] + B[0] * q[0][1] + B[1] * q[0][0], 0, -r[2][2], r[1][2]) ||
        !edge(pp[0] * r[2][0] - pp[2] * r[0][0],
              A[0] * q[2][0] + A[2] * q[0][0] + B[1] * q[1][2] + B[2] * q[1][1], r[2][0], 0, -r[0][0]) ||
        !edge(pp[0] * r[2][1] - pp[2] * r[0][1],
              A[0] * q[2][1] + A[2] * q[0][1] + B[0] * q[1][2] + B[2] * q[1][0], r[2][1], 0, -r[0][1]) ||
        !edge(pp[0] * r[2][2] - pp[2] * r[0][2],
              A[0] * q[2][2] + A[2] * q[0][2] + B[0] * q[1][1] + B[1] * q[1][0], r[2][2], 0, -r[0][2]) ||
        !edge(pp[1] * r[0][0] - pp[0] * r[1][0],
              A[0] * q[1][0] + A[1] * q[0][0] + B[1] * q[2][2] + B[2] * q[2][1], -r[1][0], r[0][0], 0) ||
        !edge(pp[1] * r[0][1] - pp[0] * r[1][1],
              A[0] * q[1][1] + A[1] * q[0][1] + B[0] * q[2][2] + B[2] * q[2][0], -r[1][1], r[0][1], 0) ||
        !edge(pp[1] * r[0][2] - pp[0] * r[1][2],
              A[0] * q[1][2] + A[1] * q[0][2] + B[0] * q[2][1] + B[1] * q[2][0], -r[1][2], r[0][2], 0))
        return BoxOverlap::Apart;
    if (!any)
        return BoxOverlap::Apart;
    return s < -kDeepOverlap ? BoxOverlap::Deep : BoxOverlap::Shallow;
}

// A capsule lies clear of a box when its segment, taken into the box's frame, lies beyond one of the box's
// faces by more than its radius and kClearGap: a plane then parts the capsule from the box by more than the
// gap. The narrow phase makes contacts for the capsule and a box rounded inside the real one, and finds
// them no nearer than their true distance but for its rounding (well under the gap, far from the origin
// too), so it would find no contact within the touch tolerance either.
constexpr btScalar kClearGap = 0.01f;

bool CapsuleClearOfBox(const btCollisionObject& capsule, const btCollisionObject& box) {
    const auto& shape = static_cast<const btCapsuleShape&>(*capsule.getCollisionShape());
    const btTransform& placed = capsule.getWorldTransform();
    const btVector3 half = placed.getBasis().getColumn(shape.getUpAxis()) * shape.getHalfHeight();
    const btTransform& frame = box.getWorldTransform();
    const btVector3 end0 = frame.invXform(placed.getOrigin() + half);
    const btVector3 end1 = frame.invXform(placed.getOrigin() - half);
    const btVector3 extents =
        static_cast<const btBoxShape&>(*box.getCollisionShape()).getHalfExtentsWithMargin();
    for (int k = 0; k < 3; ++k) {
        const btScalar reach = extents[k] + shape.getRadius() + kClearGap;
        if ((end0[k] > reach && end1[k] > reach) || (end0[k] < -reach && end1[k] < -reach))
            return true;
    }
    return false;
}

// How far one of two overlapping boxes may move, every point of it by at most the answer, and still be
// found Deep by CompareBoxes; zero where that cannot be vouched for.
//
// The least distance that parts two boxes is the least overlap of their projections over the fifteen axes
// of the separating-axis test (the normals of their Minkowski difference), and a move of at most d a point
// takes at most d off the overlap along any direction. On an edge axis a_i x b_k the overlap is the axis'
// expression over its length l, which rounding makes unreliable as l goes to zero; there a second bound
// holds: turning b_k by asin(l) onto a_i, which changes no overlap by more than (3 sum B + sum A + |p|) times
// the angle, makes both boxes prisms along a_i, whose overlap across a_i is at least the least face
// overlap. What is left must exceed kDeepOverlap by enough to outlast CompareBoxes' own rounding, which
// its fudge covers while the boxes are neither far apart for their size nor thin.
btScalar SureDepth(const btTransform& ta, const btBoxShape& boxA, const btTransform& tb,
                   const btBoxShape& boxB) {
    constexpr btScalar kRounding = 1e-5f;     // of the sizes and distance, in every overlap worked out here
    constexpr btScalar kLengthError = 1e-6f;  // in an edge axis' length
    constexpr btScalar kMaxSpan = 9;          // sizes and distance over the smaller sizes of the two boxes
    constexpr btScalar kThinnest = 0.1f;
    const btMatrix3x3& ma = ta.getBasis();
    const btMatrix3x3& mb = tb.getBasis();
    const btVector3 p = tb.getOrigin() - ta.getOrigin();
    btScalar R[3][3], Q[3][3], pp[3];
    for (int i = 0; i < 3; ++i) {
        pp[i] = ma[0][i] * p[0] + ma[1][i] * p[1] + ma[2][i] * p[2];
        for (int k = 0; k < 3; ++k) {
            R[i][k] = ma[0][i] * mb[0][k] + ma[1][i] * mb[1][k] + ma[2][i] * mb[2][k];
            Q[i][k] = btFabs(R[i][k]);
        }
    }
    const btVector3 halfA = boxA.getHalfExtentsWithMargin(), halfB = boxB.getHalfExtentsWithMargin();
    const btScalar A[3] = {halfA[0], halfA[1], halfA[2]}, B[3] = {halfB[0], halfB[1], halfB[2]};
    const btScalar sumA = A[0] + A[1] + A[2], sumB = B[0] + B[1] + B[2];
    const btScalar distance = p.length();
    const btScalar span = sumA + sumB + distance;
    const btScalar smaller = sumA - std::max({A[0], A[1], A[2]}) + sumB - std::max({B[0], B[1], B[2]});
    if (!(span <= kMaxSpan * smaller) || smaller < kThinnest)
        return 0;
    const btScalar rounding = kRounding * span;

    btScalar faces = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i)
        faces = std::min(faces, A[i] + B[0] * Q[i][0] + B[1] * Q[i][1] + B[2] * Q[i][2] - btFabs(pp[i]));
    for (int k = 0; k < 3; ++k)
        faces = std::min(faces, B[k] + A[0] * Q[0][k] + A[1] * Q[1][k] + A[2] * Q[2][k] -
                                    btFabs(pp[0] * R[0][k] + pp[1] * R[1][k] + pp[2] * R[2][k]));
    faces -= rounding;
    const btScalar turnCost = SIMD_HALF_PI * (3 * sumB + sumA + distance);
    btScalar depth = faces;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
            const btScalar length = btSqrt(R[i1][k] * R[i1][k] + R[i2][k] * R[i2][k]) + kLengthError;
            const btScalar overlap = A[i1] * Q[i2][k] + A[i2] * Q[i1][k] + B[k1] * Q[i][k2] +
                                     B[k2] * Q[i][k1] - btFabs(pp[i2] * R[i1][k] - pp[i1] * R[i2][k]) -
                                     rounding;
            depth = std::min(depth, std::max(overlap / length, faces - turnCost * length));
        }
    }
    return std::max(depth - 2 * kDeepOverlap - 2 * rounding, btScalar(0));
}
}  // namespace

struct PhysicsWorld::Impl {
    struct Body {
        btCollisionObject object;
        Shape shape{std::in_place_type<btBoxShape>, btVector3(0.5f, 0.5f, 0.5f)};
        btVector3 boxExtents{0.5f, 0.5f, 0.5f};  // what the box shape was built from
        ShapeDesc desc;
        Vector3 position{};
        Quaternion rotation{};
        Vector3 scale{1, 1, 1};
        std::uintptr_t userData = 0;
        int layer = 0;
        bool trigger = false;
        bool enabled = true;
        // The shape's own bounds as the pair search takes them (with the contact threshold), and the box the
        // broadphase holds, which contains them. `tight` while the two are the same box; `sized` once the
        // own bounds carry the threshold (a body just put in the broadphase has Bullet's bare bounds).
        btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
        btVector3 looseMin{0, 0, 0}, looseMax{0, 0, 0};
        bool tight = true;
        bool sized = false;
        bool stale = false;   // placed since its bounds were last worked out
        bool queued = false;  // in `moved` this step
        bool deferred = false;
        // For a deferred body: the box its shape's bounds lie in now, as Defer bounded them, and how far any
        // point of it may be from where it was placed.
        btVector3 deferMin{0, 0, 0}, deferMax{0, 0, 0};
        btVector3 deferShift{0, 0, 0};
        btScalar deferSpread = 0;
        std::uint64_t deferStep = ~std::uint64_t{0};  // the step of the last Defer
        // Where the bounds' centre was when the broadphase last took them, and in which step.
        btVector3 looseCentre{0, 0, 0};
        std::uint64_t looseStep = 0;
        // The pass of UpdatePairs after which anything UpdatePairs looks at last changed for this body.
        std::uint64_t changedAfterPass = 0;
    };

    btDefaultCollisionConfiguration config{ConfigInfo()};
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btBroadphaseInterface> broadphaseOwner = MakeListBroadphase(kWorldExtent, kMaxProxies);
    btBroadphaseInterface& broadphase = *broadphaseOwner;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    GroupFilter groupFilter;
    // Bodies are boxed: Bullet keeps pointers to their collision objects.
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<BodyId> freeIds;  // min-heap, so the lowest free id comes back first
    int count = 0;
    std::vector<std::uint64_t> previous, current;
    // Bodies placed or reshaped since the last step: only their bounding boxes are refreshed, since most of a
    // level's colliders (parking, barrier, idle trains) stand still.
    std::vector<BodyId> moved;
    // Those of the step before: a body that stopped gets tight bounds again.
    std::vector<BodyId> movedBefore;
    std::uint64_t steps = 0;
    std::vector<BodyId> paired;  // deferred bodies that UpdatePairs found in a pair
    // Passes of UpdatePairs so far, and whether the next one must look at every pair (none yet since the
    // last Step, which gives pairs new verdicts).
    std::uint64_t passes = 0;
    bool wholePass = true;
    DeferralRenewal renewal = nullptr;
    void* renewalOwner = nullptr;
    std::vector<Pair> entered;
    // Row l: the layers that layer l collides with, one bit each.
    std::array<std::uint32_t, kLayerCount> layerMasks;
    unsigned inBroadphase = 0;

    Impl() {
        layerMasks.fill(~0u);
        MakeRoomForPairs();
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&groupFilter);
        dispatcher.setNearCallback(&Impl::NearCallback);
        previous.reserve(kReservedPairs);
        current.reserve(kReservedPairs);
        entered.reserve(kReservedPairs);
        moved.reserve(4096);
        movedBefore.reserve(4096);
        paired.reserve(kReservedPairs);
    }

    // Bullet grows its pair table and its list of contact manifolds as they fill and never shrinks them:
    // filling both once with stand-in pairs and letting them go leaves the room a level needs, so that pairs
    // coming and going in play do not allocate. Runs before the pair filter is set, which would look at
    // the stand-ins' collision objects.
    void MakeRoomForPairs() {
        world.getCollisionObjectArray().reserve(static_cast<int>(kMaxProxies));
        std::array<btBroadphaseProxy, kRoomProxies> proxies;
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            proxies[i].m_uniqueId = static_cast<int>(i) + 1;
            proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
        }
        btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
        for (std::size_t i = 0; i < proxies.size(); ++i)
            for (std::size_t j = i + 1; j < proxies.size(); ++j)
                cache->addOverlappingPair(&proxies[i], &proxies[j]);
        for (std::size_t i = 0; i < proxies.size(); ++i)
            cache->removeOverlappingPairsContainingProxy(&proxies[i], &dispatcher);

        btBoxShape shape(btVector3(1, 1, 1));
        btCollisionObject a, b;
        a.setCollisionShape(&shape);
        b.setCollisionShape(&shape);
        std::array<btPersistentManifold*, kRoomManifolds> manifolds;
        for (btPersistentManifold*& m : manifolds)
            m = dispatcher.getNewManifold(&a, &b);
        for (btPersistentManifold* m : manifolds)
            dispatcher.releaseManifold(m);
    }

    ~Impl() {
        for (auto& body : bodies) {
            if (body && body->object.getBroadphaseHandle())
                world.removeCollisionObject(&body->object);
        }
    }

    Body* Find(BodyId id, const char* operation) {
        if (id >= 0 && static_cast<std::size_t>(id) < bodies.size() && bodies[id])
            return bodies[id].get();
        LogUnknown(operation, id);
        return nullptr;
    }

    // Rebuilds the Bullet shape from the description and the current scale.
    void BuildShape(Body& body) {
        body.changedAfterPass = passes;
        const ShapeDesc& d = body.desc;
        const std::size_t before = body.shape.index();
        const Vector3 s{std::fabs(body.scale.x), std::fabs(body.scale.y), std::fabs(body.scale.z)};
        if (d.kind == ShapeDesc::Kind::Box) {
            const Vector3 half =
                Vector3::Scale({std::fabs(d.size.x), std::fabs(d.size.y), std::fabs(d.size.z)}, s) * 0.5f;
            const btVector3 extents(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
                                    std::max(half.z, kMinExtent));
            // A scale that differs only in its last bits (as a turning body's is worked out) often makes the
            // very same box, which the body holds already.
            if (body.object.getCollisionShape() && std::holds_alternative<btBoxShape>(body.shape) &&
                extents == body.boxExtents)
                return;
            body.boxExtents = extents;
            body.shape.emplace<btBoxShape>(extents);
        } else {
            const float axisScale = d.axis == 0 ? s.x : (d.axis == 1 ? s.y : s.z);
            const float radialScale =
                d.axis == 0 ? std::max(s.y, s.z) : (d.axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
            const float radius = std::max(std::fabs(d.radius) * radialScale, kMinExtent);
            // Bullet's height is the straight part between the two cap centres.
            const float straight = std::max(std::fabs(d.height) * axisScale - 2.0f * radius, 0.0f);
            if (d.axis == 0) {
                body.shape.emplace<btCapsuleShapeX>(radius, straight);
            } else if (d.axis == 1) {
                body.shape.emplace<btCapsuleShape>(radius, straight);
            } else {
                body.shape.emplace<btCapsuleShapeZ>(radius, straight);
            }
        }
        body.object.setCollisionShape(
            std::visit([](auto& shape) -> btCollisionShape* { return &shape; }, body.shape));
        // Contact algorithms are chosen per pair by shape type; drop them when the type changes.
        if (body.shape.index() != before && body.object.getBroadphaseHandle()) {
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.object.getBroadphaseHandle(),
                                                                      &dispatcher);
        }
    }

    void ApplyTransform(Body& body) {
        const Vector3 origin = body.position + body.rotation * Vector3::Scale(body.desc.center, body.scale);
        const Quaternion& q = body.rotation;
        body.object.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(origin)));
        body.stale = true;
        body.changedAfterPass = passes;
        if (!body.queued) {
            body.queued = true;
            moved.push_back(body.object.getUserIndex());
        }
    }

    // (Re)inserts an enabled body into the broadphase under the filter of its layer as it now stands: its old
    // pairs go, and those the filter allows are found again at once.
    void Refilter(Body& body) {
        body.changedAfterPass = passes;
        if (body.object.getBroadphaseHandle()) {
            world.removeCollisionObject(&body.object);
        } else if (inBroadphase == kMaxProxies) {
            Log::Error("PhysicsWorld: more than " + std::to_string(kMaxProxies) + " enabled bodies; body " +
                       std::to_string(body.object.getUserIndex()) + " takes part in nothing");
            return;
        } else {
            ++inBroadphase;
        }
        world.addCollisionObject(&body.object, static_cast<int>(1u << body.layer),
                                 static_cast<int>(layerMasks[static_cast<std::size_t>(body.layer)]));
        // Bullet gave the broadphase the shape's bare bounds.
        body.object.getCollisionShape()->getAabb(body.object.getWorldTransform(), body.boundsMin,
                                                 body.boundsMax);
        body.looseMin = body.boundsMin;
        body.looseMax = body.boundsMax;
        body.tight = true;
        body.sized = false;
        body.looseCentre = (body.boundsMin + body.boundsMax) * btScalar(0.5);
        body.looseStep = steps;
    }

    // Works out a moved body's bounds as Bullet's own refresh does and hands the broadphase a new box only
    // when they leave the one it holds.
    void RefreshBounds(Body& body) {
        btCollisionObject& object = body.object;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), body.boundsMin, body.boundsMax);
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        body.boundsMin -= threshold;
        body.boundsMax += threshold;
        body.sized = true;
        if ((body.boundsMax - body.boundsMin).length2() >= kHugeBounds) {
            world.updateSingleAabb(&object);  // Bullet's own verdict on a body gone astray
            body.looseMin = body.boundsMin;
            body.looseMax = body.boundsMax;
            body.tight = true;
            return;
        }
        if (Inside(body.boundsMin, body.boundsMax, body.looseMin, body.looseMax))
            return;
        const btVector3 centre = (body.boundsMin + body.boundsMax) * btScalar(0.5);
        const btScalar stepsSince = static_cast<btScalar>(std::max<std::uint64_t>(steps - body.looseStep, 1));
        btVector3 motion = (centre - body.looseCentre).absolute() / stepsSince;
        motion.setMin(btVector3(kMaxMotion, kMaxMotion, kMaxMotion));
        const btVector3 margin = btVector3(kLooseMargin, kLooseMargin, kLooseMargin) + motion * kLookahead;
        body.looseMin = body.boundsMin - margin;
        body.looseMax = body.boundsMax + margin;
        body.looseCentre = centre;
        body.looseStep = steps;
        body.tight = false;
        broadphase.setAabb(object.getBroadphaseHandle(), body.looseMin, body.looseMax, &dispatcher);
    }

    // A body that stood still this step gives the broadphase its own bounds again, so that the room it had
    // to move in makes no pairs.
    void Tighten(Body& body) {
        body.looseMin = body.boundsMin;
        body.looseMax = body.boundsMax;
        body.tight = true;
        body.looseCentre = (body.boundsMin + body.boundsMax) * btScalar(0.5);
        body.looseStep = steps;
        broadphase.setAabb(body.object.getBroadphaseHandle(), body.looseMin, body.looseMax, &dispatcher);
    }

    static bool Inside(const btVector3& min, const btVector3& max, const btVector3& outerMin,
                       const btVector3& outerMax) {
        return min.x() >= outerMin.x() && min.y() >= outerMin.y() && min.z() >= outerMin.z() &&
               max.x() <= outerMax.x() && max.y() <= outerMax.y() && max.z() <= outerMax.z();
    }

    void Withdraw(Body& body) {
        body.changedAfterPass = passes;
        if (!body.object.getBroadphaseHandle())
            return;
        world.removeCollisionObject(&body.object);
        --inBroadphase;
    }

    bool Exists(BodyId id) const {
        return id >= 0 && static_cast<std::size_t>(id) < bodies.size() && bodies[id];
    }

    // Refreshes the bounds of the bodies placed since they were last refreshed and flags them as moved (user
    // index 3) until ClearMovedFlags.
    void RefreshMovedBounds() {
        for (BodyId id : moved) {
            if (!Exists(id))
                continue;
            Body& body = *bodies[id];
            if (!body.stale)
                continue;
            body.stale = false;
            body.changedAfterPass = passes;
            body.object.setUserIndex3(1);
            if (body.object.getBroadphaseHandle())
                RefreshBounds(body);
        }
    }

    // Those that moved the step before and neither moved nor were left behind in this one get tight bounds.
    void TightenStoppedBodies() {
        for (BodyId id : movedBefore) {
            if (!Exists(id))
                continue;
            Body& body = *bodies[id];
            if (!Moved(&body.object) && !body.deferred && !body.tight && body.object.getBroadphaseHandle())
                Tighten(body);
        }
    }

    void ClearMovedFlags() {
        for (BodyId id : moved) {
            if (!Exists(id))
                continue;
            bodies[id]->object.setUserIndex3(0);
            bodies[id]->queued = false;
        }
        movedBefore.swap(moved);
        moved.clear();
        ++steps;
    }

    static bool Moved(const btCollisionObject* object) { return object->getUserIndex3() != 0; }
    static bool IsBox(const btCollisionObject* object) {
        return object->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    }
    static bool IsCapsule(const btCollisionObject* object) {
        return object->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    }

    // What was decided for a pair without contacts (by its bounds, or for two boxes by the overlap test),
    // kept in the low bits of the pair's spare int, which only Bullet's parallel pair processing uses, not
    // this world: nothing (the contacts decide), apart or touching. A touching pair of boxes may carry above
    // them, once worked out, their SureDepth in steps of kDepthStep (rounded down); a new verdict drops it.
    enum BoxVerdict : int { kUndecided = 0, kApart = 1, kTouching = 2 };
    static constexpr int kVerdictBits = 3;
    static constexpr int kDepthKnown = 4;
    static constexpr int kDepthShift = 3;
    static constexpr int kMaxDepthSteps = (1 << 27) - 1;
    static constexpr btScalar kDepthStep = btScalar(1) / 4096;
    static int Verdict(const btBroadphasePair& pair) { return pair.m_internalTmpValue & kVerdictBits; }

    // A pair of bodies that both stood still since the last step keeps its contacts (or its verdict) as they
    // were: only pairs with a moved body, and new pairs, go through the narrow phase again. Two boxes are
    // told apart or touching by the overlap test where it can decide; everything else makes contacts.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const bool moved = Moved(a) || Moved(b);
        if (!moved && (pair.m_algorithm || Verdict(pair) != kUndecided))
            return;
        // A pair that only the loose boxes make: shapes whose own bounds (each with the contact threshold)
        // are apart cannot touch. Bodies with bare bounds are left to the narrow phase, as they always were.
        const Body& bodyA = *static_cast<const Body*>(a->getUserPointer());
        const Body& bodyB = *static_cast<const Body*>(b->getUserPointer());
        if (bodyA.sized && bodyB.sized &&
            !TestAabbAgainstAabb2(bodyA.boundsMin, bodyA.boundsMax, bodyB.boundsMin, bodyB.boundsMax)) {
            pair.m_internalTmpValue = kApart;
            return;
        }
        if ((IsBox(a) && IsCapsule(b) && CapsuleClearOfBox(*b, *a)) ||
            (IsCapsule(a) && IsBox(b) && CapsuleClearOfBox(*a, *b))) {
            pair.m_internalTmpValue = kApart;
            return;
        }
        if (IsBox(a) && IsBox(b)) {
            const BoxOverlap overlap =
                CompareBoxes(a->getWorldTransform(), *static_cast<const btBoxShape*>(a->getCollisionShape()),
                             b->getWorldTransform(), *static_cast<const btBoxShape*>(b->getCollisionShape()));
            if (overlap != BoxOverlap::Shallow) {
                pair.m_internalTmpValue = overlap == BoxOverlap::Deep ? kTouching : kApart;
                return;
            }
        }
        pair.m_internalTmpValue = kUndecided;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }

    // A deferred body in a pair already found apart, whose bounds where it was placed and where it may be now
    // both miss the bounds of the other (which are up to date), would be found apart again: it need not be
    // placed for this pair. Such a pair has no contacts: a verdict is only given with the manifolds of its
    // moved bodies cleared.
    static bool StaysApart(const btBroadphasePair& pair, const Body& body, const Body& other) {
        return Verdict(pair) == kApart && body.sized && other.sized && !other.deferred && !other.stale &&
               !TestAabbAgainstAabb2(body.boundsMin, body.boundsMax, other.boundsMin, other.boundsMax) &&
               !TestAabbAgainstAabb2(body.deferMin, body.deferMax, other.boundsMin, other.boundsMax);
    }

    // A deferred box in a pair of boxes found touching, which cannot have moved by as much as the two went
    // into one another, would be found touching again: it need not be placed for this pair. The other must
    // stand where that verdict saw it (neither placed this step nor left behind), so that the depth, worked
    // out from where Bullet holds both, is the depth the verdict was given at. A touching pair keeps at most
    // a manifold emptied when its verdict was given, so it counts as before.
    static bool StaysTouching(btBroadphasePair& pair, const Body& body, const Body& other) {
        if (Verdict(pair) != kTouching || other.deferred || other.stale || Moved(&other.object) ||
            !IsBox(&body.object) || !IsBox(&other.object))
            return false;
        if (!(pair.m_internalTmpValue & kDepthKnown)) {
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            const btScalar depth =
                SureDepth(a->getWorldTransform(), *static_cast<const btBoxShape*>(a->getCollisionShape()),
                          b->getWorldTransform(), *static_cast<const btBoxShape*>(b->getCollisionShape()));
            const int steps = static_cast<int>(
                std::min(std::floor(depth / kDepthStep), static_cast<btScalar>(kMaxDepthSteps)));
            pair.m_internalTmpValue = kTouching | kDepthKnown | (steps << kDepthShift);
        }
        return body.deferShift.length() + body.deferSpread <
               static_cast<btScalar>(pair.m_internalTmpValue >> kDepthShift) * kDepthStep;
    }

    // Whether a deferred body's bounds are as Defer would give them in this step, asking the owner for them
    // when Defer last saw the body in an earlier step.
    bool Renewed(const Body& body) {
        return body.deferStep == steps ||
               (renewal && renewal(renewalOwner, body.object.getUserIndex()) && body.deferStep == steps);
    }

    // Names a deferred body of the pair unless it stays apart or touching; a body is named once.
    void NameIfInPair(btBroadphasePair& pair, Body& body, const Body& other) {
        if (!body.deferred ||
            (Renewed(body) && (StaysApart(pair, body, other) || StaysTouching(pair, body, other))))
            return;
        body.deferred = false;
        body.changedAfterPass = passes;
        paired.push_back(body.object.getUserIndex());
    }

    // Every pair, in the order of Bullet's pair array, names its deferred bodies that must be placed. Since
    // the last Step verdicts only change with a Step, and a pair only comes with a body whose broadphase box
    // changed: a pair of two bodies that nothing changed since the last pass began would name no body now
    // that it did not name then (a named body is no longer deferred), so a pass after the first looks only
    // at the pairs of bodies changed since (the bodies placed for the first, in a frame of play).
    std::span<const BodyId> UpdatePairs(bool everyPair) {
        RefreshMovedBounds();
        paired.clear();
        const std::uint64_t since = passes++;
        wholePass = false;
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            auto& a = *static_cast<Body*>(
                static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserPointer());
            auto& b = *static_cast<Body*>(
                static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserPointer());
            if (!everyPair && a.changedAfterPass < since && b.changedAfterPass < since)
                continue;
            NameIfInPair(pair, a, b);
            NameIfInPair(pair, b, a);
        }
        return paired;
    }

    // Forgets the pairs of a body so that its id starts clean.
    void ForgetPairs(BodyId id) {
        std::erase_if(previous, [id](std::uint64_t key) { return First(key) == id || Second(key) == id; });
    }

    // Gathers the pairs that the overlap test found touching and those whose manifolds hold a contact within
    // the touch tolerance, sorted and unique.
    void CollectCurrent() {
        current.clear();
        const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pair = pairs[i];
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            // A verdict outlives a change of shape (its manifold does not): it counts for two boxes only.
            if (Verdict(pair) == kTouching && IsBox(a) && IsBox(b))
                current.push_back(Key(a->getUserIndex(), b->getUserIndex()));
        }
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            bool touching = false;
            for (int c = 0; c < manifold->getNumContacts() && !touching; ++c) {
                touching = manifold->getContactPoint(c).getDistance() <= kTouchTolerance;
            }
            if (!touching)
                continue;
            current.push_back(
                Key(manifold->getBody0()->getUserIndex(), manifold->getBody1()->getUserIndex()));
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld::BodyId PhysicsWorld::Add(const ShapeDesc& shape, bool isTrigger, std::uintptr_t userData,
                                       bool enabled) {
    BodyId id;
    if (!impl_->freeIds.empty()) {
        std::pop_heap(impl_->freeIds.begin(), impl_->freeIds.end(), std::greater<>());
        id = impl_->freeIds.back();
        impl_->freeIds.pop_back();
    } else {
        id = static_cast<BodyId>(impl_->bodies.size());
        impl_->bodies.emplace_back();
    }
    impl_->bodies[id] = std::make_unique<Impl::Body>();
    Impl::Body& body = *impl_->bodies[id];
    if (Valid(shape)) {
        body.desc = shape;
    } else {
        Log::Error("PhysicsWorld: invalid shape for body " + std::to_string(id) + ", using a unit box");
    }
    body.trigger = isTrigger;
    body.userData = userData;
    body.object.setUserIndex(id);
    body.object.setUserPointer(&body);
    body.object.setUserIndex2(0);
    body.object.setUserIndex3(0);
    // Bodies never sleep: Bullet skips pairs of two inactive objects.
    body.object.setActivationState(DISABLE_DEACTIVATION);
    impl_->BuildShape(body);
    impl_->ApplyTransform(body);
    body.enabled = enabled;
    if (enabled)
        impl_->Refilter(body);
    ++impl_->count;
    return id;
}

void PhysicsWorld::Remove(BodyId id) {
    Impl::Body* body = impl_->Find(id, "Remove");
    if (!body)
        return;
    impl_->Withdraw(*body);
    impl_->bodies[id].reset();
    impl_->freeIds.push_back(id);
    std::push_heap(impl_->freeIds.begin(), impl_->freeIds.end(), std::greater<>());
    impl_->ForgetPairs(id);
    --impl_->count;
}

void PhysicsWorld::SetShape(BodyId id, const ShapeDesc& shape) {
    Impl::Body* body = impl_->Find(id, "SetShape");
    if (!body)
        return;
    if (!Valid(shape)) {
        Log::Error("PhysicsWorld: invalid shape for body " + std::to_string(id) + " ignored");
        return;
    }
    body->desc = shape;
    impl_->BuildShape(*body);
    impl_->ApplyTransform(*body);
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    if (Impl::Body* body = impl_->Find(id, "SetTrigger"))
        body->trigger = isTrigger;
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Impl::Body* body = impl_->Find(id, "SetEnabled");
    if (!body || body->enabled == enabled)
        return;
    body->enabled = enabled;
    if (enabled) {
        impl_->Refilter(*body);
    } else {
        impl_->Withdraw(*body);
    }
}

void PhysicsWorld::SetGroup(BodyId id, int group) {
    Impl::Body* body = impl_->Find(id, "SetGroup");
    if (!body || body->object.getUserIndex2() == group)
        return;
    body->object.setUserIndex2(group);
    // A disabled body has no pairs; enabling it later looks for them under the new group.
    if (body->enabled)
        impl_->Refilter(*body);
}

namespace {
bool ValidLayer(int layer) {
    return layer >= 0 && layer < PhysicsWorld::kLayerCount;
}
}  // namespace

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    Impl::Body* body = impl_->Find(id, "SetLayer");
    if (!body || body->layer == layer)
        return;
    if (!ValidLayer(layer)) {
        Log::Error("PhysicsWorld: layer " + std::to_string(layer) + " for body " + std::to_string(id) +
                   " ignored");
        return;
    }
    body->layer = layer;
    if (body->enabled)
        impl_->Refilter(*body);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Error("PhysicsWorld: layer collision of " + std::to_string(layerA) + " and " +
                   std::to_string(layerB) + " ignored");
        return;
    }
    if (LayersCollide(layerA, layerB) == collide)
        return;
    for (auto [row, column] : {std::pair{layerA, layerB}, std::pair{layerB, layerA}}) {
        std::uint32_t& mask = impl_->layerMasks[static_cast<std::size_t>(row)];
        mask = collide ? (mask | (1u << column)) : (mask & ~(1u << column));
    }
    for (auto& body : impl_->bodies)
        if (body && body->enabled && body->object.getBroadphaseHandle() &&
            (body->layer == layerA || body->layer == layerB))
            impl_->Refilter(*body);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB))
        return false;
    return (impl_->layerMasks[static_cast<std::size_t>(layerA)] >> layerB) & 1u;
}

void PhysicsWorld::SetTransform(BodyId id, Vector3 position, Quaternion rotation, Vector3 lossyScale) {
    Impl::Body* body = impl_->Find(id, "SetTransform");
    if (!body)
        return;
    body->deferred = false;
    body->changedAfterPass = impl_->passes;
    if (!Finite(position) || !Finite(rotation) || !Finite(lossyScale)) {
        Log::Error("PhysicsWorld: non-finite transform for body " + std::to_string(id) + " ignored");
        return;
    }
    rotation = Quaternion::Normalize(rotation);
    if (position == body->position && rotation == body->rotation && lossyScale == body->scale)
        return;
    body->position = position;
    body->rotation = rotation;
    if (!(lossyScale == body->scale)) {
        body->scale = lossyScale;
        impl_->BuildShape(*body);
    }
    impl_->ApplyTransform(*body);
}

bool PhysicsWorld::Defer(BodyId id, Vector3 shift, float spread) {
    Impl::Body* body = impl_->Find(id, "Defer");
    if (!body || !body->enabled || !body->object.getBroadphaseHandle() || !body->sized || body->stale ||
        !Finite(shift) || !Finite(spread))
        return false;
    const btVector3 grow(spread, spread, spread);
    const btVector3 min = body->boundsMin + ToBt(shift) - grow, max = body->boundsMax + ToBt(shift) + grow;
    if (!Impl::Inside(min, max, body->looseMin, body->looseMax))
        return false;
    body->deferred = true;
    body->changedAfterPass = impl_->passes;
    body->deferMin = min;
    body->deferMax = max;
    body->deferShift = ToBt(shift);
    body->deferSpread = spread;
    body->deferStep = impl_->steps;
    return true;
}

void PhysicsWorld::SetDeferralRenewal(DeferralRenewal renew, void* owner) {
    impl_->renewal = renew;
    impl_->renewalOwner = owner;
}

Vector3 PhysicsWorld::DeferredRoom(BodyId id) const {
    if (!impl_->Exists(id))
        return {};
    const Impl::Body& body = *impl_->bodies[id];
    if (!body.deferred)
        return {};
    // The bounds and the room are a few hundred units from the origin at most: the rounding of a coordinate
    // there is far below a millionth of its size.
    constexpr btScalar kRounding = 1e-4f, kRoundingPerUnit = 1e-6f;
    btScalar farthest = 0;
    for (int i = 0; i < 3; ++i)
        farthest = std::max({farthest, btFabs(body.looseMin[i]), btFabs(body.looseMax[i])});
    const btScalar allowance = kRounding + kRoundingPerUnit * farthest;
    btScalar room[3];
    for (int i = 0; i < 3; ++i)
        room[i] = std::max(
            std::min(body.deferMin[i] - body.looseMin[i], body.looseMax[i] - body.deferMax[i]) - allowance,
            btScalar(0));
    return {room[0], room[1], room[2]};
}

std::span<const PhysicsWorld::BodyId> PhysicsWorld::UpdatePairs() {
    return impl_->UpdatePairs(impl_->wholePass);
}

std::span<const PhysicsWorld::BodyId> PhysicsWorld::UpdateEveryPair() {
    return impl_->UpdatePairs(true);
}

std::uintptr_t PhysicsWorld::UserData(BodyId id) const {
    const bool known = id >= 0 && static_cast<std::size_t>(id) < impl_->bodies.size() && impl_->bodies[id];
    return known ? impl_->bodies[id]->userData : 0;
}

std::span<const PhysicsWorld::Pair> PhysicsWorld::Step() {
    Impl& w = *impl_;
    w.RefreshMovedBounds();
    w.TightenStoppedBodies();
    // Contacts kept from earlier steps would describe old positions: those of pairs with a moved body go.
    for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(i);
        if (Impl::Moved(manifold->getBody0()) || Impl::Moved(manifold->getBody1()))
            manifold->clearManifold();
    }
    w.world.computeOverlappingPairs();
    // What the dispatcher's own pass over the pairs does, without its two layers of virtual calls a pair.
    btBroadphasePairArray& pairs = w.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        Impl::NearCallback(pairs[i], w.dispatcher, w.world.getDispatchInfo());
    w.ClearMovedFlags();
    w.wholePass = true;
    w.CollectCurrent();

    w.entered.clear();
    auto prev = w.previous.begin();
    for (std::uint64_t key : w.current) {
        while (prev != w.previous.end() && *prev < key)
            ++prev;
        if (prev != w.previous.end() && *prev == key)
            continue;
        const Impl::Body& a = *w.bodies[First(key)];
        const Impl::Body& b = *w.bodies[Second(key)];
        w.entered.push_back({First(key), Second(key), a.userData, b.userData, a.trigger || b.trigger});
    }
    w.previous.swap(w.current);
    return w.entered;
}

bool PhysicsWorld::Overlapping(BodyId a, BodyId b) const {
    if (a < 0 || b < 0 || a == b)
        return false;
    return std::binary_search(impl_->previous.begin(), impl_->previous.end(), Key(a, b));
}

int PhysicsWorld::BodyCount() const {
    return impl_->count;
}

}  // namespace engine
