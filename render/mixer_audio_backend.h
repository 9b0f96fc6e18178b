#pragma once
// Sound through SDL_mixer: each clip's float PCM is converted once to the device's format, and
// each voice plays on a mixer channel. Without an audio device the app keeps the engine's silent
// back end (Open says why).

#include "engine/audio/audio_backend.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace render {

class MixerAudioBackend final : public engine::AudioBackend {
public:
    /// Opens the default audio device, or returns null with `error` set.
    [[nodiscard]] static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete; // owns the device
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    engine::VoiceId Play(const engine::AudioClip& clip, float volume, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(engine::VoiceId voice) const override;

    static constexpr int ChannelCount = 32;

private:
    MixerAudioBackend() = default;
    [[nodiscard]] Mix_Chunk* ChunkFor(const engine::AudioClip& clip);
    [[nodiscard]] int ChannelOf(engine::VoiceId voice) const;

    struct Converted {
        std::vector<std::uint8_t> bytes; // the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    int deviceRate = 44100;
    unsigned short deviceFormat = 0;
    int deviceChannels = 2;
    std::unordered_map<const engine::AudioClip*, Converted> chunks; // clips live for the run
    std::vector<engine::VoiceId> channelVoice = std::vector<engine::VoiceId>(ChannelCount, 0);
    engine::VoiceId nextVoice = 1;
};

} // namespace render
