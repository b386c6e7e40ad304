/*
 * Computes every sound effect sample by sample and returns them as finished clips. BuildSoundBank
 * calls a generator for each clip; the generator hands Render a function of time, Render turns it
 * into samples, and Make wraps those with the clip's name and rate. Sounds with a gliding pitch or
 * filtered noise carry a phase, filter value or noise state from one sample to the next, so they
 * depend on Render's order. That state starts afresh in each generator call, so no sound depends
 * on the ones made before it.
 */
#include "content/SoundBank.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "presentation/FallingBallSfxManager.h"

namespace content {

namespace {

using Clip = Brivo::FallingBallSfxManager::ClipType;
// Sample counts, phase steps and the finished clips share this rate, so pitch and length survive a
// change of it. The filter factors k are per sample, so the noise sounds would change tone.
constexpr int kRate = engine::AudioClip::kDefaultSampleRate;
constexpr float kTwoPi = 2.0f * engine::Mathf::PI;

// White noise in [-1, 1] from a small linear congruential generator.
class Noise {
  public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and vary better than the low bits of such a
        // generator. They run from 0 to 16777215; divided by 8388608, less 1, that gives -1 up to
        // just below 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

  private:
    std::uint32_t state_ = 22222u;
};

// Attack-decay envelope: a short linear rise, then an exponential fall.
float Envelope(float t, float attack, float decay) {
    if (t < attack)
        return t / attack;
    // decay is a time constant: that many seconds after the peak the level is down to about 37%,
    // after three times as long to 5%.
    return std::exp(-(t - attack) / decay);
}

std::vector<float> Render(float seconds, const std::function<float(float)>& sample) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    // Ascending order, one call per sample: the callers' lambdas advance their phase, filters and
    // noise on each call.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = sample(static_cast<float>(i) / kRate);
    return out;
}

std::shared_ptr<const engine::AudioClip> Make(Clip type, std::vector<float> samples) {
    return std::make_shared<const engine::AudioClip>(Brivo::FallingBallSfxManager::ToString(type), kRate,
                                                     std::move(samples));
}

// A short tick gliding upward.
std::vector<float> RisingTick() {
    float phase = 0;
    return Render(0.07f, [&](float t) {
        // The pitch climbs from 1200 to about 1620 Hz over the 0.07 s. The phase is summed step by
        // step because sin(kTwoPi * f * t) with a changing f would glide further than f itself.
        phase += kTwoPi * (1200.0f + 6000.0f * t) / kRate;
        return 0.6f * std::sin(phase) * Envelope(t, 0.002f, 0.02f);
    });
}

// A train horn: a chord of slightly detuned square-ish tones with a slow swell.
std::vector<float> Horn(std::initializer_list<float> chord, float seconds) {
    std::vector<float> freqs(chord);
    return Render(seconds, [=](float t) {
        float s = 0;
        for (float f : freqs) {
            s += std::tanh(3.0f * std::sin(kTwoPi * f * t));
            // A second voice 0.4% sharp: 311.1 Hz against 312.3 Hz beats about once a second.
            s += 0.5f * std::tanh(3.0f * std::sin(kTwoPi * f * 1.004f * t));
        }
        // Fades in over 80 ms and out over the last 150 ms, so the horn neither starts nor stops
        // with a click.
        const float swell = std::fmin(t / 0.08f, 1.0f) * std::fmin((seconds - t) / 0.15f, 1.0f);
        return 0.18f * s / static_cast<float>(freqs.size()) * swell;
    });
}

// A noise burst through a one-pole low-pass filter whose cut-off falls as the burst decays.
std::vector<float> NoiseBurst(float seconds, float decay, float brightness) {
    Noise noise;
    float low = 0;
    return Render(seconds, [&](float t) {
        const float env = Envelope(t, 0.004f, decay);
        const float k = brightness * (0.15f + 0.85f * env);
        // Moves low a fraction k toward the new noise value; a smaller k gives a duller sound.
        // With brightness 0.35, k sinks from 0.35 toward 0.05.
        low += k * (noise.Next() - low);
        return 0.9f * low * env;
    });
}

// A whoosh: band-limited noise whose filter opens and closes, with a rising undertone.
std::vector<float> Whoosh() {
    Noise noise;
    float low = 0, lower = 0, phase = 0;
    const float seconds = 0.35f;
    return Render(seconds, [&](float t) {
        const float shape = std::sin(engine::Mathf::PI * t / seconds);
        const float k = 0.02f + 0.25f * shape;
        low += k * (noise.Next() - low);
        // lower smooths low once more, so low - lower loses the rumble as well as the hiss.
        lower += k * (low - lower);
        phase += kTwoPi * (180.0f + 500.0f * t) / kRate;
        return (1.4f * (low - lower) + 0.15f * std::sin(phase)) * shape;
    });
}

// A sequence of pure notes, each with its own pluck envelope.
std::vector<float> Notes(std::initializer_list<float> freqs, float noteSeconds, float decay, float gain) {
    std::vector<float> f(freqs);
    // Leaves three decay times after the last slot for the final note to ring out: four notes of
    // 0.12 s with decay 0.25 make 1.23 s.
    const float seconds = noteSeconds * static_cast<float>(f.size()) + decay * 3.0f;
    return Render(seconds, [=](float t) {
        float s = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const float start = noteSeconds * static_cast<float>(i);
            // Starts never decrease with i, so no later note has begun either. Earlier notes keep
            // ringing under the new one.
            if (t < start)
                break;
            const float local = t - start;
            s += (std::sin(kTwoPi * f[i] * local) + 0.3f * std::sin(kTwoPi * 2.0f * f[i] * local)) *
                 Envelope(local, 0.005f, decay);
        }
        return gain * s;
    });
}

