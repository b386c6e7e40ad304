// The barrier's light against the trains, frame by frame, on built levels with every platform's trains
// running: whenever a train piece is in the lane where cars cross the rails the light is red, it has been red
// for at least the time a car sent from the spawn point needs to get across that rail, and it does not stay
// red through a long quiet spell. The lane and the crossing times come from the bot's model of a car's drive
// to every parking place, not from the barrier's geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "level/LevelTestKit.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/StartToAimPlace.h"
#include "level/Szlaban.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Tuning.h"
#include "platform/physics/Collider.h"

namespace level::test {
namespace {

using engine::Vector3;

constexpr float kCarsSpeed = 50;  // the cannon's
constexpr float kCarHalfWidth = 1.1f, kCarHalfLength = 2.2f;
constexpr float kStartRotateTrigger = 10;  // a car's parking slide begins this close to its place
constexpr float kFrame = 1.0f / 60;
// With no piece in the lane for this long, the light must have shown green in between: enough for the
// longest warning, the longest delay and the slowest train to clear the barrier's volume.
constexpr float kQuietSpell = 2.5f;

// A rectangle in the platform's ground plane (x across the road, z along it).
struct Rect {
    float cx, cz, hx, hz;
};
// A train piece's box in the same plane: centre, unit axes and half sizes along them.
struct Box2 {
    float cx, cz, ux, uz, vx, vz, hu, hv;
};

bool Overlaps(const Rect& a, const Box2& b) {
    const float dx = b.cx - a.cx, dz = b.cz - a.cz;
    const auto separated = [&](float nx, float nz) {
        const float ra = a.hx * std::fabs(nx) + a.hz * std::fabs(nz);
        const float rb = b.hu * std::fabs(b.ux * nx + b.uz * nz) + b.hv * std::fabs(b.vx * nx + b.vz * nz);
        return std::fabs(dx * nx + dz * nz) > ra + rb;
    };
    return !separated(1, 0) && !separated(0, 1) && !separated(b.ux, b.uz) && !separated(b.vx, b.vz);
}

// Where cars cross one rail: the lane across it, and how long a car needs from its shot to be past it.
struct Crossing {
    Rect lane{};
    float crossSeconds = 0;
};

class BarrierWarningTest : public LevelFixture {
  protected:
    BarrierWarningTest() {
        std::string error;
        EXPECT_TRUE(engine::Tuning::Load(std::string(BRIVO_SOURCE_DIR) + "/assets/tuning.json", error))
            << error;
    }
    ~BarrierWarningTest() override { engine::Tuning::Clear(); }

    // The crossing of rail `rail` (its holder's circle) by cars driven to every place of the biggest lot.
    static Crossing CrossingOf(const Brivo::Platform& p, const Train& holder) {
        const engine::Transform* frame = p.transform();
        const engine::BoxCollider* piece = nullptr;
        for (const auto& pieces : {&holder.childsA, &holder.childsB})
            for (const auto& ref : *pieces)
                if (ref && !piece)
                    piece = ref->GetComponent<engine::BoxCollider>();
        const Vector3 centre = frame->InverseTransformPoint(holder.transform()->position());
        const float radius = std::fabs(piece->center().z);
        const float bandHalf = piece->size().z * 0.5f;
        const float railZ = centre.z - radius;

        const engine::Transform* spawn = p.carSpawnPoint;
        const auto* aim = p.GetComponentInChildren<Brivo::StartToAimPlace>();
        const float aimAfter =
            Vector3::Dot(aim->transform()->position() - spawn->position(), spawn->forward());
        Crossing c;
        c.lane = {0, railZ, 0, bandHalf};
        for (const engine::Transform* place : p.parking->allPlaces()) {
            const app::Autoplay::CarPath path =
                app::Autoplay::PredictPath(spawn->position(), spawn->rotation(), kCarsSpeed,
                                           place->position(), aimAfter, kStartRotateTrigger);
            for (std::size_t i = 1; i < path.count; ++i) {
                const Vector3 at = frame->InverseTransformPoint(path.points[i]);
                Vector3 heading = at - frame->InverseTransformPoint(path.points[i - 1]);
                heading.y = 0;
                heading = heading.normalized();
                const Vector3 side{heading.z, 0, -heading.x};
                bool onRail = false;
                for (const float f : {-1.0f, 1.0f}) {
                    for (const float s : {-1.0f, 1.0f}) {
                        const Vector3 corner =
                            at + heading * (f * kCarHalfLength) + side * (s * kCarHalfWidth);
                        if (std::fabs(corner.z - railZ) <= bandHalf) {
                            onRail = true;
                            c.lane.hx = std::max(c.lane.hx, std::fabs(corner.x));
                        }
                    }
                }
                if (onRail)
                    c.crossSeconds =
                        std::max(c.crossSeconds, app::Autoplay::kStep * static_cast<float>(i + 1));
            }
        }
        return c;
    }

