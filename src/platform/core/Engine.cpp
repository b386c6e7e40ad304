#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine(std::unique_ptr<Clock> clock)
    : previous_(current_),
      clock_(clock ? std::move(clock) : std::make_unique<SimulatedClock>()),
      physics_(std::make_unique<PhysicsWorld>()) {
    current_ = this;
    MainThread::Claim();
    clockStart_ = lastClock_ = clock_->Now();
    objects_.reserve(1024);
    behaviours_.reserve(1024);
    updates_.items.reserve(1024);
    lateUpdates_.items.reserve(1024);
    pendingStart_.reserve(256);
    destroyQueue_.reserve(64);
    destroyingObjects_.reserve(64);
    destroyComponentQueue_.reserve(64);
    destroyingComponents_.reserve(64);
    destroyTree_.reserve(256);
    touchedColliders_.reserve(1024);
    touchingScratch_.reserve(1024);
    releasedScratch_.reserve(1024);
    parkingBodies_.reserve(256);
    physics_->SetDeferralRenewal(&Engine::RenewDeferral, this);
    // Activation changes nest when a callback switches objects again; room for a few levels of them.
    for (std::size_t depth = 0; depth < kActivationDepthRoom; ++depth)
        activationScratch_.emplace_back().reserve(kActivationRoom);
    auto untitled = std::make_unique<Scene>();
    untitled->name_ = "Untitled";
    untitled->handle_ = nextSceneHandle_++;
    untitled->loaded_ = true;
    activeScene_ = untitled.get();
    scenes_.push_back(std::move(untitled));
}

Engine::~Engine() {
    // Objects die while this engine is still current, so their components can unregister.
    std::vector<GameObject*> roots;
    for (const auto& go : objects_)
        if (!go->transform()->parent())
            roots.push_back(go.get());
    for (GameObject* root : roots)
        MarkForDestroy(root);
    DestroyMarked();
    objects_.clear();
    current_ = previous_;
}

Engine* Engine::Current() {
    return current_;
}

void Engine::Frame() {
    AdvanceClocks();
    input_.Latch();
    afterInput.Invoke();
    ProcessSceneRequests();
    RunStarts();
    StepPhysics();
    RunUpdates(false);
    routines_.ResumeDue();
    routines_.RunDueInvokes();
    RunUpdates(true);
    MainThreadDispatcher::Instance().Drain();
    DestroyMarked();
    endOfFrame.Invoke();
}

void Engine::RestartRealTime() {
    if (time_.frameCount == 0)
        clockStart_ = lastClock_ = clock_->Now();
}

void Engine::AdvanceClocks() {
    double now = clock_->Now();
    double dt = std::max(0.0, now - lastClock_);
    lastClock_ = now;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.unscaledTime = now - clockStart_;
    time_.deltaTime = std::min(static_cast<float>(dt), time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;
    routines_.SetNow(time_.frameCount, time_.time, time_.unscaledTime);
}

void Engine::RunStarts() {
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (!b)
            continue;
        b->pendingStart_ = false;
        if (b->Has(Behaviour::kStarted) || !b->enabled() || !b->gameObject()->activeInHierarchy())
            continue;
        b->SetFlag(Behaviour::kStarted, true);
        ScheduleUpdates(b);
        b->Start();
    }
    pendingStart_.clear();
}

bool Engine::RunsStep(const Behaviour* b, bool late) {
    return b->Has(late ? Behaviour::kRunsLateUpdate : Behaviour::kRunsUpdate) &&
           b->gameObject()->activeInHierarchy();
}

// Runs in creation order and, as a walk of every behaviour would, reaches a behaviour that gains a step while
// the list runs if it comes after the one running, and not if it comes before. A behaviour that lost its step
// stays listed until a pass meets it idle: it is skipped like any idle one, keeps its place in the order, and
// is not listed twice if it gains the step back meanwhile, so the list is swept only after such a pass.
void Engine::RunUpdates(bool late) {
    UpdateList& list = late ? lateUpdates_ : updates_;
    list.running = true;
    bool metIdle = false;
    for (list.next = 0; list.next < list.items.size();) {
        Behaviour* b = list.items[list.next++];
        if (!RunsStep(b, late)) {
            metIdle = true;
            continue;
        }
        if (late)
            b->LateUpdate();
        else
            b->Update();
    }
    list.running = false;
    if (!metIdle)
        return;
    std::erase_if(list.items, [late](Behaviour* b) {
        if (RunsStep(b, late))
            return false;
        (late ? b->inLateUpdateList_ : b->inUpdateList_) = false;
        return true;
    });
}

void Engine::Insert(UpdateList& list, Behaviour* b) {
    auto it = std::lower_bound(list.items.begin(), list.items.end(), b->order_,
                               [](const Behaviour* x, std::uint64_t order) { return x->order_ < order; });
    const auto index = static_cast<std::size_t>(it - list.items.begin());
    list.items.insert(it, b);
    if (list.running && index < list.next)
        ++list.next;
}

void Engine::Remove(UpdateList& list, Behaviour* b) {
    auto it = std::lower_bound(list.items.begin(), list.items.end(), b->order_,
                               [](const Behaviour* x, std::uint64_t order) { return x->order_ < order; });
    if (it == list.items.end() || *it != b)
        return;
    const auto index = static_cast<std::size_t>(it - list.items.begin());
    list.items.erase(it);
    if (list.running && index < list.next)
        --list.next;
}

