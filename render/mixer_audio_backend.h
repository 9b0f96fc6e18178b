#pragma once
// Sound on the audio device: SDL_mixer opens it, and its post-mix hook is filled by the
// engine's own mixer (engine::AudioMixer: the buses, headroom and the master limiter), so
// nothing that reaches the device is clipped. Without an audio device the app keeps the engine's
// silent back end (Open says why). With TAPSTRIKE_SOUND_LOG set to a file, each sound's start is
// written there as "<output frame> <clip>" and each change of the music's gain as "<output frame>
// music-gain <gain>", so a recording of the output can be cut into events. Frames count from the
// engine mixer's first block; the device may play whole blocks of silence of its own before that
// (while SDL opens it, and before the mixer is hooked in), so a recording is lined up on the log
// by its first sound.

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace render {

class MixerAudioBackend final : public engine::AudioBackend {
public:
    /// Opens the default audio device, or returns null with `error` set.
    [[nodiscard]] static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete; // owns the device
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    engine::VoiceId Play(const engine::AudioClip& clip, float volume, bool loop,
                         engine::AudioBus bus) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(engine::VoiceId voice) const override;
    void SetBusGain(engine::AudioBus bus, float gain, double rampSeconds) override;
    /// Writes the sound log's new lines, when there is one.
    void Advance(double realSeconds) override;

private:
    MixerAudioBackend(int rate, unsigned short format, int channels);
    static void FillFromMixer(void* self, unsigned char* stream, int length);

    unsigned short deviceFormat;
    int deviceChannels;
    engine::AudioMixer mixer;
    std::vector<float> scratch; // the device thread's stereo float block
    std::FILE* soundLog = nullptr;
};

} // namespace render
