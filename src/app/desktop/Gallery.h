// `brivo gallery --out DIR`: draws every car skin, every train, the platform piece and its parts, and every
// effect to PNG files in DIR, each in a scene of its own under the first level's light and sky, plus contact
// sheets of the skins and the trains, so that a designer can look at them all at once. Needs a display (a
// virtual one will do); prints one line per file.
#pragma once

#include <iosfwd>

#include "app/CommandLine.h"

namespace app {

// 0 when every picture was written; 1 with the reason on `err` otherwise.
int RunGallery(const GalleryCommand& command, std::ostream& out, std::ostream& err);

}  // namespace app