void Engine::ScheduleUpdates(Behaviour* b) {
    if (!b->Has(Behaviour::kStarted | Behaviour::kUpdating))
        return;
    if (b->Has(Behaviour::kHasUpdate) && !b->inUpdateList_) {
        b->inUpdateList_ = true;
        Insert(updates_, b);
    }
    if (b->Has(Behaviour::kHasLateUpdate) && !b->inLateUpdateList_) {
        b->inLateUpdateList_ = true;
        Insert(lateUpdates_, b);
    }
}

namespace {

// Behaviours that hear the contacts of `collider`: those on its object, then those on its body's object.
template <class F>
void ForEachListener(Collider* collider, F&& f) {
    GameObject* own = collider->gameObject();
    Rigidbody* body = collider->attachedRigidbody();
    GameObject* bodyObject = body ? body->gameObject() : nullptr;
    for (GameObject* target : {own, bodyObject == own ? nullptr : bodyObject}) {
        if (!target || !target->activeInHierarchy())
            continue;
        const auto& comps = target->components();
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (auto* b = comps[i]->asBehaviour())
                f(*b);
    }
}

// The shape as the collision world takes it: centred on its body, which is placed at the collider's world
// centre.
ShapeDesc WorldShape(const Collider& c) {
    ShapeDesc shape = c.shape();
    shape.center = {};
    return shape;
}

struct Placement {
    Vector3 centre;
    Quaternion rotation;
    Vector3 scale;
};

// Where a collider stands, from its full local-to-world matrix: the centre offset goes through every parent's
// scale, and a mirrored parent (negative scale, as for trains running backwards) turns the box instead of
// leaving it where an unmirrored rotation would put it. Boxes and capsules are symmetric, so flipping one
// axis of a mirrored basis describes the same volume with a proper rotation, which comes from the basis; an
// unmirrored one keeps the transform's own rotation.
Placement PlacementOf(const Collider& c) {
    const Matrix4x4& m = c.transform()->worldMatrix();
    const Vector3 x{m(0, 0), m(1, 0), m(2, 0)}, y{m(0, 1), m(1, 1), m(2, 1)}, z{m(0, 2), m(1, 2), m(2, 2)};
    Placement p{m.MultiplyPoint(c.center()),
                c.transform()->rotation(),
                {x.magnitude(), y.magnitude(), z.magnitude()}};
    constexpr float kDegenerate = 1e-6f;
    if (p.scale.x > kDegenerate && p.scale.y > kDegenerate && p.scale.z > kDegenerate &&
        Vector3::Dot(Vector3::Cross(x, y), z) < 0)
        p.rotation = Quaternion::LookRotation(z / p.scale.z, y / p.scale.y);
    return p;
}

// The newest local change from a collider's transform up to, not including, its body's: a chain that holds
// moves only with the body. A chain cut off from the body counts as changed.
std::uint64_t ChainStamp(const Transform* from, const Transform* body) {
    std::uint64_t newest = 0;
    for (const Transform* t = from; t != body; t = t->parent()) {
        if (!t)
            return ~std::uint64_t{0};
        newest = std::max(newest, t->localStamp());
    }
    return newest;
}

Vector3 Column(const Matrix4x4& m, int i) {
    return {m(0, i), m(1, i), m(2, i)};
}

// How far a shape reaches from its centre, at the given scale.
float ReachOf(const ShapeDesc& shape, Vector3 scale) {
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    if (shape.kind == ShapeDesc::Kind::Box)
        return (Vector3::Scale(shape.size, s) * 0.5f).magnitude();
    return (0.5f * std::fabs(shape.height) + std::fabs(shape.radius)) * std::max({s.x, s.y, s.z});
}

// Rounding between the placement worked out from the whole chain and the one bounded from the body alone is
// a few units in the last place of the coordinates; the bound allows far more.
constexpr float kDeferSlack = 1e-2f;
constexpr float kDeferSlackPerUnit = 1e-5f;
// A deferred collider is parked only when its room holds more than this many steps like its body's last.
constexpr double kParkSteps = 1;

}  // namespace

