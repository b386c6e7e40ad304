/*
 * Ties one AudioSystem source id to the component's lifetime and forwards playback to it.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"

namespace engine {

AudioSource::AudioSource() : source_(AudioSystem::CreateSource()) {}

AudioSource::~AudioSource() {
    AudioSystem::DestroySource(source_);
}

void AudioSource::Play() {
    // Volume and pitch are read here, so changing them later leaves a running sound as it is.
    if (clip)
        AudioSystem::Play(source_, clip, volume, pitch);
}

void AudioSource::Stop() {
    AudioSystem::Stop(source_);
}

bool AudioSource::isPlaying() const {
    return AudioSystem::IsPlaying(source_);
}

}  // namespace engine
