// The program: parses the command line and runs the game (desktop or headless) or a tool subcommand.
#pragma once

namespace app {

int RunApp(int argc, char** argv);

}  // namespace app
