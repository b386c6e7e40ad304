// Sound output through OpenAL Soft on the default device. One AL source per audio source, played as a
// non-positional voice; one AL buffer per clip, uploaded as 16-bit mono on its first play and kept (with the
// clip) until the backend dies; gain and pitch are set on every play; the listener gain is the global volume.
// A lost device is logged once and the game goes on silent.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace engine {

class OpenALAudioBackend final : public AudioBackend {
  public:
    // Opens the default device with a context of its own; null with the reason in *error (when given) if
    // there is no device. Logs nothing on failure, so the caller decides how to report running silent.
    static std::unique_ptr<OpenALAudioBackend> Create(std::string* error);
    // Create without the log line that names the device, for a caller that opens it ahead of time (on
    // another thread) and reports it when it takes the backend into use.
    static std::unique_ptr<OpenALAudioBackend> Open(std::string* error);
    // The device's own name, or "default device".
    const std::string& device() const;
    ~OpenALAudioBackend() override;

    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    int CreateSource() override;
    void DestroySource(int source) override;
    void Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;
    void SetGlobalVolume(float volume) override;
    void Update(float deltaSeconds) override;

    // The AL name of a source, 0 for an unknown one; for diagnostics and tests.
    unsigned int NativeSource(int source) const;

  private:
    struct Impl;
    explicit OpenALAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
