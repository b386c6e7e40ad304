// What a sound output must provide. AudioSystem is the only caller: it clamps volume and pitch, drops null
// clips and maps its own stable source ids onto the backend's, so a backend can be swapped while sources
// exist. Implementations: RecordingAudioBackend (headless, the default) and desktop/OpenALAudioBackend. All
// calls come from the main thread.
#pragma once

#include <memory>

namespace engine {

class AudioClip;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // A new source id, always positive, or 0 when the output cannot make one (the backend logs why).
    virtual int CreateSource() = 0;
    virtual void DestroySource(int source) = 0;
    // Plays the clip from its start with the given volume in [0, 1] and pitch in (0, 3]; a source that is
    // still playing is cut and restarted. Unknown sources are ignored. The backend may keep the clip.
    virtual void Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume,
                      float pitch) = 0;
    virtual void Stop(int source) = 0;
    virtual bool IsPlaying(int source) const = 0;
    // Gain applied over every source, in [0, 1].
    virtual void SetGlobalVolume(float volume) = 0;
    // Once a frame, with the real (unscaled) seconds since the last frame.
    virtual void Update(float deltaSeconds) = 0;
};

}  // namespace engine
