/*
 * Stands in for a sound output without making sound. Each source has a countdown of seconds left,
 * set by Play, run down by Update and read by IsPlaying, so sounds end only if Update is called.
 * Every accepted play is also written to a ring that Plays reads back oldest first.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include "platform/audio/AudioClip.h"

namespace engine {

// At least one slot is needed, since next_ is taken modulo the capacity.
RecordingAudioBackend::RecordingAudioBackend(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {
    ring_.reserve(capacity_);
}

int RecordingAudioBackend::CreateSource() {
    int id = nextSource_++;
    remainingSeconds_.emplace(id, 0.0);
    return id;
}

void RecordingAudioBackend::DestroySource(int source) {
    remainingSeconds_.erase(source);
}

void RecordingAudioBackend::Play(int source, const std::shared_ptr<const AudioClip>& clip, float volume,
                                 float pitch) {
    auto it = remainingSeconds_.find(source);
    if (it == remainingSeconds_.end() || !clip)
        return;
    // Pitch changes the length: a 2 second clip at pitch 0.5 counts down from 4 seconds.
    it->second = pitch > 0.0f ? clip->durationSeconds() / static_cast<double>(pitch) : 0.0;

    // Slots are reused once the ring is full; assigning into an existing string keeps its capacity.
    if (ring_.size() < capacity_)
        ring_.emplace_back();
    // While the ring fills, next_ is the index of the slot just added; once full, it is the oldest
    // record, which is overwritten.
    PlayRecord& slot = ring_[next_];
    slot.source = source;
    slot.clip = clip->name();
    slot.volume = volume;
    slot.pitch = pitch;
    next_ = (next_ + 1) % capacity_;
    // Keeps counting after old records have been overwritten, so it can exceed the number Plays
    // returns.
    ++totalPlays_;
}

void RecordingAudioBackend::Stop(int source) {
    auto it = remainingSeconds_.find(source);
    if (it != remainingSeconds_.end())
        it->second = 0.0;
}

bool RecordingAudioBackend::IsPlaying(int source) const {
    auto it = remainingSeconds_.find(source);
    return it != remainingSeconds_.end() && it->second > 0.0;
}

void RecordingAudioBackend::SetGlobalVolume(float volume) {
    globalVolume_ = volume;
}

void RecordingAudioBackend::Update(float deltaSeconds) {
    // Written as a negated test so that NaN is turned away along with zero and negative steps.
    if (!(deltaSeconds > 0.0f))
        return;
    for (auto& [source, remaining] : remainingSeconds_) {
        remaining = remaining > deltaSeconds ? remaining - deltaSeconds : 0.0;
    }
}

// With a capacity of 3 and four plays, next_ is 1, so the copy starts there and gives plays 2, 3
// and 4.
std::vector<RecordingAudioBackend::PlayRecord> RecordingAudioBackend::Plays() const {
    std::vector<PlayRecord> plays;
    plays.reserve(ring_.size());
    // Before the ring fills, next_ is its size and the oldest play sits at 0; afterwards the oldest is at
    // next_.
    std::size_t start = ring_.size() < capacity_ ? 0 : next_;
    for (std::size_t i = 0; i < ring_.size(); ++i)
        plays.push_back(ring_[(start + i) % ring_.size()]);
    return plays;
}

// Forgets the records only; sources and their countdowns carry on.
void RecordingAudioBackend::ClearPlays() {
    ring_.clear();
    next_ = 0;
    totalPlays_ = 0;
}

}  // namespace engine
