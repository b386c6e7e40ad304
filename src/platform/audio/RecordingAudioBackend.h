// The headless sound output: nothing is heard; every play is recorded for tests. A source counts as playing
// for the clip's duration divided by the pitch, measured on the seconds passed to Update, so a headless run
// sees the same playing state on every machine. The record keeps the most recent plays only (a ring of fixed
// capacity), so a long soak run does not grow without bound.
#pragma once

#include "platform/audio/AudioBackend.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class RecordingAudioBackend final : public AudioBackend {
  public:
    struct PlayRecord {
        int source = 0;
        std::string clip;
        float volume = 0.0f;
        float pitch = 0.0f;
    };

    static constexpr std::size_t kDefaultCapacity = 4096;

    explicit RecordingAudioBackend(std::size_t capacity = kDefaultCapacity);

    int CreateSource() override;
    void DestroySource(int source) override;
    void Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) override;
    void Stop(int source) override;
    bool IsPlaying(int source) const override;
    void SetGlobalVolume(float volume) override;
    void Update(float deltaSeconds) override;

    // The kept plays, oldest first.
    std::vector<PlayRecord> Plays() const;
    // Every play since construction or the last ClearPlays, including those the ring has dropped.
    std::size_t TotalPlays() const { return totalPlays_; }
    void ClearPlays();
    float GlobalVolume() const { return globalVolume_; }

  private:
    std::unordered_map<int, double> remainingSeconds_;
    std::vector<PlayRecord> ring_;
    std::size_t capacity_;
    std::size_t next_ = 0;
    std::size_t totalPlays_ = 0;
    int nextSource_ = 1;
    float globalVolume_ = 1.0f;
};

}  // namespace engine