// Hands the physics world the collider's placement when its world placement may have changed, and keeps
// what a later deferral needs.
void Engine::PlaceCollider(Collider& c, bool reshaped) {
    // A parked collider placed for a pair is looked at again in the next step, as a deferred one is.
    if (c.parkedIn_)
        TouchCollider(&c);
    const std::uint64_t version = c.transform()->worldVersion();
    if (!reshaped && !c.deferred_ && version == c.placedVersion_)
        return;
    const Placement p = PlacementOf(c);
    physics_->SetTransform(c.bodyId_, p.centre, p.rotation, p.scale);
    c.placedVersion_ = version;
    c.deferred_ = false;
    c.deferrable_ = false;
    if (!c.body_)
        return;
    // The body's basis must be a turn and a scale per axis, so that its columns bound how far it moves a
    // point, and the shape's centre goes into the body's units by the transposed basis.
    const Matrix4x4& m = c.body_->worldMatrix();
    const Vector3 x = Column(m, 0), y = Column(m, 1), z = Column(m, 2);
    const float xx = x.sqrMagnitude(), yy = y.sqrMagnitude(), zz = z.sqrMagnitude();
    constexpr float kSkew = 1e-4f, kDegenerate = 1e-10f;
    if (xx < kDegenerate || yy < kDegenerate || zz < kDegenerate ||
        std::fabs(Vector3::Dot(x, y)) > kSkew * std::sqrt(xx * yy) ||
        std::fabs(Vector3::Dot(y, z)) > kSkew * std::sqrt(yy * zz) ||
        std::fabs(Vector3::Dot(z, x)) > kSkew * std::sqrt(zz * xx))
        return;
    const Vector3 offset = p.centre - Column(m, 3);
    c.bodyCentre_ = {Vector3::Dot(x, offset) / xx, Vector3::Dot(y, offset) / yy,
                     Vector3::Dot(z, offset) / zz};
    c.bodyCentreLength_ = c.bodyCentre_.magnitude();
    c.bodyReach_ = ReachOf(c.shape(), p.scale) / std::sqrt(std::min({xx, yy, zz}));
    c.bodyMatrix_ = m;
    c.bodyVersion_ = c.body_->worldVersion();
    c.chainStamp_ = ChainStamp(c.transform(), c.body_);
    c.deferrable_ = true;
}

// A collider of a rigid body whose chain below the body held since its last placement has moved only with
// the body: every point of its shape by at most the body's move of its centre plus the body's change of
// basis times its reach. While that keeps it inside the room the broadphase holds for it and it shares no
// pair, working out where exactly it is would change nothing: the train pieces far from every car and
// barrier are left alone.
bool Engine::DeferPlacement(Collider& c) {
    if (!c.deferrable_ || c.layer_ != c.gameObject()->layer() ||
        ChainStamp(c.transform(), c.body_) != c.chainStamp_)
        return false;
    return DeferFromBody(c);
}

bool Engine::DeferFromBody(Collider& c) {
    // World versions are never reused, so two of them name two world matrices of the body exactly.
    const std::uint64_t now = c.body_->worldVersion();
    BodyMotion& b = bodyMotions_[c.bodyVersion_ % bodyMotions_.size()];
    if (b.body != c.body_ || b.from != c.bodyVersion_ || b.to != now) {
        const Matrix4x4& m = c.body_->worldMatrix();
        float change = 0;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const float d = m(row, col) - c.bodyMatrix_(row, col);
                change += d * d;
            }
        b = {c.body_,
             c.bodyVersion_,
             now,
             change,
             std::sqrt(change),
             std::max({std::fabs(m(0, 3)), std::fabs(m(1, 3)), std::fabs(m(2, 3))}),
             Column(m, 3) - Column(c.bodyMatrix_, 3),
             Column(m, 0) - Column(c.bodyMatrix_, 0),
             Column(m, 1) - Column(c.bodyMatrix_, 1),
             Column(m, 2) - Column(c.bodyMatrix_, 2)};
    }
    if (b.change == 0 && b.moved == Vector3::zero())
        return !c.deferred_ || physics_->Defer(c.bodyId_, {}, kDeferSlack);
    const Vector3 shift = b.moved + b.x * c.bodyCentre_.x + b.y * c.bodyCentre_.y + b.z * c.bodyCentre_.z;
    const float extent = b.farthest + c.bodyCentreLength_;
    const float spread = b.turn * c.bodyReach_ + kDeferSlack + kDeferSlackPerUnit * extent;
    c.deferred_ = physics_->Defer(c.bodyId_, shift, spread);
    return c.deferred_;
}

// A deferred collider whose room in the broadphase holds a few steps of its body's motion is parked with the
// body instead of being looked at in every step: each step adds, for each body with parked colliders, a sure
// bound on how far its motion since the step before moved any point of any of them along each axis (see
// ReleaseTravelled; the distance travelled along a path is at least the distance between its ends), and
// looks again at those whose room on an axis that sum used up. Anything else that could change a parked
// collider touches it (a switch, a reshape, a layer, a destroy) or changes a transform of its chain below
// the body (watched, see Transform::Invalidate), which releases the body's parked colliders; a pair that
// meets one has its deferral worked out as a look would have made it (RenewDeferral), so the pairs' verdicts
// come out as they would have.
void Engine::ParkCollider(Collider& c) {
    Rigidbody* body = c.rigidbody_;
    if (!body) {
        TouchCollider(&c);
        return;
    }
    // The room less the most the allowance for rounding in the deferral bound can grow by, from a body that
    // stood still (with none) to one that moves.
    const Matrix4x4& m = c.body_->worldMatrix();
    const float farthest = std::max({std::fabs(m(0, 3)), std::fabs(m(1, 3)), std::fabs(m(2, 3))});
    const Vector3 room = physics_->DeferredRoom(c.bodyId_) -
                         Vector3::one() * (kDeferSlackPerUnit * (farthest + c.bodyCentreLength_));
    // One whose room a step like its body's last would use up is looked at in the next step instead: a
    // collider parked for one step costs more than one looked at (measured: rooms of one such step are the
    // best threshold, ahead of a half, none and two).
    if (!(room.x > kParkSteps * body->lastTravel_[0] && room.y > kParkSteps * body->lastTravel_[1] &&
          room.z > kParkSteps * body->lastTravel_[2]) ||
        body->transform() != c.body_ || body->parked_.size() == body->parked_.capacity()) {
        TouchCollider(&c);
        return;
    }
    if (body->parked_.empty()) {
        body->travelled_ = {};
        body->nextDeadline_ = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        body->parkedCentre_ = body->parkedReach_ = 0;
        body->seenMatrix_ = m;
        body->seenVersion_ = c.body_->worldVersion();
        if (!body->listed_) {
            body->listed_ = true;
            parkingBodies_.push_back(body);
        }
    }
    body->parkedCentre_ = std::max(body->parkedCentre_, c.bodyCentreLength_);
    body->parkedReach_ = std::max(body->parkedReach_, c.bodyReach_);
    const float rooms[3] = {room.x, room.y, room.z};
    for (int i = 0; i < 3; ++i) {
        c.parkDeadline_[i] = body->travelled_[i] + rooms[i];
        body->nextDeadline_[i] = std::min(body->nextDeadline_[i], c.parkDeadline_[i]);
    }
    c.parkIndex_ = body->parked_.size();
    body->parked_.push_back(&c);
    c.parkedIn_ = body;
    for (Transform* t = c.transform(); t && t != c.body_; t = t->parent_)
        t->chainWatched_ = true;
}

