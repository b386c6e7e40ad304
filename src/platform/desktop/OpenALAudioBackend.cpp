/*
 * Plays clips through OpenAL by mapping integer source ids to AL sources and clips to shared AL
 * buffers. Open builds the device and context, and the private Impl holds them with both tables.
 * Methods that make AL calls first make this backend's context current, because AL calls act on
 * whichever context is current. Failures are logged through Impl::Check and playback simply does
 * not happen, so callers get no exception. Teardown runs in the reverse order of creation:
 * sources, buffers, context, device.
 */
#include "platform/desktop/OpenALAudioBackend.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#if defined(__EMSCRIPTEN__)
// The browser's OpenAL has no disconnect extension and no alext.h; the value is read only where the extension
// is present.
#define ALC_CONNECTED 0x313
#else
#include <AL/alext.h>  // Required for: ALC_CONNECTED
#endif

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct OpenALAudioBackend::Impl {
    std::string deviceName;
    struct Source {
        ALuint name = 0;
        // Remembered so that Play can skip rebinding when the same clip is played again.
        ALuint buffer = 0;  // bound to the source; 0 before the first play
    };
    struct CachedBuffer {
        // Holding the clip keeps its address from being reused by another clip while the cache is keyed by
        // it.
        std::shared_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set once in Open; Update does nothing without the extension.
    bool canDetectDisconnect = false;
    bool disconnectReported = false;
    std::unordered_map<int, Source> sources;
    std::unordered_map<const AudioClip*, CachedBuffer> buffers;
    // Ids start at 1 and are not reused, which leaves 0 free to mean that CreateSource failed.
    int nextSource = 1;

    // Another backend (or a test) may have made its own context current since our last call.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }

    // Logs and clears a pending AL error; true when there was none.
    static bool Check(const char* what) {
        // AL keeps an error until it is read, so what is found here may come from any call since
        // the previous check, not just the last one.
        ALenum error = alGetError();
        if (error == AL_NO_ERROR)
            return true;
        const ALchar* text = alGetString(error);
        Log::Error(std::string("[Audio] ") + what + " failed: " + (text ? text : "unknown OpenAL error"));
        return false;
    }

    const Source* Find(int source) const {
        auto it = sources.find(source);
        return it == sources.end() ? nullptr : &it->second;
    }

    // The clip's buffer, uploading it on first use; 0 when the upload failed.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end())
            return it->second.buffer;

        // Converted only on a cache miss; the samples are copied into the AL buffer, so this
        // vector can go when the method returns.
        std::vector<std::int16_t> pcm = clip->ToPcm16();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!Check("creating a buffer"))
            return 0;
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate());
        // A failed upload is not cached, so the next Play of the clip tries again.
        if (!Check(("uploading clip '" + clip->name() + "'").c_str())) {
            alDeleteBuffers(1, &buffer);
            // Clears any error from the deletion so that a later Check does not report it under
            // another name.
            alGetError();
            return 0;
        }
        buffers.emplace(clip.get(), CachedBuffer{clip, buffer});
        return buffer;
    }

    // Stops the source and detaches its buffer before deleting it, which leaves the shared buffer
    // free for deletion later. The table entry is left alone; DestroySource erases it, and the
    // destructor drops the whole table.
    void Release(Source& source) {
        alSourceStop(source.name);
        alSourcei(source.name, AL_BUFFER, 0);
        alDeleteSources(1, &source.name);
        Check("deleting a source");
    }
};

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Create(std::string* error) {
    std::unique_ptr<OpenALAudioBackend> backend = Open(error);
    if (backend)
        Log::Info("[Audio] OpenAL output: " + backend->device());
    return backend;
}

const std::string& OpenALAudioBackend::device() const {
    return impl_->deviceName;
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(std::string* error) {
    // Stores the reason if the caller wants one and yields the null backend, so each failing step
    // can return in one line after undoing the earlier ones.
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return std::unique_ptr<OpenALAudioBackend>();
    };
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return fail("no OpenAL output device could be opened");
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return fail("the OpenAL device refused a context");
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        return fail("the OpenAL context could not be made current");
    }
    // Drops any error left pending by the setup, so the first Check reports only its own calls.
    alGetError();

    auto impl = std::make_unique<Impl>();
    impl->device = device;
    impl->context = context;
    impl->canDetectDisconnect = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    // The name may be null, and constructing a std::string from null is undefined.
    impl->deviceName = name ? name : "default device";
    return std::unique_ptr<OpenALAudioBackend>(new OpenALAudioBackend(std::move(impl)));
}

