// `brivo layout`: builds the level scene headless for one level (or a range of levels) and prints what the
// build produced for each platform, so a designer can read the difficulty curve. It reads the built objects;
// the rules themselves live in the level code only.
#pragma once

#include <iosfwd>

#include "app/CommandLine.h"

namespace app {

// 0 on success; 1 when the plot cannot be written; 2 for a bad level number. Error lines the build logs go
// to `err`.
int RunLayoutTool(const LayoutCommand& command, std::ostream& out, std::ostream& err);

}  // namespace app
