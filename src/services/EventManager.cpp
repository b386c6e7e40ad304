/*
 * Turns a game event into a named parameter set and passes it to the installed sink. Both tracking
 * calls check the switch, clear and refill the one set kept in the manager, and end in Deliver,
 * which drops the set when no sink is installed. The next tracked event overwrites that set.
 */
#include "services/EventManager.h"

#include <algorithm>
#include <limits>

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Singleton.h"

namespace Brivo {

namespace {
// Shared by all instances and not owned, so it must outlive its use here or be replaced by null
// first.
AnalyticsSink* sink = nullptr;

// The level as the player sees it; an int parameter, so the last level's 2147483648 is sent as 2147483647.
int ShownLevelNumber() {
    // Held as long long because the number can lie one past the range of int; it is narrowed only
    // after the minimum is taken.
    const long long shown = LevelManager::ShownLevelNumber(LevelManager::currentLevelID());
    return static_cast<int>(std::min<long long>(shown, std::numeric_limits<int>::max()));
}
}  // namespace

EventManager* EventManager::Instance() {
    return engine::Singleton<EventManager>::Get("EventManager");
}

void EventManager::SetSink(AnalyticsSink* newSink) {
    sink = newSink;
}

const char* EventManager::ToString(Event event) {
    switch (event) {
        case Event::level_start:
            return "level_start";
        case Event::level_end:
            return "level_end";
        case Event::ad_watch:
            return "ad_watch";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

const char* EventManager::ToString(EventParameters parameter) {
    switch (parameter) {
        case EventParameters::game_name:
            return "game_name";
        case EventParameters::level_number:
            return "level_number";
        case EventParameters::result:
            return "result";
        case EventParameters::action:
            return "action";
        case EventParameters::ad_type:
            return "ad_type";
    }
    return "unknown";
}

const char* EventManager::ToString(ResultType result) {
    switch (result) {
        case ResultType::win:
            return "win";
        case ResultType::loss:
            return "loss";
        case ResultType::quit:
            return "quit";
    }
    return "unknown";
}

void EventManager::TrackEvent(Event event) {
    if (!exponeaTurnedOn)
        return;
    AnalyticsParameters& parameters = parameters_;
    parameters.entries.clear();
    switch (event) {
        case Event::level_start:
            parameters.Add(ToString(EventParameters::level_number), ShownLevelNumber());
            break;
        case Event::level_end: {
            parameters.Add(ToString(EventParameters::level_number), ShownLevelNumber());
            GameManager* game = GameManager::Instance();
            // Without a game manager the level counts as not won, and the result is sent as a
            // loss.
            const bool won = game && game->gameWin;
            parameters.Add(ToString(EventParameters::result),
                           ToString(won ? ResultType::win : ResultType::loss));
            break;
        }
        case Event::ad_watch:
            // This call carries no action or ad type, so it returns before Deliver and sends
            // nothing; TrackAdWatchEvent sends this event.
            return;
    }
    Deliver(event, parameters);
}

void EventManager::TrackAdWatchEvent(ActionType actionType, Ad_Type ad_Type) {
    if (!exponeaTurnedOn)
        return;
    AnalyticsParameters& parameters = parameters_;
    parameters.entries.clear();
    // Both values go out as numbers, not names: a finished rewarded ad is sent as action 0 and
    // ad_type 1.
    parameters.Add(ToString(EventParameters::action), static_cast<int>(actionType));
    parameters.Add(ToString(EventParameters::ad_type), static_cast<int>(ad_Type));
    Deliver(Event::ad_watch, parameters);
}

void EventManager::Deliver(Event event, const AnalyticsParameters& parameters) const {
    if (sink)
        sink->Deliver(gameName, ToString(event), parameters);
}

}  // namespace Brivo
