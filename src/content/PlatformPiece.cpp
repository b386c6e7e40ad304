#include "content/PlatformPiece.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/CelebrationContent.h"
#include "content/CollisionLayers.h"
#include "content/Scenery.h"
#include "content/TrackVisuals.h"
#include "content/WorldPalette.h"
#include "level/CarOrganizer.h"
#include "level/MovingParking.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefab.h"
#include "level/StartToAimPlace.h"
#include "level/Szlaban.h"
#include "level/Train.h"
#include "level/TrainWarning.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/Tuning.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace content {

using namespace engine;

namespace {

// Layout of one piece, in piece-local units (a car is about 2.2 x 4.4).
constexpr float kSpawnZ = 55;
constexpr float kPlatformZ = 76;  // the crossing the camera frames
// The centre of the rail circles and of the parking lot.
constexpr Vector3 kTrackCentre{0, 0, 112};
constexpr std::array<float, 3> kRailRadius{42, 36, 30};  // rail i crosses the road at z = 70, 76, 82
constexpr float kRailTop = 0.3f;
// Just past the spawn point: a shot car must steer early to reach the outer places of the widest lots.
constexpr float kStartToAimZ = 60;
constexpr float kRoadHalfWidth = 4;
// The road out runs from the middle of the lot (hidden under the parking ground) to where the next piece
// begins: 170 ahead of the root when it runs straight on. Its turn is drawn when the platform is set up.
constexpr float kRoadOutLength = 170 - kTrackCentre.z;
// The organiser's volume lies on the road out just before its placement, so that a car standing on the
// placement (up to 2.2 of it in any direction) is clear of the volume: every leaving car drives straight at
// the placement, and all their lines pass through the volume on the way.
constexpr Vector3 kOrganizerVolumeCentre{0, 2, -4.5f}, kOrganizerVolumeSize{9, 4, 3};

// Designer values of one piece; assets/tuning.json may replace them.
struct PieceTuning {
    // Per rail (outer to inner): how long before a train reaches the lane the barrier turns red; at least the
    // time a car needs from the spawn point to get across that rail.
    Vector3 warningSeconds{0.45f, 0.6f, 0.75f};
    // Half the width of the lane the barrier watches: the road and the fan of cars steering to the side
    // places.
    float laneHalfWidth = 9.5f;
    // From the middle of the lot along the road out to the organiser, just past the lot's far edge.
    float organizerDistance = 28.5f;
    // Ground scale per lot size (the disc has radius 26): leaving cars cross the ground until they reach the
    // road out, so it reaches the road out wherever they leave it.
    std::array<float, Parking::kTypeCount> groundScales{0.62f, 0.8f, 0.9f, 0.95f, 0.98f,
                                                        1.0f,  1.0f, 1.0f, 1.05f};
    // The win coins (piece-local), past the rails and before the lot, each on the way of another car of the
    // hand-out order: the first and second car take one each, the fifth and sixth the outer two.
    std::array<Vector3, 4> winCoins{Vector3{-1.6f, 1.2f, 88}, Vector3{1.7f, 1.2f, 91},
                                    Vector3{-6.9f, 1.2f, 88}, Vector3{7.1f, 1.2f, 89.5f}};

