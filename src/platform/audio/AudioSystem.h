// The engine's sound facade. Audio sources are ids made here; a play names the source, the clip, a volume and
// a pitch and starts the clip from its beginning on that source (cutting what the source was playing). A
// global volume scales every source. The installed backend does the output: by default the headless
// RecordingAudioBackend, on the desktop OpenALAudioBackend. Play listeners see every accepted play whatever
// the backend, so the trace reads the same headless and on the desktop. Main thread only.
//
// Bad input never reaches a backend: a null clip or an unknown source is ignored, volume is clamped to [0, 1]
// (NaN is silence) and pitch to [kMinPitch, kMaxPitch] (NaN is 1).
#pragma once

#include "platform/audio/AudioBackend.h"

#include <functional>
#include <memory>

namespace engine {

class AudioClip;

class AudioSystem {
  public:
    using PlayListener = std::function<void(const AudioClip& clip, float volume, float pitch)>;

    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 3.0f;

    // Replaces the output; a null backend means the recording backend. Every live source is recreated on the
    // new backend under its old id and the global volume is carried over; sounds that were playing stop.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    // Back to the start-up state: the old backend is destroyed (closing its device), no sources, global
    // volume 1, no listeners. The recording backend is made again on first use.
    static void Reset();

    // Ids are positive and never reused.
    static int CreateSource();
    static void DestroySource(int source);
    static void Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume, float pitch);
    static void Stop(int source);
    static bool IsPlaying(int source);

    static void SetGlobalVolume(float volume);
    static float GlobalVolume();

    // Once a frame, with real (unscaled) seconds: sound keeps its pace whatever the game's time scale.
    static void Update(float deltaSeconds);

    // Listeners run in the order they were added; one may remove itself or others while it runs.
    // Returns an id for RemovePlayListener (0 for an empty listener, which is not added).
    static int AddPlayListener(PlayListener listener);
    static void RemovePlayListener(int id);
};

}  // namespace engine
