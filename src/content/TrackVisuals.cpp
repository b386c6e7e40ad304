/*
 * Builds the visible geometry of the railway: the circular track, the train pieces and the
 * level-crossing barrier with its signal. Track and trains share one convention: the origin is the
 * circle's centre, and things are modelled out at the radius, so a yaw alone moves a piece along
 * the rails. BuildTrainLook strings pieces together by yaw and has BuildTrainPieceLook dress each
 * one. Track meshes, train bodies and materials are made on first use and then shared.
 * BuildBarrierLook also hands its signal glows to the Szlaban, with red showing at first.
 */
#include "content/TrackVisuals.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "content/AlternatingBlink.h"
#include "content/BlobShadow.h"
#include "content/Materials.h"
#include "content/Shapes.h"
#include "level/Szlaban.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace content {

using namespace engine;

namespace {

constexpr float kGauge = 1.5f;  // between the rails' centres
constexpr float kRailWidth = 0.22f;
constexpr float kSleeperSpacing = 1.25f, kSleeperLength = 3.1f, kSleeperWidth = 0.5f, kSleeperHeight = 0.14f;
// The bed reaches 0.55 past each sleeper end, since a sleeper extends only 1.55 from the centre
// line.
constexpr float kBedHalfWidth = 2.1f, kBedHeight = 0.1f;
constexpr int kRailSegments = 144;

constexpr Color kBallast = Color::Hex(0xB9AE9C), kBallastEdge = Color::Hex(0xA39784);
constexpr Color kSleeper = Color::Hex(0x8C6B52), kRailSide = Color::Hex(0x5A5E6A),
                kRailTop = Color::Hex(0xD3D8E0);

// Angle 0 lies on +Z and grows toward +X, so 90 degrees gives (radius, y, 0). This is the same
// sense as a yaw, which lets sleepers and train pieces use their angle as their rotation.
Vector3 OnCircle(float radius, float degrees, float y) {
    const float a = degrees * Mathf::Deg2Rad;
    return {radius * std::sin(a), y, radius * std::cos(a)};
}

Vector3 Radial(float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

// A band between two radii from y0 to y1 with its top and both walls, in the builder's colour; the top in
// `top` when given.
void Band(MeshBuilder& b, float inner, float outer, float y0, float y1, Color side, Color top) {
    // Sets the builder's colour itself and leaves it at side, so a caller must set its own colour
    // before adding more. No underside is built. The last segment ends at 360 degrees and so meets
    // the first.
    for (int i = 0; i < kRailSegments; ++i) {
        const float a0 = 360.0f * static_cast<float>(i) / kRailSegments;
        const float a1 = 360.0f * static_cast<float>(i + 1) / kRailSegments;
        const float mid = (a0 + a1) * 0.5f;
        b.SetColor(top);
        b.Quad(OnCircle(inner, a0, y1), OnCircle(outer, a0, y1), OnCircle(outer, a1, y1),
               OnCircle(inner, a1, y1), Vector3::up());
        b.SetColor(side);
        // Each wall segment gets one flat normal, taken at its middle angle; the inner wall's is
        // negated to face the centre.
        b.Quad(OnCircle(outer, a0, y0), OnCircle(outer, a1, y0), OnCircle(outer, a1, y1),
               OnCircle(outer, a0, y1), Radial(mid));
        b.Quad(OnCircle(inner, a0, y0), OnCircle(inner, a1, y0), OnCircle(inner, a1, y1),
               OnCircle(inner, a0, y1), -Radial(mid));
    }
}

struct TrainMaterials {
    std::array<std::shared_ptr<Material>, kTrainTypes> wagon, loco, stripe, roof;
    std::shared_ptr<Material> chassis, cabRoof, glass, lamp, wheel;
};

const TrainMaterials& Trains() {
    // Built on the first call and kept for the whole run. Pieces of the same type are given the
    // same Material objects, so changing one in place would affect them all.
    static const TrainMaterials m = [] {
        TrainMaterials t;
        // Wagons in the soft colours of the set, locomotives in deeper ones, each with a stripe that
        // stands out on it.
        const std::array<std::uint32_t, kTrainTypes> wagons{0xF28482, 0x84A5F2, 0x7FC8A9, 0xF2C46D};
        const std::array<std::uint32_t, kTrainTypes> locos{0xC0392B, 0x2E5AAC, 0x2E8B6E, 0xD98E04};
        const std::array<std::uint32_t, kTrainTypes> stripes{0xFFE082, 0xFFFFFF, 0xFFF3C4, 0x5D4037};
        for (std::size_t i = 0; i < kTrainTypes; ++i) {
            t.wagon[i] = MakeMaterial("Wagon", Color::Hex(wagons[i]), Glossy(0.15f));
            t.loco[i] = MakeMaterial("Locomotive", Color::Hex(locos[i]), Glossy(0.2f));
            t.stripe[i] = MakeMaterial("TrainStripe", Color::Hex(stripes[i]), Glossy(0.1f));
            // Seen from above the roof is most of a wagon: a paler shade of its own colour.
            t.roof[i] =
                MakeMaterial("TrainRoof", Color::Lerp(Color::Hex(wagons[i]), Color::white(), 0.45f), Matte());
        }
        t.chassis = MakeMaterial("TrainChassis", Color::Hex(0x3B3B46), Matte());
        t.wheel = MakeMaterial("TrainWheel", Color::Hex(0x2A2A33), Matte());
        t.cabRoof = MakeMaterial("TrainCabRoof", Color::Hex(0xEDEAF2), Matte());
        t.glass = MakeMaterial("TrainGlass", Color::Hex(0x2F3A4E), Glossy(0.55f));
        Surface lamp = Matte();
        lamp.emission = 0.9f;
        t.lamp = MakeMaterial("TrainLamp", Color::Hex(0xFFF4C2), lamp);
        return t;
    }();
    return m;
}

// The piece's own body: a beveled box out on the circle, one mesh per radius and kind.
std::shared_ptr<const Mesh> BodyMesh(float radius, Vector3 centre, Vector3 size, bool loco) {
    static std::map<std::pair<int, bool>, std::shared_ptr<const Mesh>> cache;
    // The key holds the radius in tenths and the kind, not centre or size, so those count only
    // when the mesh is first built. Pieces sharing a key therefore need the same size and rail
    // height. A new key starts as a null entry that is filled below through the reference.
    auto& mesh = cache[{static_cast<int>(std::lround(radius * 10)), loco}];
    if (!mesh) {
        MeshBuilder b;
        b.BeveledBox(centre, size, 0.28f);
        mesh = Mesh::Custom(
            std::string("TrainBody") + (loco ? "L" : "W") + std::to_string(static_cast<int>(radius)),
            b.Finish());
    }
    return mesh;
}

}  // namespace

std::shared_ptr<const Mesh> TrackMesh(float radius, float railTop) {
    static std::map<std::pair<int, int>, std::shared_ptr<const Mesh>> cache;
    // Radius is keyed to hundredths and rail height to thousandths, so float noise doesn't cause a
    // second copy. As above, the reference is to the map's own entry, and assigning mesh at the
    // end stores it.
    auto& mesh =
        cache[{static_cast<int>(std::lround(radius * 100)), static_cast<int>(std::lround(railTop * 1000))}];
    if (mesh)
        return mesh;
    MeshBuilder b;
    Band(b, radius - kBedHalfWidth, radius + kBedHalfWidth, 0, kBedHeight, kBallastEdge, kBallast);
    const float sleeperTop = kBedHeight + kSleeperHeight;
    // Rounding to a whole number lets the spacing give way slightly instead of leaving an odd gap
    // where the circle closes. A radius of 20 gives 125.66 / 1.25 = 100.5, so 101 sleepers about
    // 1.244 apart.
    const int sleepers = static_cast<int>(std::lround(2 * Mathf::PI * radius / kSleeperSpacing));
    b.SetColor(kSleeper);
    for (int i = 0; i < sleepers; ++i) {
        const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(sleepers);
        const Vector3 centre = OnCircle(radius, angle, kBedHeight + kSleeperHeight * 0.5f);
        // Across the rails: along the radius, so a yaw of the sleeper's angle turns its long side outward.
        b.Box(centre, {kSleeperWidth, kSleeperHeight, kSleeperLength}, angle, false);
    }
    for (float side : {-0.5f, 0.5f}) {
        const float r = radius + side * kGauge;
        // The rail starts 0.02 below the sleeper tops so that no gap shows. railTop has to lie
        // above that start, 0.22, or the walls turn upside down.
        Band(b, r - kRailWidth * 0.5f, r + kRailWidth * 0.5f, sleeperTop - 0.02f, railTop, kRailSide,
             kRailTop);
    }
    mesh = Mesh::Custom("Track" + std::to_string(static_cast<int>(radius)), b.Finish());
    return mesh;
}

const std::shared_ptr<Material>& TrackMaterial() {
    // White with vertex colours on, so ballast, sleepers and rails keep the colours set in
    // TrackMesh while the whole track needs just one material.
    static const std::shared_ptr<Material> material = [] {
        Surface s;
        s.lighting = Surface::Lighting::VertexLit;
        s.vertexColor = true;
        return MakeMaterial("Track", Color::white(), s);
    }();
    return material;
}

void BuildTrainPieceLook(GameObject* piece, const TrainPieceLook& look) {
    const TrainMaterials& m = Trains();
    // Wraps a type outside the range, even a negative one, so it can't index past the material
    // arrays.
    const std::size_t type = static_cast<std::size_t>(look.type) % kTrainTypes;
    const float r = look.radius, base = look.railTop, length = look.size.x, width = look.size.z;
    const float top = base + look.size.y;
    Transform* t = piece->transform();
    // Along the rail: +1 toward the piece's front.
    const float ahead = look.facingBack ? -1.0f : 1.0f;
    // Places a part at the track radius. Only the distance along the rail flips for a piece facing
    // back; height and radius stay.
    const auto at = [&](float along, float y) { return Vector3{along * ahead, y, r}; };

    const float chassisTop = base + 0.7f;
    // Centred 0.42 up and 0.56 high, the chassis ends at base + 0.7, exactly where the body
    // begins.
    Part("Chassis", t, Mesh::Box(), m.chassis, at(0, base + 0.42f), {length - 0.5f, 0.56f, width - 0.5f});
    // The turn by 90 degrees about X lays the wheel's Y axis across the track, which is why the
    // width stands in the Y scale. The height of 0.42 is half the 0.84 scale, to rest the wheels
    // on the rail top.
    for (float along : {-length * 0.3f, length * 0.3f})
        Part("Wheels", t, WheelMesh(), m.wheel, at(along, base + 0.42f), {0.84f, width - 0.3f, 0.84f},
             {90, 0, 0});

    auto* body = piece->AddComponent<MeshRenderer>();
    if (!look.locomotive) {
        // Leaves room for the roof: 0.36 high and centred 0.17 above bodyTop, it sinks 0.01 into
        // the body and ends at top.
        const float bodyTop = top - 0.35f;
        const Vector3 bodySize{length - 0.1f, bodyTop - chassisTop, width - 0.1f};
        body->mesh = BodyMesh(r, at(0, (chassisTop + bodyTop) * 0.5f), bodySize, false);
        body->SetSharedMaterial(m.wagon[type]);
        // Glass and stripe are wider than the body, by 0.06 and 0.05 a side, so they stand proud
        // of its walls instead of vanishing inside. The glass is shorter than the body, so the
        // ends show none.
        Part("Windows", t, Mesh::Box(), m.glass, at(0, bodyTop - 0.62f),
             {length - 0.9f, 0.7f, width + 0.02f});
        Part("Stripe", t, Mesh::Box(), m.stripe[type], at(0, chassisTop + 0.5f),
             {length - 0.04f, 0.18f, width});
        Part("Roof", t, TrainRoofMesh(), m.roof[type], at(0, bodyTop + 0.17f),
             {length - 0.2f, 0.36f, width - 0.14f});
    } else {
        // A long hood with the cab at the front: the cab rises to the full height, the hood stays lower.
        const float hoodTop = base + look.size.y * 0.62f;
        const Vector3 hoodSize{length - 0.1f, hoodTop - chassisTop, width - 0.3f};
        body->mesh = BodyMesh(r, at(-0.05f, (chassisTop + hoodTop) * 0.5f), hoodSize, true);
        body->SetSharedMaterial(m.loco[type]);
        // Puts the cab's front 0.05 short of the piece's end. For a length of 10 the cab is 4
        // long, centred at 2.95, and spans 0.95 to 4.95; the hood ends at 4.9, just behind the
        // cab's face.
        const float cabLength = length * 0.4f, cabAlong = length * 0.5f - cabLength * 0.5f - 0.05f;
        const float cabTop = top - 0.3f;
        Part("Cab", t, RoundedBox(), m.loco[type], at(cabAlong, (chassisTop + cabTop) * 0.5f),
             {cabLength, cabTop - chassisTop, width - 0.06f});
        // Shifted 0.05 forward, the glass stands 0.07 out of the cab's front and 0.02 out of its
        // sides, while its rear edge stays hidden inside the cab.
        Part("CabWindows", t, Mesh::Box(), m.glass, at(cabAlong + 0.05f, cabTop - 0.5f),
             {cabLength + 0.04f, 0.62f, width - 0.02f});
        Part("CabRoof", t, TrainRoofMesh(), m.cabRoof, at(cabAlong, cabTop + 0.15f),
             {cabLength + 0.1f, 0.3f, width});
        // Only 0.02 proud of the hood on each side and narrower than the cab, so the stripe
        // disappears where the cab begins.
        Part("Stripe", t, Mesh::Box(), m.stripe[type], at(-0.05f, chassisTop + 0.45f),
             {length - 0.06f, 0.24f, width - 0.26f});
        Part("Vent", t, Mesh::Box(), m.chassis, at(-length * 0.22f, hoodTop + 0.1f),
             {length * 0.32f, 0.2f, width * 0.5f});
        // Two lamps either side of the centre line. at() fixes the radius, so the position is
        // written out here and has to apply ahead itself.
        for (float side : {-0.55f, 0.55f})
            Part("Headlight", t, Mesh::Box(), m.lamp,
                 Vector3{(length * 0.5f + 0.02f) * ahead, chassisTop + 0.55f, r + side},
                 {0.08f, 0.3f, 0.34f});
    }
    // Lies just above the ballast top of 0.1 and reaches 0.5 past each end of the piece and 0.65
    // past each side.
    AddBlobShadow(t, {0, 0.16f, r}, {length + 1.0f, width + 1.3f});
}

GameObject* BuildTrainLook(int type, float radius, float frontAngle, int wagons, Transform* parent) {
    GameObject* train = GameObject::Create("TrainLook", parent);
    const bool twoWay = Train::twoWays[static_cast<std::size_t>(type) % kTrainTypes];
    // wagons doesn't count locomotives: a one-way train adds one in front, a two-way train another
    // at the tail. Zero wagons still gives a train of locomotives only.
    const int pieces = wagons + (twoWay ? 2 : 1);
    const TrainPieceLook base;
    // Arc length over radius gives the angle between pieces, with a gap of 0.5 in the length. A
    // piece 5.5 long on a radius of 20 gives 6 / 20 = 0.3 rad, about 17.2 degrees.
    const float step = (base.size.x + 0.5f) / radius * Mathf::Rad2Deg;
    for (int i = 0; i < pieces; ++i) {
        const bool loco = i == 0 || (twoWay && i == pieces - 1);
        GameObject* piece = GameObject::Create(loco ? "Locomotive" : "Wagon", train->transform());
        // Later pieces sit at smaller angles, so the train faces rising angles: from 90 with a
        // step of 17.2 they stand at 90, 72.8 and 55.6.
        piece->transform()->SetLocalEulerAngles({0, frontAngle - step * static_cast<float>(i), 0});
        TrainPieceLook look = base;
        look.type = type;
        look.radius = radius;
        look.locomotive = loco;
        // The tail locomotive is turned round, so its cab and headlights are at the train's far
        // end.
        look.facingBack = loco && i > 0;
        // Every locomotive gets this height, in line with the body mesh they share per radius;
        // wagons keep the default.
        if (loco)
            look.size.y = 3.8f;
        BuildTrainPieceLook(piece, look);
    }
    return train;
}

void BuildBarrierLook(Transform* barrier, Transform* joint, float postZ, Brivo::Szlaban* szlaban) {
    static const auto post = MakeMaterial("BarrierPost", Color::Hex(0x565A66), Glossy(0.1f));
    static const auto red = MakeMaterial("BarrierArm", Color::Hex(0xE8453C), Glossy(0.1f));
    static const auto white = MakeMaterial("BarrierStripe", Color::Hex(0xF6F4EF), Glossy(0.05f));
    static const auto head = MakeMaterial("SignalHead", Color::Hex(0x24242C), Matte());
    // Post, foot, housing and signal hang on barrier, arm and counterweight on joint, so turning
    // the joint swings only those two.
    Part("Post", barrier, Mesh::Cylinder(10), post, {0, 1.5f, postZ}, {0.3f, 3.0f, 0.3f});
    Part("Foot", barrier, RoundedBox(), post, {0, 0.12f, postZ}, {0.8f, 0.24f, 0.8f});
    Part("Housing", barrier, RoundedBox(), red, {0.25f, 2.2f, postZ}, {0.9f, 0.7f, 0.55f});
    // Closed, the arm lies across the road (toward -X) in red and white bands; the counterweight sits behind
    // the joint.
    constexpr int kBands = 7;
    constexpr float kArmLength = 5.2f;
    for (int i = 0; i < kBands; ++i) {
        // Seven bands of about 0.743 run from the joint to -5.2, red at both ends because the
        // count is odd. The extra 0.01 of length makes neighbours overlap and hides the seams.
        const float band = kArmLength / kBands;
        Part("Arm", joint, Mesh::Box(), i % 2 == 0 ? red : white,
             {-band * (static_cast<float>(i) + 0.5f), 0, 0}, {band + 0.01f, 0.22f, 0.18f});
    }
    Part("Counterweight", joint, RoundedBox(), post, {0.45f, 0, 0}, {0.5f, 0.34f, 0.3f});

    // The signal head faces the cars (-Z) above the post: two red lamps side by side, the green one below.
    const float headY = 3.55f;
    Part("SignalHead", barrier, RoundedBox(), head, {0, headY, postZ}, {1.7f, 1.5f, 0.24f});
    // The head's face is at postZ - 0.12, so the lamps float 0.2 in front of it. Glows and cores
    // then step a little further toward the cars to lie over the lenses.
    const float front = postZ - 0.32f;
    const Vector3 redLeft{-0.44f, headY + 0.3f, front}, redRight{0.44f, headY + 0.3f, front},
        green{0, headY - 0.36f, front};
    static const auto disc = Sprite::Circle("SignalLamp");
    static const auto soft = Sprite::SoftCircle("SignalGlow");
    // The position is local to the given parent, so a nested sprite needs an offset, not barrier
    // coordinates.
    const auto sprite = [](const char* name, Transform* parent, Vector3 pos, Color colour, float size,
                           const std::shared_ptr<const Sprite>& shape) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetLocalPosition(pos);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = shape;
        s->color = colour;
        s->size = {size, size};
        s->billboard = true;
        return s;
    };
    // Unlit lenses, always there, so a dark lamp still shows where it is.
    for (Vector3 lens : {redLeft, redRight})
        sprite("Lens", barrier, lens, Color::Hex(0x5A1A1A), 0.56f, disc);
    sprite("Lens", barrier, green, Color::Hex(0x153D24), 0.56f, disc);

