// Marks of the desktop's start-up, for scripts/startup_time.sh. With BRIVO_STARTUP_TIMES=FILE in the
// environment the desktop records when each step of its start-up ends and, once the first frame is on screen,
// writes one line a mark to FILE: its name and its wall-clock time in microseconds since the epoch (the
// script compares them with the time it launched the game). Without the variable nothing is recorded and the
// marks cost a branch. Any thread may mark.
#pragma once

namespace app::StartupTimes {

// Records `name` (a literal: the pointer is kept) with the time now.
void Mark(const char* name);
// Writes the marks to the file, once; later calls do nothing.
void Write();

}  // namespace app::StartupTimes
