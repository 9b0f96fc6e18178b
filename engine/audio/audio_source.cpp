/*
 * Plays one clip at a time through the module's back end and keeps the id of the last voice, which
 * stopping, volume changes and the playing query go by.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"

#include <algorithm>

namespace engine {

void AudioSource::Play() {
    if (!clip) {
        GetLog().Info("audio: {} has no clip to play", Describe());
        return;
    }
    AudioBackend& backend = GetEngine().Module<AudioModule>().Backend();
    // Stopped before its id is overwritten; afterwards this source could no longer reach it.
    if (voice != 0) backend.Stop(voice);
    voice = backend.Play(*clip, std::clamp(volume, 0.0f, 1.0f), loop, bus);
}

void AudioSource::Stop() {
    if (voice == 0) return;
    GetEngine().Module<AudioModule>().Backend().Stop(voice);
    // Cleared so that a second stop, as when destruction follows disabling, does nothing.
    voice = 0;
}

bool AudioSource::IsPlaying() const {
    // A one-shot that ran out leaves its id here, so the back end has to be asked.
    return voice != 0 && GetEngine().Module<AudioModule>().Backend().IsPlaying(voice);
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    if (voice != 0) GetEngine().Module<AudioModule>().Backend().SetVolume(voice, volume);
}

void AudioSource::Fields(FieldVisitor& visitor) {
    visitor.Field("clip", clip);
    visitor.Field("volume", volume);
    visitor.Field("loop", loop);
    visitor.Field("playOnStart", playOnStart);
    visitor.Field("bus", bus);
}

void AudioSource::StartStep() {
    if (playOnStart) Play();
}

void AudioSource::WhenDisabled() {
    Stop();
}
void AudioSource::WhenDestroyed() {
    Stop();
}

} // namespace engine
