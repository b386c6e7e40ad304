// One line of the analytics file, `{"event":...,"game":...,"params":{...},"t":...}`, written as the JSON
// library writes the same object (keys in order, a key given twice keeps its last value, the same number and
// escape forms) but into a text that keeps its room, so that an event in play does not reach the heap.
#pragma once

#include <string>
#include <string_view>

#include "services/AnalyticsSink.h"

namespace app {

// Replaces `out` with the line and its newline. A set of more than kMaxParameters entries is written
// through the JSON library.
void WriteAnalyticsLine(std::string& out, double t, std::string_view game, std::string_view event,
                        const Brivo::AnalyticsParameters& parameters);

inline constexpr std::size_t kMaxParameters = 16;

}  // namespace app