void Engine::UnparkCollider(Collider& c) {
    std::vector<Collider*>& parked = c.parkedIn_->parked_;
    Collider* last = parked.back();
    parked[c.parkIndex_] = last;
    last->parkIndex_ = c.parkIndex_;
    parked.pop_back();
    c.parkedIn_ = nullptr;
}

void Engine::ReleaseParked(Rigidbody& body) {
    while (!body.parked_.empty())
        TouchCollider(body.parked_.back());
}

void Engine::ReleaseParkedColliders() {
    for (Rigidbody* body : parkingBodies_)
        ReleaseParked(*body);
}

void Engine::OnChainChanged(const Transform* transform) {
    for (const Transform* t = transform; t; t = t->parent_)
        if (auto* body = t->gameObject()->GetComponent<Rigidbody>())
            ReleaseParked(*body);
}

std::size_t Engine::ParkedColliderCount() const {
    std::size_t count = 0;
    for (const Rigidbody* body : parkingBodies_)
        count += body->parked_.size();
    return count;
}

void Engine::ForgetRigidbody(Rigidbody* body) {
    ReleaseParked(*body);
    for (Collider* c : colliders_)
        if (c->rigidbody_ == body)
            c->rigidbody_ = nullptr;
    if (body->listed_)
        std::erase(parkingBodies_, body);
}

// Adds to the bodies' travel their motion since the last step and puts the parked colliders whose room it
// used up in `released`. Along axis i a point at c (in the body's units) moves by the change of the origin
// plus row i of the change of basis times c, at most its length times |c|; its bound grows with the change of
// basis times the reach (see DeferFromBody) and the farthest coordinate of the origin.
void Engine::ReleaseTravelled(std::vector<Collider*>& released) {
    // The bound's own rounding, a few units in the last place of each term, is far inside this allowance.
    constexpr float kTravelRounding = 1e-4f, kTravelRoundingFloor = 1e-6f;
    for (std::size_t i = 0; i < parkingBodies_.size();) {
        Rigidbody& body = *parkingBodies_[i];
        if (body.parked_.empty()) {
            body.listed_ = false;
            parkingBodies_[i] = parkingBodies_.back();
            parkingBodies_.pop_back();
            continue;
        }
        ++i;
        const Transform* t = body.transform();
        if (t->worldVersion() != body.seenVersion_) {
            const Matrix4x4& m = t->worldMatrix();
            float rows[3], moved[3];
            for (int row = 0; row < 3; ++row) {
                rows[row] = 0;
                for (int col = 0; col < 3; ++col) {
                    const float d = m(row, col) - body.seenMatrix_(row, col);
                    rows[row] += d * d;
                }
                moved[row] = std::fabs(m(row, 3) - body.seenMatrix_(row, 3));
            }
            const float common = std::sqrt(rows[0] + rows[1] + rows[2]) * body.parkedReach_ +
                                 kDeferSlackPerUnit * std::max({moved[0], moved[1], moved[2]});
            for (int row = 0; row < 3; ++row) {
                body.lastTravel_[row] = (moved[row] + std::sqrt(rows[row]) * body.parkedCentre_ + common) *
                                            (1 + kTravelRounding) +
                                        kTravelRoundingFloor;
                body.travelled_[row] += body.lastTravel_[row];
            }
            body.seenMatrix_ = m;
            body.seenVersion_ = t->worldVersion();
        }
        if (!(body.travelled_[0] > body.nextDeadline_[0] || body.travelled_[1] > body.nextDeadline_[1] ||
              body.travelled_[2] > body.nextDeadline_[2]))
            continue;
        std::array<double, 3> next{HUGE_VAL, HUGE_VAL, HUGE_VAL};
        for (std::size_t k = 0; k < body.parked_.size();) {
            Collider* c = body.parked_[k];
            if (body.travelled_[0] > c->parkDeadline_[0] || body.travelled_[1] > c->parkDeadline_[1] ||
                body.travelled_[2] > c->parkDeadline_[2]) {
                UnparkCollider(*c);
                released.push_back(c);
                continue;
            }
            for (int row = 0; row < 3; ++row)
                next[row] = std::min(next[row], c->parkDeadline_[row]);
            ++k;
        }
        body.nextDeadline_ = next;
    }
}