    static PieceTuning Load() {
        PieceTuning t;
        t.warningSeconds = Tuning::GetVector3("barrier.warningSeconds", t.warningSeconds);
        t.laneHalfWidth = Tuning::GetFloat("barrier.laneHalfWidth", t.laneHalfWidth);
        t.organizerDistance = Tuning::GetFloat("roadOut.organizerDistance", t.organizerDistance);
        const std::vector<float> scales = Tuning::GetFloats("parking.groundScales", {});
        if (scales.size() == t.groundScales.size())
            std::copy(scales.begin(), scales.end(), t.groundScales.begin());
        else if (!scales.empty())
            Log::Error("tuning: 'parking.groundScales' must hold " + std::to_string(t.groundScales.size()) +
                       " numbers; the built-in values are used");
        for (std::size_t i = 0; i < t.winCoins.size(); ++i)
            t.winCoins[i] = Tuning::GetVector3("winCoins.place" + std::to_string(i), t.winCoins[i]);
        return t;
    }
};

// Train pieces: length along the rail, gap, width, height; locomotives stand taller.
constexpr int kPiecesPerTrain = 8;
constexpr float kPieceLength = 5, kPieceGap = 0.5f, kPieceWidth = 2.6f, kPieceHeight = 3.2f,
                kLocoHeight = 3.8f;
// Near-miss volumes reach this far beyond the solid piece on each side.
constexpr float kNearMissMargin = 1.5f;

// Parking: two blocks (left, right) of two rows (front, back) of eight places.
constexpr float kPlaceSpacing = 2.5f, kPlaceFirstX = 2.25f;
constexpr std::array<float, 2> kRowZ{100, 124};
constexpr float kParkingRadius = 26;

// Places 0-7 left front, 8-15 left back, 16-23 right front, 24-31 right back. Front rows fill first, the
// places nearest the road first, alternating sides.
const std::array<std::string, Parking::kTypeCount> kParkingOrder{
    "0;16",
    "0;16;1;17;2;18",
    "0;16;1;17;2;18;3;19;4;20",
    "0;16;1;17;2;18;3;19;4;20;5;21;6;22",
    "0;16;1;17;2;18;3;19;4;20;5;21;6;22;7;23",
    "0;16;1;17;2;18;3;19;4;20;5;21;6;22;7;23;8;24;9;25",
    "0;16;1;17;2;18;3;19;4;20;5;21;6;22;7;23;8;24;9;25;10;26;11;27",
    "0;16;1;17;2;18;3;19;4;20;5;21;6;22;7;23;8;24;9;25;10;26;11;27;12;28;13;29",
    "0;16;1;17;2;18;3;19;4;20;5;21;6;22;7;23;8;24;9;25;10;26;11;27;12;28;13;29;14;30;15;31",
};

GameObject* Child(const std::string& name, Transform* parent, Vector3 position = {}, float yaw = 0) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    if (yaw != 0)
        go->transform()->SetLocalEulerAngles({0, yaw, 0});
    return go;
}

// A drawn object; the scale lives on the same object, so its renderer's bounds are the shape's.
GameObject* Shape(const std::string& name, Transform* parent, std::shared_ptr<const Mesh> mesh,
                  const std::shared_ptr<Material>& material, Vector3 position, Vector3 scale, float yaw = 0) {
    GameObject* go = Child(name, parent, position, yaw);
    go->transform()->SetLocalScale(scale);
    auto* rend = go->AddComponent<MeshRenderer>();
    rend->mesh = std::move(mesh);
    rend->SetSharedMaterial(material);
    return go;
}

