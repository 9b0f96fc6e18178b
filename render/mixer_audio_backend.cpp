// The device opened through SDL_mixer, filled by the engine's mixer.
#include "render/mixer_audio_backend.h"

#include "engine/audio/audio_clip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace render {

// Opens the device and hands its output to the engine's mixer. Voice calls are passed to that
// mixer, while SDL_mixer calls FillFromMixer from its audio thread whenever the device wants
// another block. Advance, called from outside that path, only moves log entries to the file. Each
// failure in Open undoes the steps before it, in reverse order.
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
    // The device may have been opened with other values than those asked for, so the real ones are
    // read back and used for the mixer and the conversion.
    int rate = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS && format != AUDIO_F32SYS) {
        error = "audio: the device wants a sample format other than 16-bit or float";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. The hook keeps this object's raw
    // address, so it must stay in place while hooked.
    std::unique_ptr<MixerAudioBackend> made(new MixerAudioBackend(rate, format, channels));
    // Logging is set up before the hook is installed, so the first block is covered. If the file
    // can't be opened, logging stays off.
    if (const char* log = std::getenv("TAPSTRIKE_SOUND_LOG"); log != nullptr && *log != '\0') {
        made->soundLog = std::fopen(log, "w");
        made->mixer.KeepLog(made->soundLog != nullptr);
    }
    // SDL_mixer's own channels stay silent: every voice is the engine mixer's.
    Mix_SetPostMix(&MixerAudioBackend::FillFromMixer, made.get());
    return made;
}

// At least one channel, because FillFromMixer divides by this count.
MixerAudioBackend::MixerAudioBackend(int rate, unsigned short format, int channels)
    : deviceFormat(format), deviceChannels(std::max(channels, 1)), mixer(rate) {}

// The hook goes first, so the audio thread stops using this object before its members are
// destroyed. The last Advance comes after the device is closed, when no further block can add
// entries, and before the file is closed.
MixerAudioBackend::~MixerAudioBackend() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Advance(0.0);
    if (soundLog != nullptr) std::fclose(soundLog);
}

void MixerAudioBackend::FillFromMixer(void* self, unsigned char* stream, int length) {
    auto& backend = *static_cast<MixerAudioBackend*>(self);
    const bool isFloat = backend.deviceFormat == AUDIO_F32SYS;
    const std::size_t bytesPerSample = isFloat ? sizeof(float) : sizeof(Sint16);
    const std::size_t channels = static_cast<std::size_t>(backend.deviceChannels);
    // The length is in bytes: 4096 bytes of 16-bit stereo are 4096 / 2 / 2 = 1024 frames, for
    // which the mixer fills 2048 floats.
    const std::size_t frames = static_cast<std::size_t>(length) / bytesPerSample / channels;
    backend.scratch.resize(2 * frames);
    backend.mixer.Render(backend.scratch);
    for (std::size_t f = 0; f < frames; ++f) {
        const float left = backend.scratch[2 * f], right = backend.scratch[2 * f + 1];
        for (std::size_t c = 0; c < channels; ++c) {
            // Mono gets both sides; past the first two, the speakers stay quiet.
            const float v = channels == 1 ? 0.5f * (left + right)
                            : c == 0      ? left
                            : c == 1      ? right
                                          : 0.0f;
            // Samples are interleaved: in stereo, frame 3's right sample is number 3 * 2 + 1 = 7.
            // Writing here replaces what SDL_mixer had put in the block.
            unsigned char* at = stream + (f * channels + c) * bytesPerSample;
            if (isFloat) {
                std::memcpy(at, &v, sizeof v);
            } else {
                // Clamping first keeps the product within 16 bits: 1.0 gives 32767, -1.0 gives
                // -32767 and 0.5 rounds to 16384.
                const auto s =
                    static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
                std::memcpy(at, &s, sizeof s);
            }
        }
    }
}

// The id is the mixer's own, so Stop, SetVolume and IsPlaying hand it back unchanged.
engine::VoiceId MixerAudioBackend::Play(const engine::AudioClip& clip, float volume, bool loop,
                                        engine::AudioBus bus) {
    return mixer.Play(clip, volume, loop, bus);
}

void MixerAudioBackend::Stop(engine::VoiceId voice) {
    mixer.Stop(voice);
}

void MixerAudioBackend::SetVolume(engine::VoiceId voice, float volume) {
    mixer.SetVolume(voice, volume);
}

bool MixerAudioBackend::IsPlaying(engine::VoiceId voice) const {
    return mixer.IsPlaying(voice);
}

void MixerAudioBackend::SetBusGain(engine::AudioBus bus, float gain, double rampSeconds) {
    mixer.SetBusGain(bus, gain, rampSeconds);
}

// The elapsed time is ignored, since the sound moves on with the device's blocks.
void MixerAudioBackend::Advance(double /*realSeconds*/) {
    if (soundLog == nullptr) return;
    for (const engine::SoundLogEntry& entry : mixer.TakeLog())
        std::fprintf(soundLog, "%lld %s\n", static_cast<long long>(entry.frame),
                     entry.what.c_str());
    // Flushed on each call so that the file can be followed while the program runs.
    std::fflush(soundLog);
}

} // namespace render
