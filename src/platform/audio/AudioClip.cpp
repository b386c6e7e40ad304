/*
 * Repairs a clip's rate and samples once, on construction, so that the length and the 16-bit form
 * can be worked out later without further checks.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <cmath>
#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), samples_(std::move(samples)) {
    // The rate must be positive because durationSeconds divides by it.
    if (sampleRate_ <= 0) {
        Log::Error("[Audio] clip '" + name_ + "' has sample rate " + std::to_string(sampleRate_) +
                   "; using " + std::to_string(kDefaultSampleRate));
        sampleRate_ = kDefaultSampleRate;
    }
    for (float& s : samples_) {
        if (!std::isfinite(s))
            s = 0.0f;
    }
}

float AudioClip::durationSeconds() const {
    return static_cast<float>(static_cast<double>(samples_.size()) / sampleRate_);
}

std::vector<std::int16_t> AudioClip::ToPcm16() const {
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples_.size());
    for (float s : samples_) {
        float clamped = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        // Full scale is symmetric: -1 gives -32767, never -32768. A sample of 0.5 scales to
        // 16383.5 and rounds to 16384.
        pcm.push_back(static_cast<std::int16_t>(std::lround(clamped * 32767.0f)));
    }
    return pcm;
}

}  // namespace engine
