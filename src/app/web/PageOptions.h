// What the page's address asks of a run, the browser's counterpart of the command line:
//   brivo.html?autoplay&levels=1&fast=8&seed=3
//   autoplay        the bot plays (as --autoplay); levels=N stops it after N levels (as --levels)
//   fast=N          N game frames of 1/60 s for each frame drawn, on a simulated clock stepped as the
//   headless
//                   build steps it (1-60), so that a bot run is quick and plays as it does headless
//   seed=N          the random generator's seed (as --seed)
//   services=URL    the base address of the settings, internet check and statistics services (as --services;
//                   the page may ask only its own origin or a server that allows it)
//   offline         no services (as --offline)
// A parameter that is not understood is named in `problems` and left out; the run goes on without it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace app {

struct PageOptions {
    Options options;
    int fast = 0;  // 0: the wall clock
    std::vector<std::string> problems;
};

inline constexpr int kMaxFastFrames = 60;

// `query` is the address's search part, with or without its leading '?'; values are percent-decoded.
PageOptions ParsePageOptions(std::string_view query);

}  // namespace app
