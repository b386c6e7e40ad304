// Haptic impacts. Play sends one impact to the installed backend and then tells every listener (the trace
// records impacts this way whichever backend plays them). Until a front end installs a backend, impacts are
// recorded (RecordedImpacts). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/HapticsBackend.h"

namespace engine {

class Haptics {
  public:
    using Listener = std::function<void(HapticStrength)>;

    static void Play(HapticStrength strength);

    // nullptr puts the recording backend back.
    static void SetBackend(std::unique_ptr<HapticsBackend> backend);
    // What the recording backend was asked to play, oldest first: the last 1024 impacts at most.
    static std::vector<HapticStrength> RecordedImpacts();
    static void ClearRecordedImpacts();

    // Returns an id for RemoveListener. Listeners may add and remove listeners, themselves included, while
    // they are called; one added then hears only later impacts.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace engine