bool Engine::RenewDeferral(void* engine, int bodyId) {
    Engine& self = *static_cast<Engine*>(engine);
    auto* c = reinterpret_cast<Collider*>(self.physics_->UserData(bodyId));
    return c && c->parkedIn_ && c->deferred_ && self.DeferFromBody(*c);
}

void Engine::TouchCollider(Collider* collider) {
    if (collider->parkedIn_)
        UnparkCollider(*collider);
    if (collider->touched_ || collider->bodyId_ < 0)
        return;
    collider->touched_ = true;
    touchedColliders_.push_back(collider);
}

void Engine::TouchColliders(const GameObject* object) {
    for (Collider* c : object->colliders_)
        TouchCollider(c);
}

void Engine::TouchMovedColliders(const GameObject* object) {
    for (Collider* c : object->colliders_)
        if (!c->parkedIn_)
            TouchCollider(c);
}

void Engine::StepPhysics() {
    // The colliders touched since the last step, and those it left behind, which it looks at again; the next
    // list starts with the ones this step leaves behind.
    std::vector<Collider*>& visit = touchingScratch_;
    visit.swap(touchedColliders_);
    for (Collider* c : visit)
        c->touched_ = false;
    // Nothing touched a released collider since it was parked: its deferral is looked at again at once.
    ReleaseTravelled(releasedScratch_);
    for (Collider* c : releasedScratch_) {
        if (DeferFromBody(*c))
            ParkCollider(*c);
        else
            PlaceCollider(*c, false);
    }
    releasedScratch_.clear();
    for (Collider* c : visit) {
        bool on =
            c->enabled_ && c->gameObject()->activeInHierarchy() && !c->gameObject()->isMarkedForDestroy();
        if (!on) {
            if (c->physicsEnabled_)
                physics_->SetEnabled(c->bodyId_, false);
            c->physicsEnabled_ = false;
            continue;
        }
        if (!c->groupResolved_) {
            // The colliders of one rigid body never pair with each other.
            Rigidbody* body = c->attachedRigidbody();
            physics_->SetGroup(c->bodyId_, body ? static_cast<int>(body->slot()) + 1 : 0);
            c->body_ = body ? body->transform() : nullptr;
            c->rigidbody_ = body;
            c->groupResolved_ = true;
        }
        bool reshaped = false;
        if (c->shapeDirty_) {
            physics_->SetShape(c->bodyId_, WorldShape(*c));
            physics_->SetTrigger(c->bodyId_, c->isTrigger_);
            c->shapeDirty_ = false;
            reshaped = true;
        }
        // Placed before it is switched on, so that it never pairs where it no longer is; most colliders of a
        // level stand still, and those are left alone.
        if (reshaped || !c->physicsEnabled_ || !DeferPlacement(*c))
            PlaceCollider(*c, reshaped);
        if (c->layer_ != c->gameObject()->layer()) {
            c->layer_ = c->gameObject()->layer();
            physics_->SetLayer(c->bodyId_, c->layer_);
        }
        if (!c->physicsEnabled_)
            physics_->SetEnabled(c->bodyId_, true);
        c->physicsEnabled_ = true;
        if (c->deferred_)
            ParkCollider(*c);
    }
    visit.clear();
    // Those left behind that now share a pair with something take their places before contacts are made.
    for (auto ids = physics_->UpdatePairs(); !ids.empty(); ids = physics_->UpdatePairs())
        for (const PhysicsWorld::BodyId id : ids)
            PlaceCollider(*reinterpret_cast<Collider*>(physics_->UserData(id)), false);
    for (const PhysicsWorld::Pair& pair : physics_->Step()) {
        auto* a = reinterpret_cast<Collider*>(pair.userA);
        auto* b = reinterpret_cast<Collider*>(pair.userB);
        // Parts of one body never pair: the world filters them by group (a train's pieces, its near-miss
        // volumes). A collider moved under another body this frame is regrouped at the next step.
        Rigidbody* bodyA = a->attachedRigidbody();
        Rigidbody* bodyB = b->attachedRigidbody();
        if (bodyA && bodyA == bodyB)
            continue;
        Ref<Collider> refA(a), refB(b);
        if (!pair.anyTrigger) {
            Collision toA{b, bodyB ? bodyB->gameObject() : b->gameObject(), bodyB};
            Collision toB{a, bodyA ? bodyA->gameObject() : a->gameObject(), bodyA};
            ForEachListener(a, [&](Behaviour& listener) { listener.OnCollisionEnter(toA); });
            if (refB && refA)
                ForEachListener(b, [&](Behaviour& listener) { listener.OnCollisionEnter(toB); });
        } else {
            ForEachListener(a, [&](Behaviour& listener) { listener.OnTriggerEnter(*b); });
            if (refB && refA)
                ForEachListener(b, [&](Behaviour& listener) { listener.OnTriggerEnter(*a); });
        }
    }
}

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->engineIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        go->scene_ = parent->gameObject()->scene_;
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
        go->markedForDestroy_ = parent->gameObject()->markedForDestroy_;
    } else {
        Scene* scene = buildingScene_ ? buildingScene_ : activeScene_;
        go->scene_ = scene;
        scene->roots_.push_back(go);
    }
    return go;
}

