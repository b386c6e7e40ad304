/*
 * Keeps all sound state in one static object and passes calls on to the installed backend. A play
 * is looked up by source id, clamped, sent to the backend under the backend's own id, and then
 * told to the listeners. Callers hold only the ids made here, which is what lets SetBackend swap
 * the output beneath them. Changes to the listener list during a raise are put off until the
 * outermost raise ends.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioBackend.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct ListenerEntry {
    int id = 0;
    AudioSystem::PlayListener listener;
    // Set when removed during a raise: the listener may be the one running, so it is destroyed afterwards.
    bool removed = false;
};

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    // Our source id -> the backend's id (0 when the backend could not make one: the source then plays
    // silently).
    std::unordered_map<int, int> sources;
    int nextSource = 1;
    float globalVolume = 1.0f;
    std::vector<ListenerEntry> listeners;
    // Listeners added while listeners run wait here, so the vector being walked never reallocates.
    std::vector<ListenerEntry> pendingListeners;
    // A depth and not a flag, because a listener may itself start a play and so raise again.
    int raising = 0;
    bool listenerRemoved = false;
    int nextListener = 1;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// Makes the recording backend on first use and gives it the current global volume, so a fresh
// backend agrees with what GlobalVolume returns.
AudioBackend& Backend() {
    AudioState& s = State();
    if (!s.backend) {
        s.backend = std::make_unique<RecordingAudioBackend>();
        s.backend->SetGlobalVolume(s.globalVolume);
    }
    return *s.backend;
}

float ClampVolume(float volume) {
    // NaN needs its own test: it compares false with both bounds and would pass through the clamp
    // unchanged.
    if (std::isnan(volume))
        return 0.0f;
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// Never returns 0 or less, so a backend can divide by the result. For example, 0 becomes 0.01 and
// 5 becomes 3.
float ClampPitch(float pitch) {
    if (std::isnan(pitch))
        return 1.0f;
    if (pitch < AudioSystem::kMinPitch)
        return AudioSystem::kMinPitch;
    return pitch > AudioSystem::kMaxPitch ? AudioSystem::kMaxPitch : pitch;
}

// The backend id of a live source, or nullptr for an unknown one.
const int* FindSource(int source) {
    AudioState& s = State();
    auto it = s.sources.find(source);
    return it == s.sources.end() ? nullptr : &it->second;
}

void RaisePlay(const AudioClip& clip, float volume, float pitch) {
    AudioState& s = State();
    ++s.raising;
    // Listeners added during the raise sit in pendingListeners, so this size is fixed for the walk.
    for (std::size_t i = 0; i < s.listeners.size(); ++i) {
        if (!s.listeners[i].removed)
            s.listeners[i].listener(clip, volume, pitch);
    }
    // A nested raise stops here, because the outer one is still walking the vector by index;
    // erasing or adding entries now would shift or move them under it.
    if (--s.raising > 0)
        return;
    if (s.listenerRemoved) {
        std::erase_if(s.listeners, [](const ListenerEntry& e) { return e.removed; });
        s.listenerRemoved = false;
    }
    for (auto& entry : s.pendingListeners)
        s.listeners.push_back(std::move(entry));
    s.pendingListeners.clear();
}

}  // namespace

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = State();
    if (!backend)
        backend = std::make_unique<RecordingAudioBackend>();
    backend->SetGlobalVolume(s.globalVolume);
    // Each stable id gets a new backend id, which may be 0 even if the old one was not. The old
    // backend is destroyed only when the new one is moved in below.
    for (auto& [id, backendId] : s.sources)
        backendId = backend->CreateSource();
    s.backend = std::move(backend);
}

// The id counters are left alone, so an id kept from before the reset matches nothing made
// afterwards.
void AudioSystem::Reset() {
    AudioState& s = State();
    s.backend.reset();
    s.sources.clear();
    s.globalVolume = 1.0f;
    s.listeners.clear();
    s.pendingListeners.clear();
    s.listenerRemoved = false;
}

int AudioSystem::CreateSource() {
    AudioState& s = State();
    int backendId = Backend().CreateSource();
    int id = s.nextSource++;
    // The source is registered even when the backend returned 0, so its plays still reach the
    // listeners.
    s.sources.emplace(id, backendId);
    return id;
}

void AudioSystem::DestroySource(int source) {
    AudioState& s = State();
    auto it = s.sources.find(source);
    if (it == s.sources.end())
        return;
    // A source with backend id 0 has nothing to release in the backend; only its entry here goes.
    if (it->second != 0)
        Backend().DestroySource(it->second);
    s.sources.erase(it);
}

void AudioSystem::Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume, float pitch) {
    const int* backendId = FindSource(source);
    if (!clip || !backendId)
        return;
    volume = ClampVolume(volume);
    pitch = ClampPitch(pitch);
    if (*backendId != 0)
        Backend().Play(*backendId, clip, volume, pitch);
    // Runs even when the backend has no source for this id, and passes the clamped values, the
    // same ones a backend receives.
    RaisePlay(*clip, volume, pitch);
}

void AudioSystem::Stop(int source) {
    const int* backendId = FindSource(source);
    if (backendId && *backendId != 0)
        Backend().Stop(*backendId);
}

bool AudioSystem::IsPlaying(int source) {
    const int* backendId = FindSource(source);
    return backendId && *backendId != 0 && Backend().IsPlaying(*backendId);
}

// Stores the clamped value as well as sending it on, because SetBackend needs it for the next
// backend.
void AudioSystem::SetGlobalVolume(float volume) {
    AudioState& s = State();
    s.globalVolume = ClampVolume(volume);
    Backend().SetGlobalVolume(s.globalVolume);
}

float AudioSystem::GlobalVolume() {
    return State().globalVolume;
}

void AudioSystem::Update(float deltaSeconds) {
    Backend().Update(deltaSeconds);
}

int AudioSystem::AddPlayListener(PlayListener listener) {
    AudioState& s = State();
    if (!listener)
        return 0;
    int id = s.nextListener++;
    // A listener added during a raise misses that play and hears the ones after the outermost
    // raise has ended.
    auto& target = s.raising > 0 ? s.pendingListeners : s.listeners;
    target.push_back({id, std::move(listener), false});
    return id;
}

void AudioSystem::RemovePlayListener(int id) {
    AudioState& s = State();
    // Waiting entries are not being walked or run, so they can be erased at once, even during a
    // raise.
    if (std::erase_if(s.pendingListeners, [id](const ListenerEntry& e) { return e.id == id; }) > 0)
        return;
    for (auto& entry : s.listeners) {
        if (entry.id != id)
            continue;
        if (s.raising > 0) {
            // The mark takes effect at once: a marked listener later in the walk is skipped,
            // though its entry stays until the raise ends.
            entry.removed = true;
            s.listenerRemoved = true;
        } else {
            std::erase_if(s.listeners, [id](const ListenerEntry& e) { return e.id == id; });
        }
        return;
    }
}

}  // namespace engine
