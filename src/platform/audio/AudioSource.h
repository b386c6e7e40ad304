// A component that plays one clip at a time through the audio system: set the clip, volume and pitch, then
// Play() from the start (a new play cuts the running one).
#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource final : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;

    void Play();
    void Stop();
    bool isPlaying() const;

  private:
    int source_ = 0;
};

}  // namespace engine
