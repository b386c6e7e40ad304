// The daily bonus side of the main scene: the designer's row of rewards and the board that offers them.
#pragma once

#include <memory>
#include <vector>

namespace engine {
struct Sprite;
class Transform;
}  // namespace engine

namespace content {

// What the designer sets in assets/tuning.json under "dailyBonus": per reward, the coins it pays and the car
// it unlocks (0 for none); both lists as long as the row.
struct DailyBonusTable {
    std::vector<int> rewardCoins;
    std::vector<int> rewardCar;
};

// The row for `carCount` cars; a row whose lists differ in length or name a car that does not exist is
// reported and replaced by the built-in one.
DailyBonusTable LoadDailyBonusTable(int carCount);

// The daily bonus board under `canvas` and its manager under `managers`; a car reward's tile shows that
// car's picture from `carPictures`.
void BuildDailyBonus(engine::Transform* canvas, engine::Transform* managers,
                     const std::vector<std::shared_ptr<const engine::Sprite>>& carPictures);

}  // namespace content
