#pragma once
// Where sounds go: the interface every audio output implements (the device back end, the silent
// one for tests and headless runs). A voice is one playing instance of a clip.

#include "engine/audio/audio_clip.h"

#include <cstdint>

namespace engine {

/// One playing instance; 0 is never a voice.
using VoiceId = std::uint32_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts `clip` at `volume` (0..1), looping when `loop`; returns the new voice. The clip
    /// outlives its voices (the asset store owns clips for the whole run).
    virtual VoiceId Play(const AudioClip& clip, float volume, bool loop) = 0;
    /// Stops a voice; unknown or finished voices are ignored.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// True while the voice sounds (a looping one until stopped).
    [[nodiscard]] virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Called once per frame with the real seconds that passed (back ends that mix on their own
    /// thread may ignore it).
    virtual void Advance(double /*realSeconds*/) {}
};

} // namespace engine
