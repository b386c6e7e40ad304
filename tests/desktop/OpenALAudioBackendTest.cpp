/*
 * Drives the OpenAL backend through its public calls and then reads the result back from OpenAL
 * itself, through the native source and buffer names. The fixture opens a new backend for each
 * test, and its small getters turn a backend source handle into an OpenAL query. Play, Stop and
 * SetGlobalVolume are thus checked by the state they leave in the library, not just by what the
 * backend reports. Several tests end on alGetError, which would show an error recorded along the
 * way.
 */
#include "platform/desktop/OpenALAudioBackend.h"

#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Every sample is the same, so only length and rate tell clips apart: 44100 samples at 22050 Hz
// last two seconds, and a count of 0 makes an empty clip.
std::shared_ptr<const AudioClip> MakeClip(const std::string& name, int sampleRate, std::size_t samples) {
    return std::make_shared<const AudioClip>(name, sampleRate, std::vector<float>(samples, 0.25f));
}

// Runs on OpenAL Soft's null output, so no sound card is needed and nothing is heard.
class OpenALAudioBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before Create, since OpenAL Soft picks its output from this variable; the 1
        // replaces a value already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        backend_ = OpenALAudioBackend::Create(&error);
        // A skip inside SetUp also keeps the test body from running, so the tests can use backend_
        // without a null check.
        if (!backend_)
            GTEST_SKIP() << "OpenAL could not open even its null output: " << error;
    }

    float SourceFloat(int source, ALenum param) const {
        // OpenAL leaves the output alone when a query fails, so -1 stays and cannot pass for a
        // real gain or pitch.
        ALfloat value = -1.0f;
        alGetSourcef(backend_->NativeSource(source), param, &value);
        return value;
    }
    ALint SourceInt(int source, ALenum param) const {
        ALint value = -1;
        alGetSourcei(backend_->NativeSource(source), param, &value);
        return value;
    }
    static ALint BufferInt(ALint buffer, ALenum param) {
        ALint value = -1;
        alGetBufferi(static_cast<ALuint>(buffer), param, &value);
        return value;
    }

    std::unique_ptr<OpenALAudioBackend> backend_;
    // Two seconds: still playing when checked right after the play.
    std::shared_ptr<const AudioClip> longClip_ = MakeClip("horn", 22050, 44100);
};

TEST_F(OpenALAudioBackendTest, PlaySetsGainAndPitchAndStartsTheSource) {
    int source = backend_->CreateSource();
    ASSERT_NE(backend_->NativeSource(source), 0u);

    backend_->Play(source, longClip_, 0.4f, 1.5f);

    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.5f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.4f);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_TRUE(backend_->IsPlaying(source));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenALAudioBackendTest, ClipIsUploadedOnceAsSixteenBitMono) {
    int a = backend_->CreateSource();
    int b = backend_->CreateSource();

    backend_->Play(a, longClip_, 1.0f, 1.0f);
    backend_->Play(b, longClip_, 0.5f, 1.0f);

    // Buffer names start above 0, as 0 means that no buffer is attached.
    ALint buffer = SourceInt(a, AL_BUFFER);
    ASSERT_GT(buffer, 0);
    EXPECT_EQ(SourceInt(b, AL_BUFFER), buffer) << "two sources playing one clip share its buffer";
    EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 22050);
    EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 1);
    EXPECT_EQ(BufferInt(buffer, AL_BITS), 16);
    // AL_SIZE counts bytes: 44100 mono samples of two bytes each make 88200.
    EXPECT_EQ(BufferInt(buffer, AL_SIZE), 44100 * 2);
}

TEST_F(OpenALAudioBackendTest, ReplayOnABusySourceTakesTheNewClipAndValues) {
    int source = backend_->CreateSource();
    backend_->Play(source, longClip_, 1.0f, 1.0f);
    // Read before the second Play, which replaces the attached buffer on the same source.
    ALint first = SourceInt(source, AL_BUFFER);

    backend_->Play(source, MakeClip("coin", 44100, 44100), 0.66f, 1.0025f);

    EXPECT_NE(SourceInt(source, AL_BUFFER), first);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.66f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.0025f);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenALAudioBackendTest, StopEndsPlaying) {
    int source = backend_->CreateSource();
    backend_->Play(source, longClip_, 1.0f, 1.0f);

    backend_->Stop(source);

    EXPECT_FALSE(backend_->IsPlaying(source));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(OpenALAudioBackendTest, ListenerGainFollowsGlobalVolume) {
    // Starting at 0 and ending at 0.6 shows that silence is not sticky and that the volume can go
    // down as well as up.
    for (float volume : {0.0f, 0.25f, 1.0f, 0.6f}) {
        backend_->SetGlobalVolume(volume);
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, volume);
    }
}

TEST_F(OpenALAudioBackendTest, EmptyClipsUnknownAndDestroyedSourcesAreHarmless) {
    int source = backend_->CreateSource();
    int destroyed = backend_->CreateSource();
    backend_->DestroySource(destroyed);

    backend_->Play(source, MakeClip("empty", 44100, 0), 1.0f, 1.0f);
    backend_->Play(destroyed, longClip_, 1.0f, 1.0f);
    // A handle that neither CreateSource call returned: handles 0 and 1, for example, would give
    // 101.
    backend_->Play(source + destroyed + 100, longClip_, 1.0f, 1.0f);
    backend_->Play(source, nullptr, 1.0f, 1.0f);
    backend_->Stop(destroyed);
    // Update follows the refused calls, so it also has to cope with whatever state they left.
    backend_->Update(0.016f);

    EXPECT_FALSE(backend_->IsPlaying(source));
    EXPECT_FALSE(backend_->IsPlaying(destroyed));
    EXPECT_EQ(backend_->NativeSource(destroyed), 0u);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenALAudioBackendTest, SourcesOfABackendSurviveAnotherBackendComingAndGoing) {
    int source = backend_->CreateSource();
    {
        // The inner scope destroys the second backend before the first one plays. OpenAL's current
        // context is shared by the whole process, so a backend that comes and goes could otherwise
        // leave the first without one.
        std::string error;
        auto other = OpenALAudioBackend::Create(&error);
        ASSERT_NE(other, nullptr) << error;
        other->Play(other->CreateSource(), longClip_, 1.0f, 1.0f);
    }

    backend_->Play(source, longClip_, 0.4f, 1.5f);

    EXPECT_TRUE(backend_->IsPlaying(source));
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.4f);
}

}  // namespace
}  // namespace engine
