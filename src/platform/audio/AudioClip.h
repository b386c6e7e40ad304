// A named mono sound: floating-point samples in [-1, 1] at a sample rate. Content synthesises its clips at
// start-up and shares them as std::shared_ptr<const AudioClip>; a clip never changes once made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    static constexpr int kDefaultSampleRate = 44100;

    // A sample rate that is not positive is logged and replaced by kDefaultSampleRate; samples that are not
    // finite become silence, so a bad clip plays quietly instead of poisoning the mix.
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    float durationSeconds() const;

    // Signed 16-bit samples for backends: clamped to [-1, 1], scaled by 32767 and rounded to nearest.
    std::vector<std::int16_t> ToPcm16() const;

  private:
    std::string name_;
    int sampleRate_;
    std::vector<float> samples_;
};

}  // namespace engine
