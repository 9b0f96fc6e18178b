// SDL_mixer playback of decoded clips.
#include "render/mixer_audio_backend.h"

#include "engine/audio/audio_clip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>

namespace render {

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("audio: no audio system (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("audio: no audio device (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> made(new MixerAudioBackend());
    Mix_QuerySpec(&made->deviceRate, &made->deviceFormat, &made->deviceChannels);
    Mix_AllocateChannels(ChannelCount);
    return made;
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [clip, converted] : chunks)
        Mix_FreeChunk(converted.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const engine::AudioClip& clip) {
    if (auto found = chunks.find(&clip); found != chunks.end()) return found->second.chunk;
    if (clip.samples.empty() || clip.channels <= 0 || clip.sampleRate <= 0) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                          deviceFormat, static_cast<Uint8>(deviceChannels), deviceRate) < 0) {
        return nullptr;
    }
    Converted converted;
    const std::size_t inBytes = clip.samples.size() * sizeof(float);
    converted.bytes.resize(inBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(converted.bytes.data(), clip.samples.data(), inBytes);
    cvt.buf = converted.bytes.data();
    cvt.len = static_cast<int>(inBytes);
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    converted.bytes.resize(static_cast<std::size_t>(cvt.needed != 0 ? cvt.len_cvt : cvt.len));
    converted.chunk =
        Mix_QuickLoad_RAW(converted.bytes.data(), static_cast<Uint32>(converted.bytes.size()));
    if (converted.chunk == nullptr) return nullptr;
    Mix_Chunk* chunk = converted.chunk;
    chunks.emplace(&clip, std::move(converted)); // the vector's storage moves with it, unchanged
    return chunk;
}

engine::VoiceId MixerAudioBackend::Play(const engine::AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    const engine::VoiceId voice = nextVoice++;
    if (chunk == nullptr) return voice; // an empty clip: a voice that has already ended
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= ChannelCount) return voice; // every channel busy: dropped
    channelVoice[static_cast<std::size_t>(channel)] = voice;
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return voice;
}

int MixerAudioBackend::ChannelOf(engine::VoiceId voice) const {
    if (voice == 0) return -1;
    for (int c = 0; c < ChannelCount; ++c) {
        if (channelVoice[static_cast<std::size_t>(c)] == voice) return c;
    }
    return -1;
}

void MixerAudioBackend::Stop(engine::VoiceId voice) {
    if (const int channel = ChannelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
        channelVoice[static_cast<std::size_t>(channel)] = 0;
    }
}

void MixerAudioBackend::SetVolume(engine::VoiceId voice, float volume) {
    if (const int channel = ChannelOf(voice); channel >= 0) {
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

bool MixerAudioBackend::IsPlaying(engine::VoiceId voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

} // namespace render
