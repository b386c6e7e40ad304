/*
 * Checks how AudioClip turns float samples into 16-bit PCM, derives its length and replaces
 * unusable input. Clips are built in memory from a sample rate and a vector.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

TEST(AudioClip, ToPcm16ScalesClampsAndRounds) {
    struct Case {
        float sample;
        std::int16_t pcm;
    };
    // Full scale is 32767 on both sides, so -1 gives -32767, not -32768, and larger values clamp
    // there. 0.25 gives 8191.75, which rounds to 8192.
    const Case cases[] = {
        {0.0f, 0},       {1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16384},  // 16383.5 rounds away
        {-0.5f, -16384}, {2.0f, 32767}, {-7.0f, -32767}, {0.25f, 8192}, {1e-6f, 0},
    };
    std::vector<float> samples;
    for (const Case& c : cases)
        samples.push_back(c.sample);
    AudioClip clip("table", 8000, samples);

    std::vector<std::int16_t> pcm = clip.ToPcm16();
    // Stops the test on a size mismatch, because the loop indexes cases by PCM position.
    ASSERT_EQ(pcm.size(), samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
        EXPECT_EQ(pcm[i], cases[i].pcm) << "sample " << cases[i].sample;
}

TEST(AudioClip, DurationIsSampleCountOverRate) {
    struct Case {
        int sampleRate;
        std::size_t count;
        float seconds;
    };
    const Case cases[] = {{44100, 22050, 0.5f}, {8000, 8000, 1.0f}, {1000, 0, 0.0f}, {48000, 12000, 0.25f}};
    for (const Case& c : cases) {
        AudioClip clip("d", c.sampleRate, std::vector<float>(c.count, 0.1f));
        EXPECT_FLOAT_EQ(clip.durationSeconds(), c.seconds) << c.count << " samples at " << c.sampleRate;
    }
}

TEST(AudioClip, BadDataBecomesAPlayableSilentClip) {
    const float inf = std::numeric_limits<float>::infinity();
    // Rate 0 falls back to the default. Infinities become silence here, whereas the finite 2.0f
    // above clamps to full scale.
    AudioClip clip("broken", 0, {std::nanf(""), inf, -inf, 0.5f});

    EXPECT_EQ(clip.name(), "broken");
    EXPECT_EQ(clip.sampleRate(), AudioClip::kDefaultSampleRate);
    EXPECT_EQ(clip.ToPcm16(), (std::vector<std::int16_t>{0, 0, 0, 16384}));
}

}  // namespace
}  // namespace engine
