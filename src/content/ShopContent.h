// The shop side of the main scene: the designer's table of pages, prices and the lottery's pace, the shop
// board with its slider of car pictures, and the shop manager that drives it.
#pragma once

#include <memory>
#include <vector>

namespace engine {
class GameObject;
struct Sprite;
class Transform;
}  // namespace engine

namespace content {

// What the designer sets in assets/tuning.json under "shop" (the built-in values hold where it says
// nothing usable).
struct ShopTable {
    // The cars of page p are the IDs from pageMinID[p] inclusive to pageMaxID[p] exclusive: the four pages
    // together cover every car once, in car-ID order.
    std::vector<int> pageMinID, pageMaxID;
    // Coins for one random unlock on each page; SPECIAL holds the cars the daily bonus gives, not for sale.
    std::vector<int> pageUnlockRandomPrice;
    // Shown as "MULTIPLIER X" + value; the coin multiplier of the page's cars.
    std::vector<int> pageMultiplier;
    // Per car, the balance at which it counts as affordable: its page's price (0 for car 0, which is free).
    std::vector<int> carsPrices;
    // Wait in seconds between lottery blinks over the draw's progress 0..1, as pairs t0, v0, t1, v1, ...
    std::vector<float> lotteryTimes;
};

// The table for `carCount` cars; page ranges that do not cover the cars are reported and replaced by the
// built-in ones.
ShopTable LoadShopTable(int carCount);

// One picture per car skin, taken from the car template's body variants (colour as modelled; the shop
// tints it black while the car is locked).
std::vector<std::shared_ptr<const engine::Sprite>> CarSkinPictures(engine::GameObject* carTemplate);

// The shop board under `canvas` (drawn over the continue popup, under the loading screen), the ShopManager
// under `managers`, and the main menu's shop button wired to it with its unlocked-cars counter. Returns the
// car pictures, for the other screens that show a car.
std::vector<std::shared_ptr<const engine::Sprite>> BuildShop(engine::Transform* canvas,
                                                             engine::Transform* managers,
                                                             engine::GameObject* carTemplate);

}  // namespace content