    static Box2 PieceBox(const engine::Transform* frame, const engine::GameObject& piece) {
        const auto* box = piece.GetComponent<engine::BoxCollider>();
        const engine::Transform* t = piece.transform();
        const Vector3 c = frame->InverseTransformPoint(t->TransformPoint(box->center()));
        const Vector3 u = frame->InverseTransformDirection(t->right());
        const Vector3 v = frame->InverseTransformDirection(t->forward());
        const Vector3 scale = t->lossyScale();
        return {c.x,
                c.z,
                u.x,
                u.z,
                v.x,
                v.z,
                box->size().x * 0.5f * std::fabs(scale.x),
                box->size().z * 0.5f * std::fabs(scale.z)};
    }
};

struct Coverage {
    int entriesFromLeft = 0, entriesFromRight = 0, reversals = 0, twoWayEntries = 0;
};

TEST_F(BarrierWarningTest, LightIsRedInTimeAndWhileAnyPieceIsInTheLane) {
    Coverage seen;
    // Early levels with slow trains, two-way trains from level 5, reversing ones past level 18, the fastest
    // trains from level 106 on.
    for (const int level : {1, 6, 13, 24, 47, 90, 120}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ScenePrefabsManager* layout = BuildLevel(level);
        ASSERT_NE(layout, nullptr);
        struct Watch {
            Brivo::Platform* platform;
            Brivo::Szlaban* barrier;
            std::vector<std::pair<const Train*, Crossing>> rails;
            std::vector<bool> occupied;
            std::vector<float> velocity;
            float redSince = -1;
            float clearSince = 0;
            bool greenSinceClear = true;
        };
        std::vector<Watch> watches;
        for (Brivo::Platform* p : layout->levelPlatforms) {
            p->EnableObjects();
            Watch w{p, p->szlaban->GetComponent<Brivo::Szlaban>(), {}, {}, {}};
            for (const auto& holder : p->trains1)
                if (holder && holder->trainTypeID >= 0)
                    w.rails.emplace_back(holder.get(), CrossingOf(*p, *holder));
            w.occupied.assign(w.rails.size(), false);
            for (const auto& rail : w.rails)
                w.velocity.push_back(rail.first->trainVelocity.y);
            watches.push_back(std::move(w));
        }
        const float start = engine::Time::unscaledTime();
        for (Watch& w : watches)
            w.clearSince = start;
        for (int frame = 0; frame < 20 * 60; ++frame) {
            Step();
            const float now = engine::Time::unscaledTime();
            for (Watch& w : watches) {
                const bool red = !w.barrier->IsGreen();
                if (!red)
                    w.redSince = -1;
                else if (w.redSince < 0)
                    w.redSince = now;
                bool anyOccupied = false;
                for (std::size_t r = 0; r < w.rails.size(); ++r) {
                    const Train& train = *w.rails[r].first;
                    const Crossing& crossing = w.rails[r].second;
                    if (train.trainVelocity.y * w.velocity[r] < 0)
                        ++seen.reversals;
                    w.velocity[r] = train.trainVelocity.y;
                    bool occupied = false;
                    float across = 0;
                    for (const auto* pieces : {&train.childsA, &train.childsB}) {
                        for (const auto& ref : *pieces) {
                            if (!ref || !ref->activeInHierarchy())
                                continue;
                            const Box2 b = PieceBox(w.platform->transform(), *ref);
                            if (Overlaps(crossing.lane, b)) {
                                occupied = true;
                                across = b.cx;
                            }
                        }
                    }
                    if (occupied && !w.occupied[r] && now > start + 1.5f) {
                        // The piece came into the lane: the light must have been red long enough.
                        EXPECT_GE(w.redSince, 0.0f) << "green as a train reached the lane, frame " << frame;
                        if (w.redSince >= 0) {
                            EXPECT_GE(now - w.redSince, crossing.crossSeconds - kFrame)
                                << "the warning came late, frame " << frame << ", lane at z "
                                << crossing.lane.cz;
                        }
                        (across < 0 ? seen.entriesFromLeft : seen.entriesFromRight) += 1;
                        seen.twoWayEntries +=
                            Train::twoWays[static_cast<std::size_t>(train.trainTypeID)] ? 1 : 0;
                    }
                    if (occupied && !red) {
                        ADD_FAILURE() << "green while a train is in the lane, frame " << frame;
                        return;
                    }
                    w.occupied[r] = occupied;
                    anyOccupied |= occupied;
                }
                if (anyOccupied) {
                    w.clearSince = now;
                    w.greenSinceClear = false;
                } else {
                    w.greenSinceClear |= !red;
                    if (now - w.clearSince > kQuietSpell && !w.greenSinceClear) {
                        ADD_FAILURE()
                            << "still red " << kQuietSpell << " s after the lane cleared, frame " << frame;
                        return;
                    }
                }
            }
        }
        e.UnloadSceneAsync(Brivo::LevelManager::kLevelsScene);
        Step(2);
    }
    // Trains came from both sides, two-way trains among them, and some reversed on the way.
    EXPECT_GT(seen.entriesFromLeft, 10);
    EXPECT_GT(seen.entriesFromRight, 10);
    EXPECT_GT(seen.twoWayEntries, 5);
    EXPECT_GT(seen.reversals, 3);
}

}  // namespace
}  // namespace level::test