    // Red: each lamp with its glow, lit in turn, over a faint glow of the whole head.
    SpriteRenderer* redPair = sprite("GlowRed", barrier, {0, headY + 0.22f, front - 0.02f},
                                     Color(1, 0.25f, 0.2f, 0.2f), 1.6f, soft);
    // Lamps and cores are children of this object, which also carries the blink, so deactivating
    // it puts out the whole red signal.
    auto* blink = redPair->gameObject()->AddComponent<AlternatingBlink>();
    for (Vector3 lamp : {redLeft, redRight}) {
        // Converts the lamp from barrier space to an offset from its parent glow: the left one
        // becomes (-0.44, 0.08, 0).
        SpriteRenderer* glow = sprite("RedLamp", redPair->transform(),
                                      lamp - redPair->transform()->localPosition() + Vector3{0, 0, -0.02f},
                                      Color(1, 0.3f, 0.22f, 0.8f), 1.5f, soft);
        sprite("Core", glow->transform(), {0, 0, -0.01f}, Color::Hex(0xFF6A5A), 0.5f, disc);
        blink->lamps.push_back(glow->gameObject());
    }
    SpriteRenderer* greenGlow =
        sprite("GlowGreen", barrier, green + Vector3{0, 0, -0.02f}, Color(0.3f, 1, 0.45f, 0.75f), 1.6f, soft);
    sprite("Core", greenGlow->transform(), {0, 0, -0.02f}, Color::Hex(0x8CFFAA), 0.5f, disc);
    // The light each colour throws on the road in front of the barrier.
    const auto pool = [&](const char* name, Color colour) {
        // Flat on the road, 1.2 to the arm's side of the post and 0.6 toward the cars. The
        // billboard setting must go off, or the sprite would turn to the camera instead of lying
        // down.
        SpriteRenderer* s = sprite(name, barrier, {-1.2f, 0.08f, postZ - 0.6f}, colour, 3.2f, soft);
        s->billboard = false;
        s->transform()->SetLocalEulerAngles({90, 0, 0});
        return s;
    };
    SpriteRenderer* redCore = pool("GlowRedCenter", Color(1, 0.25f, 0.2f, 0.3f));
    SpriteRenderer* greenCore = pool("GlowGreenCenter", Color(0.3f, 1, 0.45f, 0.26f));
    // Starts on red. The green core is a child of the green glow and goes dark with it; the pool
    // on the road is separate and needs its own call.
    greenGlow->gameObject()->SetActive(false);
    greenCore->gameObject()->SetActive(false);
    // szlaban must not be null. It gets plain pointers to renderers that belong to the barrier's
    // objects, so they are valid only while those objects exist.
    szlaban->glowRed = redPair;
    szlaban->glowRedCenter = redCore;
    szlaban->glowGreen = greenGlow;
    szlaban->glowGreenCenter = greenCore;
}

}  // namespace content
