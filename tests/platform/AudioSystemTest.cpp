/*
 * Exercises the static AudioSystem through its play listeners and through a backend that records
 * what reaches it. A play is first cleaned up, then reported to the listeners and passed to the
 * backend, so many tests compare both ends. Source ids, listeners, global volume and the backend
 * are shared static state, which is why the fixture resets it around each test. Later tests swap
 * the backend or run without installing one, to pin down what AudioSystem keeps for itself.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

std::shared_ptr<const AudioClip> MakeClip(const std::string& name, float seconds = 1.0f) {
    // At a rate of 1000 the sample count is seconds times 1000, so the default clip has 1000
    // samples and lasts one second.
    return std::make_shared<const AudioClip>(
        name, 1000, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.2f));
}

struct HeardPlay {
    std::string clip;
    float volume;
    float pitch;
};

class AudioSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioSystem::Reset();
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The raw pointer is taken before ownership moves into AudioSystem. It is valid only while
        // that backend stays installed, so a test that replaces the backend must not use backend_
        // afterwards.
        backend_ = backend.get();
        AudioSystem::SetBackend(std::move(backend));
    }
    void TearDown() override { AudioSystem::Reset(); }

    // The listener keeps a reference to the caller's vector, which therefore has to outlive every
    // play raised while it is subscribed. The returned id is what RemovePlayListener takes.
    int Listen(std::vector<HeardPlay>& heard) {
        return AudioSystem::AddPlayListener([&heard](const AudioClip& clip, float volume, float pitch) {
            heard.push_back({clip.name(), volume, pitch});
        });
    }

    RecordingAudioBackend* backend_ = nullptr;
};

TEST_F(AudioSystemTest, ListenersSeeEveryPlayInSubscriptionOrder) {
    std::vector<std::string> order;
    int first = AudioSystem::AddPlayListener([&order](const AudioClip& clip, float volume, float pitch) {
        order.push_back("first " + clip.name() + " " + std::to_string(volume) + " " + std::to_string(pitch));
    });
    AudioSystem::AddPlayListener(
        [&order](const AudioClip& clip, float, float) { order.push_back("second " + clip.name()); });
    int source = AudioSystem::CreateSource();

    // std::to_string prints six decimals, so 0.66f is logged as 0.660000 and 1.0025f as 1.002500.
    AudioSystem::Play(source, MakeClip("coin"), 0.66f, 1.0025f);
    AudioSystem::RemovePlayListener(first);
    AudioSystem::Play(source, MakeClip("explosion"), 1.0f, 1.0f);

    EXPECT_EQ(order,
              (std::vector<std::string>{"first coin 0.660000 1.002500", "second coin", "second explosion"}));
}

TEST_F(AudioSystemTest, ClampsVolumeAndPitchBeforeListenersAndBackend) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float volume, pitch;
        float playedVolume, playedPitch;
    };
    // Volume is held to 0..1 and pitch to kMinPitch..3, with infinity landing on the upper bound.
    // NaN has no nearest bound, so each value has its own fallback: silence for volume, normal
    // speed 1 for pitch.
    const Case cases[] = {
        {0.5f, 1.0f, 0.5f, 1.0f},
        {0.0f, 0.9f, 0.0f, 0.9f},
        {-1.0f, 1.0f, 0.0f, 1.0f},
        {1.5f, 1.0f, 1.0f, 1.0f},
        {inf, 1.0f, 1.0f, 1.0f},
        {nan, 1.0f, 0.0f, 1.0f},
        {1.0f, 3.0f, 1.0f, 3.0f},
        {1.0f, 6.0f, 1.0f, 3.0f},
        {1.0f, inf, 1.0f, 3.0f},
        {1.0f, 0.0f, 1.0f, AudioSystem::kMinPitch},
        {1.0f, -2.0f, 1.0f, AudioSystem::kMinPitch},
        {1.0f, nan, 1.0f, 1.0f},
    };
    std::vector<HeardPlay> heard;
    Listen(heard);
    int source = AudioSystem::CreateSource();
    auto clip = MakeClip("shootCar");

    for (const Case& c : cases)
        AudioSystem::Play(source, clip, c.volume, c.pitch);

    std::vector<RecordingAudioBackend::PlayRecord> plays = backend_->Plays();
    // Both lists must match the cases one for one before the loop indexes them. A zero volume
    // still counts as a play.
    ASSERT_EQ(heard.size(), std::size(cases));
    ASSERT_EQ(plays.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("volume " + std::to_string(c.volume) + ", pitch " + std::to_string(c.pitch));
        EXPECT_FLOAT_EQ(heard[i].volume, c.playedVolume);
        EXPECT_FLOAT_EQ(heard[i].pitch, c.playedPitch);
        EXPECT_FLOAT_EQ(plays[i].volume, c.playedVolume);
        EXPECT_FLOAT_EQ(plays[i].pitch, c.playedPitch);
    }
}

TEST_F(AudioSystemTest, NullClipsAndUnknownSourcesAreIgnored) {
    std::vector<HeardPlay> heard;
    Listen(heard);
    int live = AudioSystem::CreateSource();
    int destroyed = AudioSystem::CreateSource();
    AudioSystem::DestroySource(destroyed);
    auto clip = MakeClip("loose");

    AudioSystem::Play(live, nullptr, 1.0f, 1.0f);
    AudioSystem::Play(destroyed, clip, 1.0f, 1.0f);
    // Ids are positive, so this sum is larger than both ids handed out and names a source that was
    // not created.
    AudioSystem::Play(live + destroyed + 100, clip, 1.0f, 1.0f);
    // Stopping or destroying a source a second time must simply return.
    AudioSystem::Stop(destroyed);
    AudioSystem::DestroySource(destroyed);

    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(backend_->Plays().empty());
    EXPECT_FALSE(AudioSystem::IsPlaying(destroyed));
}

TEST_F(AudioSystemTest, SourceIdsArePositiveAndNeverReused) {
    std::vector<int> ids = {AudioSystem::CreateSource(), AudioSystem::CreateSource(),
                            AudioSystem::CreateSource()};
    // Freeing an id from the middle before creating another would expose an allocator that hands
    // freed ids out again.
    AudioSystem::DestroySource(ids[1]);
    ids.push_back(AudioSystem::CreateSource());

    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_GT(ids[i], 0);
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);
    }
}

TEST_F(AudioSystemTest, GlobalVolumeIsClampedAndReachesTheBackend) {
    struct Case {
        float set, kept;
    };
    // The same rule as for the volume of a play: clamped to 0..1, with NaN becoming 0.
    const Case cases[] = {{0.5f, 0.5f},  {0.0f, 0.0f}, {1.0f, 1.0f},
                          {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (const Case& c : cases) {
        AudioSystem::SetGlobalVolume(c.set);
        EXPECT_FLOAT_EQ(AudioSystem::GlobalVolume(), c.kept) << "set " << c.set;
        EXPECT_FLOAT_EQ(backend_->GlobalVolume(), c.kept) << "set " << c.set;
    }
}

TEST_F(AudioSystemTest, NewBackendTakesOverLiveSourcesAndGlobalVolume) {
    int source = AudioSystem::CreateSource();
    int gone = AudioSystem::CreateSource();
    AudioSystem::DestroySource(gone);
    AudioSystem::SetGlobalVolume(0.3f);

    // The test tells this backend nothing about the existing source or the 0.3 volume, so
    // AudioSystem has to pass both on when it is installed. The destroyed source must not come
    // back with them, so only one of the two plays arrives.
    auto replacement = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* next = replacement.get();
    AudioSystem::SetBackend(std::move(replacement));
    AudioSystem::Play(source, MakeClip("levelWin"), 0.7f, 1.0f);
    AudioSystem::Play(gone, MakeClip("levelWin"), 0.7f, 1.0f);

    std::vector<RecordingAudioBackend::PlayRecord> plays = next->Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "levelWin");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(next->GlobalVolume(), 0.3f);
    EXPECT_TRUE(AudioSystem::IsPlaying(source));
}

TEST_F(AudioSystemTest, ListenersMayUnsubscribeAndSubscribeWhileAPlayIsRaised) {
    std::vector<std::string> calls;
    int once = 0;
    // Captures once by reference because the id is known only after AddPlayListener returns, while
    // the callback needs it later to remove itself.
    once = AudioSystem::AddPlayListener([&](const AudioClip&, float, float) {
        calls.push_back("once");
        AudioSystem::RemovePlayListener(once);
        // Captures only calls, which lives in the test body, so it does not depend on the listener
        // that is removing itself.
        AudioSystem::AddPlayListener([&calls](const AudioClip&, float, float) { calls.push_back("late"); });
    });
    AudioSystem::AddPlayListener([&calls](const AudioClip&, float, float) { calls.push_back("steady"); });
    int source = AudioSystem::CreateSource();
    auto clip = MakeClip("tick");

    // The first play logs once and steady. By the second, once is gone and late stands behind
    // steady, which gives steady and late.
    AudioSystem::Play(source, clip, 1.0f, 1.0f);
    AudioSystem::Play(source, clip, 1.0f, 1.0f);

    // A listener added during a play hears the next one, not the one being raised.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "steady", "steady", "late"}));
}

TEST_F(AudioSystemTest, PlayingStateFollowsTheFrameClock) {
    int source = AudioSystem::CreateSource();
    AudioSystem::Play(source, MakeClip("horn", 1.0f), 1.0f, 1.0f);

    // Half of the one-second clip has passed here. The next 0.5 brings the time to exactly the
    // clip's length, which already counts as finished.
    AudioSystem::Update(0.5f);
    EXPECT_TRUE(AudioSystem::IsPlaying(source));
    AudioSystem::Update(0.5f);
    EXPECT_FALSE(AudioSystem::IsPlaying(source));

    AudioSystem::Play(source, MakeClip("horn", 1.0f), 1.0f, 1.0f);
    // Stop takes effect at once, without waiting for an Update.
    AudioSystem::Stop(source);
    EXPECT_FALSE(AudioSystem::IsPlaying(source));
}

// A backend that cannot make sources, as an output device out of voices would.
class NoVoicesBackend final : public AudioBackend {
  public:
    // 0 means that no voice was made; AudioSystem must not forward plays for such a source.
    int CreateSource() override { return 0; }
    void DestroySource(int) override {}
    void Play(int, const std::shared_ptr<const AudioClip>&, float, float) override { ++plays; }
    void Stop(int) override {}
    bool IsPlaying(int) const override { return false; }
    void SetGlobalVolume(float) override {}
    void Update(float) override {}
    int plays = 0;
};

TEST_F(AudioSystemTest, PlaysWithoutABackendVoiceStillReachListeners) {
    auto backend = std::make_unique<NoVoicesBackend>();
    NoVoicesBackend* noVoices = backend.get();
    AudioSystem::SetBackend(std::move(backend));
    std::vector<HeardPlay> heard;
    Listen(heard);

    // AudioSystem still hands out an id of its own, so the play reaches the listener although the
    // backend is never called and the source never counts as playing.
    int source = AudioSystem::CreateSource();
    AudioSystem::Play(source, MakeClip("coin"), 0.66f, 1.0f);

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].clip, "coin");
    EXPECT_EQ(noVoices->plays, 0);
    EXPECT_FALSE(AudioSystem::IsPlaying(source));
}

TEST_F(AudioSystemTest, WorksBeforeAnyBackendIsInstalled) {
    // Discards the backend that SetUp installed, so the rest runs on the default one.
    AudioSystem::Reset();
    std::vector<std::string> heard;
    AudioSystem::AddPlayListener(
        [&heard](const AudioClip& clip, float, float) { heard.push_back(clip.name()); });

    int source = AudioSystem::CreateSource();
    AudioSystem::Play(source, MakeClip("switchSound", 1.0f), 1.0f, 1.0f);

    EXPECT_EQ(heard, std::vector<std::string>{"switchSound"});
    EXPECT_TRUE(AudioSystem::IsPlaying(source)) << "the default backend keeps time like the recording one";
    EXPECT_FLOAT_EQ(AudioSystem::GlobalVolume(), 1.0f);
}

}  // namespace
}  // namespace engine
