// The game's procedural textures, painted on the CPU the first time a material draws with them: mottled
// ground, asphalt and paving with their normal maps, the soft blob that shadows cars, trains and coins, and
// the small world a gold coin mirrors. Painting uses its own hash, never the game's random sequence.
#pragma once

namespace content {

inline constexpr const char* kGroundTexture = "Ground";
inline constexpr const char* kGroundNormals = "GroundNormals";
inline constexpr const char* kAsphaltTexture = "Asphalt";
inline constexpr const char* kAsphaltNormals = "AsphaltNormals";
inline constexpr const char* kPavingTexture = "Paving";
inline constexpr const char* kPavingNormals = "PavingNormals";
inline constexpr const char* kBlobShadowTexture = "BlobShadow";
inline constexpr const char* kGoldWorldCube = "GoldWorld";

// Defines every texture above (once; later calls do nothing).
void DefineTextures();

}  // namespace content
