#pragma once
// A sound emitter on a scene object: a clip, a volume and a loop flag. Play starts the clip
// (restarting it when it already plays), Stop ends it. Deactivating or destroying the object
// stops its sound.

#include "engine/assets/field_visitor.h"
#include "engine/audio/audio_backend.h"
#include "engine/scene/behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    // --- authored ---
    AssetRef<AudioClip> clip;         ///< what plays; Play without a clip writes a log line
    float volume = 1.0f;              ///< 0..1
    bool loop = false;                ///< repeat until stopped
    bool playOnStart = false;         ///< play once before the object's first frame
    AudioBus bus = AudioBus::Effects; ///< Music for the background music (ducked on its own)

    // --- playback ---
    void Play();
    void Stop();
    [[nodiscard]] bool IsPlaying() const;
    /// Changes the volume, also of the sound now playing.
    void SetVolume(float value);

    void Fields(FieldVisitor& visitor) override;
    void StartStep() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

private:
    VoiceId voice = 0; // the voice of the last Play, 0 when none
};

} // namespace engine