Scene* Engine::SceneOf(const GameObject* object) const {
    return object->scene_;
}

void Engine::BeginConstruction() {
    ++constructionDepth_;
}

void Engine::EndConstruction() {
    if (constructionDepth_ == 0 || --constructionDepth_ > 0)
        return;
    std::vector<Behaviour*> deferred;
    deferred.swap(deferred_);
    std::vector<Ref<Behaviour>> refs(deferred.begin(), deferred.end());
    for (auto& ref : refs) {
        Behaviour* b = ref.get();
        if (!b)
            continue;
        b->deferred_ = false;
        if (!b->gameObject()->activeInHierarchy())
            continue;
        if (!b->awoken_)
            Awaken(b);
        if (ref && b->enabled() && !b->enableCalled_ && b->gameObject()->activeInHierarchy())
            Enable(b);
    }
}

ConstructionScope::ConstructionScope() {
    if (Engine* e = Engine::Current())
        e->BeginConstruction();
}
ConstructionScope::~ConstructionScope() {
    if (Engine* e = Engine::Current())
        e->EndConstruction();
}

void Engine::OnComponentAttached(GameObject* object, Component* component) {
    auto* b = component->asBehaviour();
    if (!b)
        return;
    b->order_ = nextBehaviourOrder_++;
    behaviours_.push_back(b);
    if (constructing()) {
        b->deferred_ = true;
        deferred_.push_back(b);
        return;
    }
    if (!object->activeInHierarchy())
        return;
    Awaken(b);
    if (b->enabled() && !b->enableCalled_ && object->activeInHierarchy())
        Enable(b);
}

void Engine::Awaken(Behaviour* b) {
    b->awoken_ = true;
    b->Awake();
}

void Engine::Enable(Behaviour* b) {
    b->enableCalled_ = true;
    ScheduleUpdates(b);
    b->OnEnable();
    if (!b->Has(Behaviour::kStarted) && !b->pendingStart_) {
        b->pendingStart_ = true;
        pendingStart_.push_back(b);
    }
}

void Engine::Disable(Behaviour* b) {
    b->enableCalled_ = false;
    b->OnDisable();
}

void Engine::OnBehaviourEnabledChanged(Behaviour* b) {
    if (b->deferred_ || !b->awoken_ || !b->gameObject()->activeInHierarchy())
        return;
    if (b->enabled() && !b->enableCalled_)
        Enable(b);
    else if (!b->enabled() && b->enableCalled_)
        Disable(b);
}

void Engine::OnBehaviourDestroyed(Behaviour* b) {
    auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
    if (it != behaviours_.end()) {
        *it = nullptr;
        behavioursDirty_ = true;
    }
    std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
    std::erase(deferred_, b);
    if (b->inUpdateList_)
        Remove(updates_, b);
    if (b->inLateUpdateList_)
        Remove(lateUpdates_, b);
    routines_.StopAll(b);
    routines_.CancelAllInvokes(b);
}

void Engine::PropagateActive(GameObject* object, bool parentActive, std::vector<GameObject*>& changed) {
    const bool now = parentActive && object->activeSelf_;
    // A child's state follows from its own flag and its parent's state alone: below an object whose state
    // stays, nothing changes (hidden car bodies and inactive train types are not walked on every switch).
    if (now == object->activeInHierarchy_)
        return;
    object->activeInHierarchy_ = now;
    changed.push_back(object);
    TouchColliders(object);
    for (Transform* child : object->transform_.children_)
        PropagateActive(child->gameObject(), now, changed);
}

void Engine::RunActivationCallbacks(const std::vector<GameObject*>& changed) {
    // Objects and components are freed only at the end of the frame, so the pointers stay good while
    // callbacks run; indexes, not iterators, because a callback may add components.
    for (GameObject* go : changed) {
        for (std::size_t k = 0; k < go->components_.size(); ++k) {
            auto* b = go->components_[k]->asBehaviour();
            if (!b || b->deferred_)
                continue;
            if (go->activeInHierarchy_) {
                if (!b->awoken_)
                    Awaken(b);
                if (b->enabled() && !b->enableCalled_ && go->activeInHierarchy_)
                    Enable(b);
            } else {
                if (b->enableCalled_)
                    Disable(b);
                routines_.StopAll(b);
            }
        }
    }
}

void Engine::OnActiveChanged(GameObject* object) {
    Transform* parent = object->transform_.parent_;
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    // One list per nesting level (a callback may change activations again); a deque keeps the outer lists in
    // place while a deeper level is added, and the lists keep their capacity, so steady play does not
    // allocate.
    if (activationDepth_ == activationScratch_.size())
        activationScratch_.emplace_back();
    std::vector<GameObject*>& changed = activationScratch_[activationDepth_];
    changed.clear();
    ++activationDepth_;
    PropagateActive(object, parentActive, changed);
    if (!changed.empty())
        RunActivationCallbacks(changed);
    --activationDepth_;
}

