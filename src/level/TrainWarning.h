// A train holder's warning volumes: invisible trigger boxes on the rail ahead of each train's leading
// locomotive, which only the barrier's volume meets. They reach as far ahead as the train runs in
// `leadSeconds`, the time a car needs from the spawn point to get across this holder's rail, so that the
// barrier turns red at least that long before the train reaches the road. Two-way trains carry a set behind
// their rear locomotive as well; only the set of the end that leads is switched on, so a train that reverses
// warns on its new side and stops warning behind it.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

class Train;

namespace Brivo {

class TrainWarning : public engine::Behaviour {
  public:
    // The names of the volumes under a front piece and under a rear locomotive.
    static constexpr const char* kAheadName = "WarningAhead";
    static constexpr const char* kBehindName = "WarningBehind";
    static constexpr std::size_t kVolumesPerEnd = 3;
    // Neighbouring volumes overlap by this share of their length, so the chain has no gap.
    static constexpr float kOverlap = 0.2f;

    float leadSeconds = 0.6f;

    void Start() override;
    void Update() override;

    // How far ahead of its leading end the volumes of a train at `speed` degrees a second reach, in degrees.
    float ReachDegrees() const;
    // Whether the train's front end leads (false while a two-way train runs backwards).
    bool frontLeads() const { return frontLeads_; }

  private:
    struct End {
        std::array<engine::Ref<engine::GameObject>, kVolumesPerEnd> volumes{};
        std::size_t count = 0;
    };
    // The volumes under `piece` named `name`, spread over the reach `sign` (+1 ahead, -1 behind) of it.
    void LayOut(engine::GameObject* piece, const char* name, float sign, End& end);
    void Switch(bool frontLeads);

    Train* train_ = nullptr;
    std::array<End, 2> front_{};  // trains A and B
    std::array<End, 2> rear_{};
    bool frontLeads_ = true;
};

}  // namespace Brivo
