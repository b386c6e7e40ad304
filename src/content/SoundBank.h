// The game's sixteen sound effects, synthesised at start-up: a few lines of DSP each, named after their clip
// type. Uses its own noise generator so that making the sounds never moves the game's random sequence.
#pragma once

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
}

namespace content {

// One clip per sound effect, in the order of the clip enumeration (scoreUp first, dailyBonusReward last).
std::vector<std::shared_ptr<const engine::AudioClip>> BuildSoundBank();

}  // namespace content