void Engine::OnParentChanged(GameObject* object) {
    Transform* parent = object->transform_.parent_;
    Scene* oldScene = object->scene_;
    if (oldScene)
        std::erase(oldScene->roots_, object);
    Scene* newScene = parent ? parent->gameObject()->scene_ : (oldScene ? oldScene : activeScene_);
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = newScene;
        for (Transform* c : g->transform_.children_)
            stack.push_back(c->gameObject());
    }
    if (!parent && newScene)
        newScene->roots_.push_back(object);
    UpdateMarks(object, parent && parent->gameObject()->markedForDestroy_);
    OnActiveChanged(object);
}

void Engine::RegisterCollider(Collider* collider) {
    // Off until the next physics step places it: a new collider stands at the origin until then.
    collider->bodyId_ = physics_->Add(WorldShape(*collider), collider->isTrigger_,
                                      reinterpret_cast<std::uintptr_t>(collider), false);
    collider->registryIndex_ = colliders_.size();
    colliders_.push_back(collider);
    collider->gameObject()->colliders_.push_back(collider);
    TouchCollider(collider);
}

void Engine::UnregisterCollider(Collider* collider) {
    if (collider->parkedIn_)
        UnparkCollider(*collider);
    if (collider->bodyId_ >= 0)
        physics_->Remove(collider->bodyId_);
    collider->bodyId_ = -1;
    std::erase(collider->gameObject()->colliders_, collider);
    if (collider->touched_) {
        std::erase(touchedColliders_, collider);
        collider->touched_ = false;
    }
    // The last one takes its place: a level's teardown removes thousands, and the order is of no account.
    const std::size_t i = collider->registryIndex_;
    if (i >= colliders_.size() || colliders_[i] != collider)
        return;
    colliders_[i] = colliders_.back();
    colliders_[i]->registryIndex_ = i;
    colliders_.pop_back();
}

void Engine::MarkForDestroy(GameObject* object) {
    if (object->destroyRequested_)
        return;
    object->destroyRequested_ = true;
    UpdateMarks(object, true);
    destroyQueue_.push_back(object);
}

// A destroy takes the tree as it is at the end of the frame: an object moved out of a dying tree before then
// lives on, one moved or created under it goes with it.
void Engine::UpdateMarks(GameObject* object, bool parentMarked) {
    const bool marked = parentMarked || object->destroyRequested_;
    if (marked != object->markedForDestroy_)
        TouchColliders(object);
    object->markedForDestroy_ = marked;
    for (Transform* c : object->transform_.children_)
        UpdateMarks(c->gameObject(), object->markedForDestroy_);
}

void Engine::Destroy(GameObject* object) {
    if (object)
        MarkForDestroy(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->markedForDestroy_)
        return;
    component->markedForDestroy_ = true;
    destroyComponentQueue_.push_back(component);
}

void Engine::DestroyTree(GameObject* object) {
    // Callbacks for the whole tree first, while every object still exists.
    std::vector<GameObject*>& tree = destroyTree_;
    tree.assign(1, object);
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (Transform* c : tree[i]->transform_.children_)
            tree.push_back(c->gameObject());
    for (GameObject* g : tree) {
        for (const auto& comp : g->components_) {
            auto* b = comp->asBehaviour();
            if (!b)
                continue;
            if (b->enableCalled_)
                Disable(b);
            if (b->awoken_)
                b->OnDestroy();
            routines_.StopAll(b);
            routines_.CancelAllInvokes(b);
        }
    }
    // The callbacks may have moved objects into or out of the tree: take it as it is now.
    tree.assign(1, object);
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (Transform* c : tree[i]->transform_.children_)
            tree.push_back(c->gameObject());
    if (object->transform_.parent_) {
        std::erase(object->transform_.parent_->children_, &object->transform_);
        object->transform_.parent_ = nullptr;
    } else if (object->scene_) {
        std::erase(object->scene_->roots_, object);
    }
    // Children first, so that no object outlives its parent.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        std::size_t index = g->engineIndex_;
        std::unique_ptr<GameObject> owned = std::move(objects_[index]);
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->engineIndex_ = index;
        }
        objects_.pop_back();
        g->transform_.children_.clear();
        g->transform_.parent_ = nullptr;
        owned.reset();
    }
}

void Engine::DestroyMarked() {
    // Destroy callbacks may destroy more; a bounded number of rounds keeps a misbehaving callback from
    // spinning.
    for (int round = 0; round < 16 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++round) {
        // The queues and their working copies trade buffers, so that both keep their room.
        std::vector<Ref<Component>>& comps = destroyingComponents_;
        comps.swap(destroyComponentQueue_);
        for (const Ref<Component>& ref : comps) {
            Component* c = ref.get();
            if (!c)
                continue;
            GameObject* go = c->gameObject();
            if (go->markedForDestroy_)
                continue;  // goes with its object
            if (auto* b = c->asBehaviour()) {
                if (b->enableCalled_)
                    Disable(b);
                if (b->awoken_)
                    b->OnDestroy();
            }
            std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        comps.clear();
        std::vector<Ref<GameObject>>& queue = destroyingObjects_;
        queue.swap(destroyQueue_);
        for (const Ref<GameObject>& ref : queue) {
            GameObject* go = ref.get();
            if (!go)
                continue;
            // An object under another one that is being destroyed goes with it.
            bool underDestroyed = false;
            for (Transform* t = go->transform_.parent_; t; t = t->parent_)
                underDestroyed = underDestroyed || t->gameObject()->destroyRequested_;
            if (!underDestroyed)
                DestroyTree(go);
        }
        queue.clear();
    }
    if (behavioursDirty_) {
        std::erase(behaviours_, nullptr);
        behavioursDirty_ = false;
    }
    std::erase_if(scenes_, [this](const std::unique_ptr<Scene>& s) {
        return !s->loaded_ && s->roots_.empty() && s.get() != activeScene_ && s.get() != buildingScene_;
    });
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool Engine::IsSceneRegistered(std::string_view name) const {
    return builders_.count(std::string(name)) > 0;
}

Scene* Engine::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->loaded_ && s->name_ == name)
            return s.get();
    return nullptr;
}

