// Which thread is the main thread: the one that made the running engine. Code that other threads may run (ad
// network reports) asks before it touches what belongs to the main thread, and hands such work to the
// main-thread dispatcher instead.
#pragma once

namespace engine::MainThread {

// The calling thread becomes the main thread (the engine's constructor calls it).
void Claim();
// True on the main thread, and on every thread while none has claimed it.
bool IsCurrent();

}  // namespace engine::MainThread
