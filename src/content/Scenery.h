// The land beside the road: low-poly trees, bushes and rocks on the ground of a platform piece, between the
// road and the ground's edge, short of the rails, so that the ground a player looks at is a place rather than
// a plain. They carry no colliders; their leaves take the colours of the level's world (WorldPalette). The
// layout comes from a fixed hash, never from the game's random sequence, so building them moves no level.
#pragma once

namespace engine {
class Transform;
}

namespace content {

// Under `platform` (piece-local axes with the platform at z = 76: the road runs along z at |x| < 4, the
// rails begin at z = 68).
void BuildScenery(engine::Transform* platform);

}  // namespace content