int Engine::loadedSceneCount() const {
    int n = 0;
    for (const auto& s : scenes_)
        if (s->loaded_ && !s->persistent_)
            ++n;
    return n;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (!IsSceneRegistered(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    pendingLoads_.push_back({std::string(name), mode, op});
    return op;
}

Scene* Engine::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (!IsSceneRegistered(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
        return nullptr;
    }
    return BuildScene(name, mode);
}

Scene* Engine::BuildScene(std::string_view name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        for (const auto& s : scenes_)
            if (s->loaded_ && !s->persistent_)
                UnloadScene(s.get());
    }
    auto scene = std::make_unique<Scene>();
    scene->name_ = std::string(name);
    scene->handle_ = nextSceneHandle_++;
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    if (mode == LoadSceneMode::Single)
        activeScene_ = raw;
    Scene* outer = buildingScene_;
    buildingScene_ = raw;
    {
        ConstructionScope scope;
        builders_.at(std::string(name))(*raw);
        raw->loaded_ = true;
        sceneBuilt.Invoke(*raw);
        buildingScene_ = outer;
    }
    return raw;
}

void Engine::UnloadScene(Scene* scene) {
    scene->loaded_ = false;
    for (GameObject* root : scene->roots_)
        MarkForDestroy(root);
}

std::shared_ptr<AsyncOperation> Engine::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    Scene* scene = GetSceneByName(name);
    if (!scene || scene->persistent_) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be unloaded because it is not loaded");
        op->isDone = true;
        return op;
    }
    UnloadScene(scene);
    if (activeScene_ == scene) {
        activeScene_ = nullptr;
        for (const auto& s : scenes_)
            if (s->loaded_ && !s->persistent_) {
                activeScene_ = s.get();
                break;
            }
        if (!activeScene_)
            activeScene_ = scenes_.front().get();
    }
    pendingUnloads_.push_back(op);
    return op;
}

void Engine::ProcessSceneRequests() {
    for (auto& op : pendingUnloads_) {
        op->isDone = true;
        op->progress = 1;
    }
    pendingUnloads_.clear();
    std::vector<PendingLoad> loads;
    loads.swap(pendingLoads_);
    for (PendingLoad& load : loads) {
        BuildScene(load.name, load.mode);
        load.op->isDone = true;
        load.op->progress = 1;
    }
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object)
        return;
    if (object->transform_.parent_) {
        Log::Error("DontDestroyOnLoad only works for root objects: " + object->name());
        return;
    }
    if (!persistentScene_) {
        auto scene = std::make_unique<Scene>();
        scene->name_ = "DontDestroyOnLoad";
        scene->handle_ = nextSceneHandle_++;
        scene->loaded_ = true;
        scene->persistent_ = true;
        persistentScene_ = scene.get();
        scenes_.push_back(std::move(scene));
    }
    if (object->scene_)
        std::erase(object->scene_->roots_, object);
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = persistentScene_;
        for (Transform* c : g->transform_.children_)
            stack.push_back(c->gameObject());
    }
    persistentScene_->roots_.push_back(object);
}

void Engine::RegisterPrefab(std::string path, Prefab::Recipe recipe) {
    std::string key = path;
    prefabs_[key] = std::make_unique<Prefab>(std::move(path), std::move(recipe));
}

const Prefab* Engine::LoadPrefab(std::string_view path) const {
    auto it = prefabs_.find(std::string(path));
    if (it == prefabs_.end()) {
        Log::Error("Resources: nothing at '" + std::string(path) + "'");
        return nullptr;
    }
    return it->second.get();
}

GameObject* Engine::Instantiate(const Prefab* prefab, Transform* parent) {
    if (!prefab)
        return nullptr;
    ConstructionScope scope;
    GameObject* go = prefab->recipe_(parent);
    if (go)
        go->SetPrefab(prefab);
    return go;
}

void Engine::SetApplicationPaused(bool paused) {
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && b->gameObject()->activeInHierarchy())
            b->OnApplicationPause(paused);
}

void Engine::SetApplicationFocus(bool focused) {
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && b->gameObject()->activeInHierarchy())
            b->OnApplicationFocus(focused);
}

void Destroy(GameObject* object) {
    if (Engine* e = Engine::Current())
        e->Destroy(object);
}

void Destroy(Component* component) {
    if (Engine* e = Engine::Current())
        e->Destroy(component);
}

}  // namespace engine