GameObject* Trigger(const std::string& name, Transform* parent, Vector3 position, Vector3 size) {
    GameObject* go = Child(name, parent, position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
    return go;
}

void BuildTrain(const std::string& name, Transform* typeTrans, int type, float radius, float frontAngle) {
    const bool twoWay = Train::twoWays[static_cast<std::size_t>(type)];
    GameObject* train = Child(name, typeTrans);
    const float step = (kPieceLength + kPieceGap) / radius * Mathf::Rad2Deg;
    for (int i = 0; i < kPiecesPerTrain; ++i) {
        const bool loco = i == 0 || (twoWay && i == kPiecesPerTrain - 1);
        const float height = loco ? kLocoHeight : kPieceHeight;
        // Along local +X is the way the train runs at positive speed (growing angles).
        const Vector3 centre{0, kRailTop + height * 0.5f, radius};
        const Vector3 size{kPieceLength, height, kPieceWidth};
        GameObject* piece = Child((loco ? "Locomotive" : "Wagon") + std::to_string(i), train->transform(), {},
                                  frontAngle - step * static_cast<float>(i));
        auto* solid = piece->AddComponent<BoxCollider>();
        solid->SetCenter(centre);
        solid->SetSize(size);
        piece->SetLayer(kTrainLayer);
        GameObject* nearMiss = Child("NearMiss", piece->transform());
        nearMiss->SetLayer(kTrainLayer);
        auto* volume = nearMiss->AddComponent<BoxCollider>();
        volume->SetCenter(centre);
        volume->SetSize(size + Vector3{2, 2, 2} * kNearMissMargin);
        volume->SetTrigger(true);
        // The leading locomotives carry the warning volumes; the holder lays them out from its speed.
        const char* warning =
            i == 0 ? Brivo::TrainWarning::kAheadName : (loco ? Brivo::TrainWarning::kBehindName : nullptr);
        for (std::size_t k = 0; warning && k < Brivo::TrainWarning::kVolumesPerEnd; ++k) {
            GameObject* ahead = Child(warning, piece->transform());
            ahead->SetLayer(kTrainWarningLayer);
            auto* box = ahead->AddComponent<BoxCollider>();
            box->SetCenter(centre);
            box->SetSize({kPieceLength, height, kPieceWidth});
            box->SetTrigger(true);
            ahead->SetActive(false);
        }
    }
}

Train* BuildHolder(int rail, Transform* parent, const PieceTuning& tuning) {
    GameObject* holder =
        Child("Trains" + std::to_string(rail), parent, kTrackCentre - Vector3{0, 0, kPlatformZ});
    holder->AddComponent<Rigidbody>();
    auto* train = holder->AddComponent<Train>();
    const std::array<float, 3> lead{tuning.warningSeconds.x, tuning.warningSeconds.y,
                                    tuning.warningSeconds.z};
    holder->AddComponent<Brivo::TrainWarning>()->leadSeconds = lead[static_cast<std::size_t>(rail)];
    const float radius = kRailRadius[static_cast<std::size_t>(rail)];
    for (int type = 0; type < 4; ++type) {
        GameObject* typeObject = Child("Type" + std::to_string(type), holder->transform());
        // Train A and B on opposite sides of the circle, each rail's pair offset so they rarely meet at once.
        const float front = 200.0f + 40.0f * static_cast<float>(rail);
        BuildTrain("TrainA", typeObject->transform(), type, radius, front);
        BuildTrain("TrainB", typeObject->transform(), type, radius, front + 180.0f);
        // The four types share the rail: only the one the holder picks is ever switched on.
        typeObject->SetActive(false);
    }
    // The pieces are dressed when the holder keeps them.
    train->dressPiece = [radius](GameObject* piece, int type, int, int i) {
        const bool loco =
            i == 0 || (Train::twoWays[static_cast<std::size_t>(type)] && i == kPiecesPerTrain - 1);
        const float height = loco ? kLocoHeight : kPieceHeight;
        BuildTrainPieceLook(
            piece, {type, radius, kRailTop, {kPieceLength, height, kPieceWidth}, loco, loco && i > 0});
    };
    return train;
}

void BuildRail(int rail, Transform* parent, Brivo::Platform* platform) {
    const float r = kRailRadius[static_cast<std::size_t>(rail)];
    GameObject* railObject =
        Child("Rail" + std::to_string(rail), parent, kTrackCentre - Vector3{0, 0, kPlatformZ});
    Shape("Track", railObject->transform(), TrackMesh(r, kRailTop), TrackMaterial(), {}, {1, 1, 1});
    platform->rails.push_back(railObject);
}

void BuildGround(Transform* parent, Brivo::Platform* platform) {
    const WorldMaterials& c = World();
    // Wider variants reach under the outer rails; each lies a little lower so the narrower one shows on top.
    const std::array<float, 3> halfWidth{34, 40, 47};
    for (int i = 0; i < 3; ++i) {
        const float top = -0.02f * static_cast<float>(i);
        GameObject* size =
            Shape("PlatformSize" + std::to_string(i), parent, Mesh::Box(), c.ground[i],
                  {0, top - 0.5f, 85 - kPlatformZ}, {2 * halfWidth[static_cast<std::size_t>(i)], 1, 185});
        platform->platformSizes.push_back(size);
    }
    Shape("Road", parent, Mesh::Box(), c.road, {0, 0.02f, 46 - kPlatformZ}, {2 * kRoadHalfWidth, 0.04f, 92});
    for (int i = 0; i < 9; ++i)
        Shape("RoadLine", parent, Mesh::Box(), c.roadLine, {0, 0.05f, 5.0f + 10.0f * i - kPlatformZ},
              {0.3f, 0.02f, 4});
    for (float side : {-1.0f, 1.0f})
        Shape("RoadEdge", parent, Mesh::Box(), c.roadLine,
              {side * (kRoadHalfWidth - 0.35f), 0.05f, 46 - kPlatformZ}, {0.18f, 0.02f, 92});
}

void BuildBarrier(Transform* parent, Brivo::Platform* platform, const PieceTuning& tuning) {
    // The barrier's own trigger box (centre (0, 3, -5), size (10, 5, 10) in its units) is stretched by the
    // object's scale over the lane cars cross the rails in: the fan of car paths across, every rail crossing
    // (z 68 to 84) along. Trains carry warning volumes ahead of them, so the box itself need not reach out
    // along the rails.
    const Vector3 scale{2 * tuning.laneHalfWidth / 10, 1, 1.6f};
    GameObject* barrier = Child("Szlaban", parent, {0, 0, 84 - kPlatformZ});
    barrier->transform()->SetLocalScale(scale);
    // The post, arm and lights stand beside the road at a scale of their own.
    constexpr float kLookScale = 1.6f;
    GameObject* look = Child("Look", barrier->transform(), {5 / scale.x, 0, 0});
    look->transform()->SetLocalScale({kLookScale / scale.x, kLookScale / scale.y, kLookScale / scale.z});
    const float postZ = (66 - 84) / kLookScale;
    GameObject* joint = Child("Joint", look->transform(), {0, 2.2f, postZ});
    // Closed, the arm lies across the road (toward -X); the open rotation (0, 0, -90) lifts it upright.
    auto* szlaban = barrier->AddComponent<Brivo::Szlaban>();
    barrier->SetLayer(kBarrierLayer);
    szlaban->joint = joint->transform();
    BuildBarrierLook(look->transform(), joint->transform(), postZ, szlaban);
    platform->szlaban = barrier;
}

void BuildParking(Transform* parent, Brivo::Platform* platform, const PieceTuning& tuning) {
    const WorldMaterials& c = World();
    const Vector3 centre = kTrackCentre - Vector3{0, 0, kPlatformZ};
    // The ground disc is what InitParking scales; the places start below it and are lifted out on creation.
    GameObject* ground = Child("ParkingGround", parent, centre);
    Shape("Disc", ground->transform(), Mesh::Cylinder(48), c.parking, {0, 0.03f, 0},
          {2 * kParkingRadius, 0.06f, 2 * kParkingRadius});
    GameObject* parkingObject = Child("Parking", ground->transform());
    for (int block = 0; block < 2; ++block) {
        GameObject* blockObject = Child(block == 0 ? "Left" : "Right", parkingObject->transform());
        for (int row = 0; row < 2; ++row) {
            GameObject* rowObject = Child(row == 0 ? "Front" : "Back", blockObject->transform());
            for (int m = 0; m < 8; ++m) {
                const float side = block == 0 ? -1.0f : 1.0f;
                const float x = side * (kPlaceFirstX + kPlaceSpacing * static_cast<float>(m));
                const float z = kRowZ[static_cast<std::size_t>(row)] - kTrackCentre.z;
                // Cars park nose out toward the aisle between the rows.
                GameObject* place = Child("Place" + std::to_string(m), rowObject->transform(), {x, 0.1f, z},
                                          row == 0 ? 180.0f : 0.0f);
                for (float lineX : {-1.25f, 1.25f})
                    Shape("Line", place->transform(), Mesh::Box(), c.parkingLine, {lineX, 0, 0},
                          {0.12f, 0.02f, 4.6f});
            }
        }
    }
    auto* parking = parkingObject->AddComponent<Parking>();
    for (int t = 0; t < Parking::kTypeCount; ++t) {
        parking->parkingTypeOrder[static_cast<std::size_t>(t)] = kParkingOrder[static_cast<std::size_t>(t)];
        parking->parkingTypeScale[static_cast<std::size_t>(t)] =
            tuning.groundScales[static_cast<std::size_t>(t)];
    }
    GameObject* margin = Shape("ParkingMargin", parent, Mesh::ArcStrip(29, 30, 0, 360, 96, 0.08f), c.margin,
                               centre + Vector3{0, 0.04f, 0}, {1, 1, 1});
    parking->parkingMarginToScale = margin->transform();
    platform->parking = parking;
    platform->movingParking = ground;
    // Bobs about where the ground lies, should a platform ask for it.
    auto* moving = ground->AddComponent<Brivo::MovingParking>();
    moving->pos0 = centre;
    moving->pos1 = centre + Vector3{0, 0.049f, 0};
}

void BuildFireworks(Transform* parent, Brivo::Platform* platform) {
    platform->platformParticles =
        content::BuildFireworks(parent, kTrackCentre - Vector3{0, 0, kPlatformZ}, kParkingRadius);
}

}  // namespace

