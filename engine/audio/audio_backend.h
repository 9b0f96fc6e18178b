#pragma once
// Where sounds go: the interface every audio output implements (the device back end, the silent
// one for tests and headless runs). A voice is one playing instance of a clip.

#include "engine/audio/audio_clip.h"

#include <array>
#include <cstdint>

namespace engine {

/// One playing instance; 0 is never a voice.
using VoiceId = std::uint32_t;

/// The mix a voice goes through on its way out: the effects or the music (which is ducked on
/// its own, under a window that asks for quiet).
enum class AudioBus : std::uint8_t { Effects = 0, Music = 1 };

constexpr auto EnumNames(AudioBus) {
    return std::array{EnumName<AudioBus>{AudioBus::Effects, "Effects"},
                      EnumName<AudioBus>{AudioBus::Music, "Music"}};
}

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts `clip` at `volume` (0..1) on `bus`, looping when `loop`; returns the new voice.
    /// The clip outlives its voices (the asset store owns clips for the whole run).
    virtual VoiceId Play(const AudioClip& clip, float volume, bool loop, AudioBus bus) = 0;
    /// Stops a voice; unknown or finished voices are ignored.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// True while the voice sounds (a looping one until stopped).
    [[nodiscard]] virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Sets a bus's gain (0..1), reached over `rampSeconds` of real time.
    virtual void SetBusGain(AudioBus /*bus*/, float /*gain*/, double /*rampSeconds*/) {}
    /// Called once per frame with the real seconds that passed (back ends that mix on their own
    /// thread may ignore it).
    virtual void Advance(double /*realSeconds*/) {}
};

} // namespace engine
