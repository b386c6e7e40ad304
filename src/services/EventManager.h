// The analytics vocabulary: turns the game's moments (a level started or ended, an ad was watched) into named
// parameter sets. Gated by exponeaTurnedOn; with the switch off every call returns at once. Built sets go to
// the installed AnalyticsSink, if any.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "services/AnalyticsSink.h"

namespace Brivo {

class EventManager : public engine::Behaviour {
  public:
    enum class Event : int { level_start = 0, level_end = 1, ad_watch = 2 };
    enum class EventParameters : int { game_name = 0, level_number = 1, result = 2, action = 3, ad_type = 4 };
    enum class ResultType : int { win = 0, loss = 1, quit = 2 };
    enum class ActionType : int { finished = 0, quit = 1 };
    enum class Ad_Type : int { interstitial = 0, rewarded = 1 };

    static EventManager* Instance();

    std::string gameName = "Brivo!";
    bool exponeaTurnedOn = false;

    void TrackEvent(Event event);
    void TrackAdWatchEvent(ActionType actionType, Ad_Type ad_Type);
    void HandlePluginMenagerReady() {}

    // The sink that receives every built set; null drops them. Owned by the caller.
    static void SetSink(AnalyticsSink* sink);

    static const char* ToString(Event event);
    static const char* ToString(EventParameters parameter);
    static const char* ToString(ResultType result);

    EventManager() { parameters_.entries.reserve(kParameterRoom); }

  private:
    void Deliver(Event event, const AnalyticsParameters& parameters) const;

    // One set, cleared for each event: its room is made with the manager, so an event in play does not
    // allocate (the names and values are short enough to live in their strings).
    static constexpr std::size_t kParameterRoom = 8;
    AnalyticsParameters parameters_;
};

}  // namespace Brivo