GameObject* BuildPlatformPiece(Transform* parent) {
    const PieceTuning tuning = PieceTuning::Load();
    GameObject* root = GameObject::Create("ScenePrefab", parent);
    auto* piece = root->AddComponent<ScenePrefab>();
    GameObject* platformObject = Child("Platform", root->transform(), {0, 0, kPlatformZ});
    auto* platform = platformObject->AddComponent<Brivo::Platform>();
    Transform* p = platformObject->transform();

    BuildGround(p, platform);
    BuildScenery(p);
    for (int rail = 0; rail < 3; ++rail)
        BuildRail(rail, p, platform);
    for (int rail = 0; rail < 3; ++rail)
        platform->trains1.emplace_back(BuildHolder(rail, p, tuning));
    BuildBarrier(p, platform, tuning);
    BuildParking(p, platform, tuning);
    BuildFireworks(p, platform);

    platform->carSpawnPoint = Child("CarSpawnPoint", p, {0, 0, kSpawnZ - kPlatformZ})->transform();
    GameObject* aim =
        Trigger("StartToAimPlace", p, {0, 2, kStartToAimZ - kPlatformZ}, {2 * kRoadHalfWidth + 2, 4, 1});
    aim->AddComponent<Brivo::StartToAimPlace>();
    aim->SetLayer(kCarTriggerLayer);

    // The road out turns about the middle of the lot, and everything on it turns with it: the strip (along
    // its local -Z), the organiser that catches the leaving cars, and the end marker where the next piece's
    // road begins, so the two roads meet edge to edge whatever the turn.
    GameObject* roadOut = Child("RoadOut", p, kTrackCentre - Vector3{0, 0, kPlatformZ}, 180);
    Shape("RoadOutStrip", roadOut->transform(), Mesh::Box(), World().road, {0, 0.02f, -kRoadOutLength / 2},
          {2 * kRoadHalfWidth, 0.04f, kRoadOutLength});
    platform->roadOut = roadOut->transform();
    // The organiser faces along the road out; leaving cars glide to it and on to the next queue from there.
    // A car handed on starts its glide on the placement and may be shot from there while driving forward:
    // were it still inside the volume, the organiser would catch it again and its place would never fill.
    GameObject* organizer = Trigger("CarOrganizer", roadOut->transform(), {0, 0, -tuning.organizerDistance},
                                    kOrganizerVolumeSize);
    organizer->transform()->SetLocalEulerAngles({0, 180, 0});
    organizer->GetComponent<BoxCollider>()->SetCenter(kOrganizerVolumeCentre);
    organizer->SetLayer(kCarTriggerLayer);
    organizer->AddComponent<Brivo::CarOrganizer>();
    platform->carOrganizer = organizer;
    GameObject* end = Child("endTrans", roadOut->transform(), {0, 0, -kRoadOutLength}, 180);
    piece->endTrans = end->transform();

    for (const Vector3 place : tuning.winCoins)
        platform->winCoinPlaces.push_back(
            Child("WinCoinPlace", p, place - Vector3{0, 0, kPlatformZ})->transform());
    return root;
}

}  // namespace content
