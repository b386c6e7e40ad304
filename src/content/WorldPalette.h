// The world under each colour set: the ground, road and parking materials every platform piece shares, and
// the component that recolours them (and the ambient light) whenever the level's colour set changes, so that
// each level reads as its own place under its own sky: meadow, blossom, sand, autumn, snow, lilac.
#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Material;
}

namespace Brivo {
class FallingBallColorManager;
}

namespace content {

struct WorldMaterials {
    // Ground variants from the narrowest (on top) to the widest.
    std::shared_ptr<engine::Material> ground[3];
    std::shared_ptr<engine::Material> road, roadLine, parking, parkingLine, margin;
    // The leaves of the scenery beside the road, in two shades.
    std::shared_ptr<engine::Material> leaves[2];
};

// Made once, shared by every piece; coloured for the first set until a palette applies another.
const WorldMaterials& World();

class WorldPalette : public engine::Behaviour {
  public:
    engine::Ref<Brivo::FallingBallColorManager> colors;

    // Paints the world of colour set `index` (taken modulo the number of worlds).
    static void Apply(int index);

    void Start() override;
    void OnDestroy() override;

  private:
    void HandleColorChange();
};

}  // namespace content