OpenALAudioBackend::OpenALAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenALAudioBackend::~OpenALAudioBackend() {
    // The deletions below act on the current context, so it has to be this one.
    impl_->MakeCurrent();
    // Sources first: a buffer still attached to a source cannot be deleted.
    for (auto& [id, source] : impl_->sources)
        impl_->Release(source);
    for (auto& [clip, cached] : impl_->buffers)
        alDeleteBuffers(1, &cached.buffer);
    Impl::Check("deleting buffers");
    // A context must not be current when it is destroyed, and the device can be closed only after
    // its contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

int OpenALAudioBackend::CreateSource() {
    impl_->MakeCurrent();
    ALuint name = 0;
    alGenSources(1, &name);
    if (!Impl::Check("creating a source"))
        return 0;
    // A plain voice: at the listener, no distance attenuation.
    alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
    // Together with the relative flag, a zero position keeps the voice at the listener wherever
    // the listener moves.
    alSource3f(name, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(name, AL_ROLLOFF_FACTOR, 0.0f);
    Impl::Check("setting up a source");
    // The id is handed out only after the AL source exists, so a failed creation uses up no
    // number.
    int id = impl_->nextSource++;
    impl_->sources.emplace(id, Impl::Source{name, 0});
    return id;
}

void OpenALAudioBackend::DestroySource(int source) {
    auto it = impl_->sources.find(source);
    if (it == impl_->sources.end())
        return;
    // The context is switched only once the id is known to exist; an unknown id is ignored without
    // touching AL.
    impl_->MakeCurrent();
    impl_->Release(it->second);
    impl_->sources.erase(it);
}

void OpenALAudioBackend::Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume,
                              float pitch) {
    auto it = impl_->sources.find(source);
    if (it == impl_->sources.end() || !clip)
        return;
    impl_->MakeCurrent();
    Impl::Source& s = it->second;
    // Stopping first makes a busy source restart and lets its buffer be swapped.
    alSourceStop(s.name);
    // Checked after the stop, so playing an empty clip silences the source and starts nothing.
    if (clip->samples().empty())
        return;
    ALuint buffer = impl_->BufferFor(clip);
    if (buffer == 0)
        return;
    // The buffer can be swapped because the source was stopped above; AL refuses a new buffer on a
    // playing source.
    if (s.buffer != buffer) {
        alSourcei(s.name, AL_BUFFER, static_cast<ALint>(buffer));
        s.buffer = buffer;
    }
    // Gain and pitch are set only here, so a new volume takes effect at the next Play.
    alSourcef(s.name, AL_GAIN, volume);
    alSourcef(s.name, AL_PITCH, pitch);
    alSourcePlay(s.name);
    Impl::Check("playing a clip");
}

void OpenALAudioBackend::Stop(int source) {
    const Impl::Source* s = impl_->Find(source);
    if (!s)
        return;
    impl_->MakeCurrent();
    alSourceStop(s->name);
    Impl::Check("stopping a source");
}

bool OpenALAudioBackend::IsPlaying(int source) const {
    const Impl::Source* s = impl_->Find(source);
    if (!s)
        return false;
    impl_->MakeCurrent();
    // Starts as stopped so that a query that fails reads as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(s->name, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALAudioBackend::SetGlobalVolume(float volume) {
    impl_->MakeCurrent();
    // The listener gain multiplies each source's own gain: a source at 0.5 under a global volume
    // of 0.5 sounds at 0.25.
    alListenerf(AL_GAIN, volume);
    Impl::Check("setting the listener gain");
}

// Polls the device through its handle, so the context need not be current. The flag is set before
// logging and ends the polling for good.
void OpenALAudioBackend::Update(float) {
    if (!impl_->canDetectDisconnect || impl_->disconnectReported)
        return;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
    if (connected == ALC_FALSE) {
        impl_->disconnectReported = true;
        Log::Error("[Audio] the audio device was disconnected; the game goes on without sound");
    }
}

unsigned int OpenALAudioBackend::NativeSource(int source) const {
    const Impl::Source* s = impl_->Find(source);
    return s ? s->name : 0;
}

}  // namespace engine
