#pragma once
// Sound that never holds up the start: the audio device is looked for on a thread (a failing
// look can take 100 ms), voices asked for meanwhile are kept, and once the device is open the
// looping ones still playing (the music) go on there. Without a device it stays silent.

#include "engine/audio/audio_backend.h"

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

namespace render {

class MixerAudioBackend;

class ProbingAudioBackend final : public engine::AudioBackend {
public:
    /// Told once, on the game's thread (in Advance), when the look has ended: empty when the
    /// device is open, else why there is none.
    using Outcome = std::function<void(const std::string& error)>;

    /// Starts looking for the device (SDL's audio system and SDL_mixer) on a thread. The window's
    /// video system must be up already: both share SDL's event system, set up once.
    explicit ProbingAudioBackend(Outcome outcome);
    ~ProbingAudioBackend() override;
    ProbingAudioBackend(const ProbingAudioBackend&) = delete; // owns the device
    ProbingAudioBackend& operator=(const ProbingAudioBackend&) = delete;

    engine::VoiceId Play(const engine::AudioClip& clip, float volume, bool loop,
                         engine::AudioBus bus) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(engine::VoiceId voice) const override;
    /// Kept until the device is open, then set there.
    void SetBusGain(engine::AudioBus bus, float gain, double rampSeconds) override;
    /// Also takes the device once the look has ended.
    void Advance(double realSeconds) override;

    /// True once the look has ended (with or without a device).
    [[nodiscard]] bool Settled() const noexcept { return settled; }

private:
    struct Probe {
        std::unique_ptr<MixerAudioBackend> device;
        std::string error;
    };
    /// A voice of this back end: kept here until the device is open, then the device's.
    struct Voice {
        const engine::AudioClip* clip = nullptr;
        float volume = 1.0f;
        bool loop = false;
        engine::AudioBus bus = engine::AudioBus::Effects;
        double secondsLeft = 0.0;     ///< a kept one-shot's time still to sound
        engine::VoiceId onDevice = 0; ///< 0: kept here
    };
    void TakeDevice();

    Outcome outcome;
    std::future<Probe> probe;
    std::unique_ptr<MixerAudioBackend> device;
    bool settled = false;
    std::unordered_map<engine::VoiceId, Voice> voices;
    engine::VoiceId nextVoice = 1;
    std::array<float, 2> busGains{1.0f, 1.0f};
};

} // namespace render
