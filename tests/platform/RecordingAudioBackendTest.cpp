/*
 * Checks that RecordingAudioBackend logs the plays it is given and keeps track of playback time. A
 * source is created first, Play on it adds a record and starts the clip, Update moves time on, and
 * IsPlaying stays true until the clip's length divided by its pitch has passed. Each test builds
 * its own backend, so ids, time and the log are not shared between tests.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Clips at 1000 samples a second keep the fixtures small.
std::shared_ptr<const AudioClip> MakeClip(const std::string& name, float seconds) {
    // The sample count sets the length: 0.5 s becomes 500 samples, and 0 s gives a clip without
    // samples, which the duration test relies on.
    return std::make_shared<const AudioClip>(
        name, 1000, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.2f));
}

TEST(RecordingAudioBackend, RecordsEachPlayInOrder) {
    RecordingAudioBackend backend;
    int a = backend.CreateSource();
    int b = backend.CreateSource();
    auto horn = MakeClip("trainHorn1", 0.5f);
    auto coin = MakeClip("coin", 0.1f);

    backend.Play(a, horn, 0.8f, 1.0f);
    backend.Play(b, coin, 0.66f, 1.0025f);
    // Playing on a source again appends a third record and leaves the first one as it was.
    backend.Play(a, horn, 0.3f, 2.0f);

    std::vector<RecordingAudioBackend::PlayRecord> plays = backend.Plays();
    // ASSERT stops the test here, because the indexing below would read past the end of a shorter
    // list.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].source, a);
    EXPECT_EQ(plays[0].clip, "trainHorn1");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.0f);
    EXPECT_EQ(plays[1].source, b);
    EXPECT_EQ(plays[1].clip, "coin");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.66f);
    EXPECT_FLOAT_EQ(plays[1].pitch, 1.0025f);
    EXPECT_EQ(plays[2].source, a);
    EXPECT_FLOAT_EQ(plays[2].volume, 0.3f);
    EXPECT_FLOAT_EQ(plays[2].pitch, 2.0f);
    EXPECT_EQ(backend.TotalPlays(), 3u);
}

TEST(RecordingAudioBackend, SourceIdsArePositiveAndDistinct) {
    RecordingAudioBackend backend;
    int a = backend.CreateSource();
    int b = backend.CreateSource();
    // Destroyed before the third source is created, so an id that was handed out again would show
    // up as c == a.
    backend.DestroySource(a);
    int c = backend.CreateSource();
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST(RecordingAudioBackend, PlaysForDurationOverPitch) {
    struct Case {
        float clipSeconds;
        float pitch;
        int quarterSeconds;  // Update(0.25) calls after the play
        bool playing;
    };
    // A clip that has reached its exact end counts as finished. At pitch 2 a 1 s clip lasts 0.5 s,
    // so it still plays after one update and has ended after two; at pitch 0.5 it lasts 2 s, which
    // is eight updates. Steps of 0.25 add up exactly in binary, so the boundary cases do not
    // depend on rounding.
    const Case cases[] = {
        {1.0f, 1.0f, 0, true},  {1.0f, 1.0f, 3, true}, {1.0f, 1.0f, 4, false}, {1.0f, 2.0f, 1, true},
        {1.0f, 2.0f, 2, false}, {1.0f, 0.5f, 7, true}, {1.0f, 0.5f, 8, false}, {0.0f, 1.0f, 0, false},
    };
    for (const Case& c : cases) {
        RecordingAudioBackend backend;
        int source = backend.CreateSource();
        backend.Play(source, MakeClip("clip", c.clipSeconds), 1.0f, c.pitch);
        for (int i = 0; i < c.quarterSeconds; ++i)
            backend.Update(0.25f);
        EXPECT_EQ(backend.IsPlaying(source), c.playing) << c.clipSeconds << " s clip at pitch " << c.pitch
                                                        << " after " << c.quarterSeconds * 0.25 << " s";
    }
}

TEST(RecordingAudioBackend, ReplayRestartsAndStopEnds) {
    RecordingAudioBackend backend;
    int source = backend.CreateSource();
    int other = backend.CreateSource();
    auto clip = MakeClip("shootCar", 1.0f);

    backend.Play(source, clip, 1.0f, 1.0f);
    backend.Play(other, clip, 1.0f, 1.0f);
    backend.Update(0.75f);
    backend.Play(source, clip, 1.0f, 1.0f);
    // The replayed source is now 0.5 s into its 1 s clip, while the other has had 0.75 + 0.5 =
    // 1.25 s and is over.
    backend.Update(0.5f);
    EXPECT_TRUE(backend.IsPlaying(source)) << "the replay starts the clip over";
    EXPECT_FALSE(backend.IsPlaying(other));

    backend.Stop(source);
    EXPECT_FALSE(backend.IsPlaying(source));
}

TEST(RecordingAudioBackend, UnknownOrDestroyedSourcesAndNullClipsAreIgnored) {
    RecordingAudioBackend backend;
    int source = backend.CreateSource();
    backend.DestroySource(source);
    auto clip = MakeClip("loose", 1.0f);

    backend.Play(source, clip, 1.0f, 1.0f);
    // An id that CreateSource has not returned, as opposed to the destroyed one above.
    backend.Play(source + 100, clip, 1.0f, 1.0f);
    int live = backend.CreateSource();
    backend.Play(live, nullptr, 1.0f, 1.0f);

    EXPECT_TRUE(backend.Plays().empty());
    EXPECT_FALSE(backend.IsPlaying(source));
    EXPECT_FALSE(backend.IsPlaying(live));
}

TEST(RecordingAudioBackend, RingKeepsTheLatestPlays) {
    // With room for three records, five plays push out the oldest two, while TotalPlays still
    // counts all five.
    RecordingAudioBackend backend(3);
    int source = backend.CreateSource();
    for (const char* name : {"a", "b", "c", "d", "e"})
        backend.Play(source, MakeClip(name, 0.1f), 1.0f, 1.0f);

    std::vector<RecordingAudioBackend::PlayRecord> plays = backend.Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "c");
    EXPECT_EQ(plays[1].clip, "d");
    EXPECT_EQ(plays[2].clip, "e");
    EXPECT_EQ(backend.TotalPlays(), 5u);

    // Clearing after the ring has wrapped checks that the next play becomes the first record again
    // and that the total restarts from zero.
    backend.ClearPlays();
    backend.Play(source, MakeClip("f", 0.1f), 1.0f, 1.0f);
    plays = backend.Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "f");
    EXPECT_EQ(backend.TotalPlays(), 1u);
}

}  // namespace
}  // namespace engine
