// Which volumes may pair. Every pair of volumes costs a contact test while one of them moves, and most pairs
// of a level have no listener: trains meet trains on neighbouring rails, cars touch cars in the queue and the
// lot, coins and the road triggers lie where trains pass. The layers keep those apart; everything not named
// here stays on the default layer and pairs with everything.
#pragma once

namespace content {

// Train pieces and their near-miss volumes.
inline constexpr int kTrainLayer = 8;
// The cars' collision capsules.
inline constexpr int kCarLayer = 9;
// Triggers that only cars set off: coins, car organisers, start-to-aim volumes.
inline constexpr int kCarTriggerLayer = 10;
// Barrier volumes, which only trains set off.
inline constexpr int kBarrierLayer = 11;
// The warning volumes trains carry ahead of them, which meet barrier volumes and nothing else.
inline constexpr int kTrainWarningLayer = 12;

// Sets the current engine's layer matrix.
void SetUpCollisionLayers();

}  // namespace content
