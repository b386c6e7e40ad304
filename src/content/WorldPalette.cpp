/*
 * Recolours one shared set of materials in place, so whatever uses them changes at once without
 * being rebuilt. World() makes the set on first use, and Apply overwrites its colours and the
 * global ambient light from the table of worlds. A WorldPalette component ties this to the colour
 * manager: Start subscribes and paints the current set, each later change paints again, and
 * OnDestroy unsubscribes.
 */
#include "content/WorldPalette.h"

#include <array>

#include "content/Materials.h"
#include "content/Textures.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "presentation/FallingBallColorManager.h"

namespace content {

using engine::Color;
using engine::Material;

namespace {

// One world per colour set of the look, in the same order.
struct WorldColours {
    Color ground, road, parking, ambientSky, ambientGround, leaves;
};
// The position in this table is the colour set index, so reordering rows pairs sets with other
// worlds. Its size is also the modulus in Apply.
const std::array<WorldColours, 6> kWorlds{{
    // Meadow: green fields, trees a deeper green.
    {Color::Hex(0x8ED081), Color::Hex(0x8C8FA3), Color::Hex(0xCDD2DC), Color::Hex(0xB9D3E6),
     Color::Hex(0x5E7A55), Color::Hex(0x4FA35A)},
    // Blossom: pink fields under cherry trees.
    {Color::Hex(0xF2AFC6), Color::Hex(0x9A8EA6), Color::Hex(0xE2D5E4), Color::Hex(0xD9C8E6),
     Color::Hex(0x8A5D6E), Color::Hex(0xE0709A)},
    // Sand: dunes and olive scrub.
    {Color::Hex(0xEACB8C), Color::Hex(0x9C9588), Color::Hex(0xEDE3CF), Color::Hex(0xD6E6D9),
     Color::Hex(0x86704A), Color::Hex(0x8FA15A)},
    // Autumn: warm fields, orange and red leaves.
    {Color::Hex(0xF0A46C), Color::Hex(0x948A8A), Color::Hex(0xE8D9CC), Color::Hex(0xF0CDB8),
     Color::Hex(0x8A5A3C), Color::Hex(0xD9542E)},
    // Snow: white fields, dark firs.
    {Color::Hex(0xE3ECF6), Color::Hex(0x8E98AE), Color::Hex(0xF4F6FA), Color::Hex(0xC6D3F0),
     Color::Hex(0x76829A), Color::Hex(0x3F7A68)},
    // Lilac: violet fields, purple trees.
    {Color::Hex(0xB6A1E2), Color::Hex(0x8D88A8), Color::Hex(0xDCD6EE), Color::Hex(0xE6CCE4),
     Color::Hex(0x5E4F86), Color::Hex(0x7A5CC8)},
}};

// Scales the colour channels only; alpha stays as it was.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

const WorldMaterials& World() {
    // The static initialiser runs once, on the first call; later calls return the same materials.
    static const WorldMaterials materials = [] {
        // Comes first because the surfaces below refer to textures by name.
        DefineTextures();
        WorldMaterials w;
        Surface ground;
        ground.lighting = Surface::Lighting::OrenNayar;
        ground.glossiness = 0.2f;
        ground.texture = kGroundTexture;
        ground.normalMap = kGroundNormals;
        ground.texScale = 14;
        // The three grounds start in one colour; their different tones come with the first Apply.
        for (int i = 0; i < 3; ++i)
            w.ground[i] = MakeMaterial("Ground" + std::to_string(i), kWorlds[0].ground, ground);
        Surface asphalt = Matte();
        asphalt.texture = kAsphaltTexture;
        asphalt.normalMap = kAsphaltNormals;
        asphalt.texScale = 6;
        w.road = MakeMaterial("Road", kWorlds[0].road, asphalt);
        Surface paving = Matte();
        paving.texture = kPavingTexture;
        paving.normalMap = kPavingNormals;
        paving.texScale = 5;
        w.parking = MakeMaterial("Parking", kWorlds[0].parking, paving);
        Surface paint = Matte();
        paint.emission = 0.15f;
        // The lines and the margin keep these colours in every world, as Apply doesn't touch them.
        w.roadLine = MakeMaterial("RoadLine", Color::Hex(0xF7F3E8), paint);
        w.parkingLine = MakeMaterial("ParkingLine", Color::Hex(0xFBFBFB), paint);
        w.margin = MakeMaterial("ParkingMargin", Color::Hex(0xF2EDE2), Matte());
        Surface leaf = Matte();
        leaf.lighting = Surface::Lighting::VertexLit;
        w.leaves[0] = MakeMaterial("Leaves0", kWorlds[0].leaves, leaf);
        w.leaves[1] = MakeMaterial("Leaves1", Shade(kWorlds[0].leaves, 0.82f), leaf);
        return w;
    }();
    return materials;
}

void WorldPalette::Apply(int index) {
    const int count = static_cast<int>(kWorlds.size());
    // The second remainder brings negative indices into range: -1 gives -1, then 5, the last
    // world; 7 gives 1.
    const WorldColours& world = kWorlds[static_cast<std::size_t>(((index % count) + count) % count)];
    const WorldMaterials& w = content::World();
    // The narrow ground on top is the lightest, so the platform stands out from the land around it.
    const float tones[3] = {1.0f, 0.93f, 0.86f};
    // Each tone is taken from the table colour, not from the material's present one, so repeated
    // calls don't darken the ground further.
    for (int i = 0; i < 3; ++i)
        w.ground[i]->SetColor(Shade(world.ground, tones[i]));
    w.road->SetColor(world.road);
    w.leaves[0]->SetColor(world.leaves);
    w.leaves[1]->SetColor(Shade(world.leaves, 0.82f));
    w.parking->SetColor(world.parking);
    // These settings are global, so the light changes for the whole scene, not just for the
    // platform pieces.
    engine::RenderSettings::ambientLight = Shade(world.ambientSky, 0.62f);
    engine::RenderSettings::ambientGroundColor = Shade(world.ambientGround, 0.7f);
}

void WorldPalette::Start() {
    if (!colors) {
        engine::Log::Error("[Zelmo] WorldPalette has no colour manager");
        return;
    }
    colors->OnColorChange.Add(this, &WorldPalette::HandleColorChange);
    // The event reports only later changes, so the set already current is painted here.
    HandleColorChange();
}

void WorldPalette::OnDestroy() {
    // The manager may be gone before this component, or may never have been set. If it is still
    // there, the handler must be removed, or the event would call into a destroyed palette.
    if (colors)
        colors->OnColorChange.Remove(this, &WorldPalette::HandleColorChange);
}

void WorldPalette::HandleColorChange() {
    // `colors` needs no check here: the calls come from Start, after its own check, or from the
    // manager's event.
    Apply(colors->CurrentColorSetIndex());
}

}  // namespace content