// A descending "wah-wah" for losing.
std::vector<float> Loose() {
    float phase = 0;
    return Render(0.9f, [&](float t) {
        // Three steps of 0.3 s at about 330, 294 and 261 Hz, each sagging 5% before the next. The
        // phase runs on across steps while the envelope restarts.
        const float step = std::floor(t / 0.3f);
        const float f = 330.0f * std::pow(0.89f, step) * (1.0f - 0.05f * std::fmod(t, 0.3f) / 0.3f);
        phase += kTwoPi * f / kRate;
        const float local = std::fmod(t, 0.3f);
        return 0.35f * std::tanh(2.0f * std::sin(phase)) * Envelope(local, 0.01f, 0.12f);
    });
}

// A firework: a rising whistle followed by a crackling burst.
std::vector<float> Firework(float whistleFrom, float whistleTo, float crackle) {
    Noise noise;
    float phase = 0, low = 0;
    return Render(1.0f, [&](float t) {
        if (t < 0.35f) {
            phase += kTwoPi * (whistleFrom + (whistleTo - whistleFrom) * t / 0.35f) / kRate;
            return 0.2f * std::sin(phase) * (t / 0.35f);
        }
        const float local = t - 0.35f;
        low += 0.3f * (noise.Next() - low);
        // Noise is spread evenly over a range 2 wide, so a crackle of 0.02 lets about 1% of the
        // samples spark.
        const float sparkle = noise.Next() > 1.0f - crackle ? 1.0f : 0.0f;
        return (0.8f * low + 0.4f * sparkle) * Envelope(local, 0.003f, 0.18f);
    });
}

// Tyre screech: a wavering high tone with a grain of noise.
std::vector<float> Drift() {
    Noise noise;
    float phase = 0;
    return Render(0.5f, [&](float t) {
        phase += kTwoPi * (1900.0f + 120.0f * std::sin(kTwoPi * 23.0f * t)) / kRate;
        const float fade = std::fmin(t / 0.05f, 1.0f) * std::fmin((0.5f - t) / 0.15f, 1.0f);
        return (0.25f * std::sin(phase) + 0.08f * noise.Next()) * fade;
    });
}

}  // namespace

std::vector<std::shared_ptr<const engine::AudioClip>> BuildSoundBank() {
    std::vector<std::shared_ptr<const engine::AudioClip>> bank;
    bank.reserve(Brivo::FallingBallSfxManager::kClipCount);
    bank.push_back(Make(Clip::scoreUp, RisingTick()));
    // With a single note the slot length can be 0: the clip is then just the three decay times,
    // here 0.045 s.
    bank.push_back(Make(Clip::switchSound, Notes({1500.0f}, 0.0f, 0.015f, 0.5f)));
    bank.push_back(Make(Clip::loose, Loose()));
    bank.push_back(Make(Clip::fireworks1, Firework(600.0f, 1800.0f, 0.02f)));
    bank.push_back(Make(Clip::fireworks2, Firework(500.0f, 2400.0f, 0.04f)));
    bank.push_back(Make(Clip::fireworks3, Firework(800.0f, 1500.0f, 0.06f)));
    bank.push_back(Make(Clip::trainHorn1, Horn({311.1f, 370.0f, 466.2f}, 0.7f)));
    bank.push_back(Make(Clip::trainHorn2, Horn({277.2f, 349.2f, 415.3f}, 0.8f)));
    bank.push_back(Make(Clip::trainHorn3, Horn({233.1f, 293.7f, 349.2f, 440.0f}, 0.9f)));
    bank.push_back(Make(Clip::carDrift, Drift()));
    bank.push_back(Make(Clip::explosion, NoiseBurst(1.1f, 0.3f, 0.35f)));
    bank.push_back(Make(Clip::shootCar, Whoosh()));
    bank.push_back(Make(Clip::levelWin, Notes({523.3f, 659.3f, 784.0f, 1046.5f}, 0.12f, 0.25f, 0.3f)));
    bank.push_back(Make(Clip::coin, Notes({987.8f, 1318.5f}, 0.06f, 0.08f, 0.4f)));
    bank.push_back(Make(Clip::lotteryBlink, Notes({880.0f}, 0.0f, 0.04f, 0.45f)));
    bank.push_back(
        Make(Clip::dailyBonusReward, Notes({659.3f, 784.0f, 987.8f, 1318.5f, 1568.0f}, 0.08f, 0.2f, 0.25f)));
    return bank;
}

}  // namespace content
