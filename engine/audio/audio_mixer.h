#pragma once
// The software mixer behind the device back end: voices go through their bus (effects or
// music, each with a gain and a duck), then the master bus with fixed headroom and a look-ahead
// peak limiter, so the output never reaches full scale however many sounds land at once. Play,
// Stop and the bus settings are called from the game's thread, Render from the device's.

#include "engine/audio/audio_backend.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// What the master bus does with the sum of the buses.
struct MasterBusSettings {
    float headroom = 0.7f;            ///< gain on the sum before the limiter (about -3 dB)
    float ceiling = 0.89f;            ///< the limiter's ceiling, below full scale (-1 dBFS)
    double lookAheadSeconds = 0.0015; ///< the limiter sees peaks this early and is down by then
    double releaseSeconds = 0.12;     ///< time for the gain to come back up by about 63%
};

/// What the mixer was asked, at the output frame where it is heard: a voice's start (its clip's
/// name) or a change of the music's gain ("music-gain 0.30").
struct SoundLogEntry {
    std::string what;
    std::int64_t frame = 0;
};

class AudioMixer {
public:
    /// Mixes to interleaved stereo float at `sampleRate` frames per second.
    explicit AudioMixer(int sampleRate, MasterBusSettings master = {});

    // --- the game's thread ---
    VoiceId Play(const AudioClip& clip, float volume, bool loop, AudioBus bus);
    void Stop(VoiceId voice);
    void SetVolume(VoiceId voice, float volume);
    [[nodiscard]] bool IsPlaying(VoiceId voice) const;
    /// The bus's gain, reached over `rampSeconds` (no jump, so no click).
    void SetBusGain(AudioBus bus, float gain, double rampSeconds);
    /// Starts keeping a log of voices started and music gains set (for a run's sound log); off
    /// by default.
    void KeepLog(bool keep);
    /// The entries since the last call, in order.
    [[nodiscard]] std::vector<SoundLogEntry> TakeLog();

    // --- the device's thread ---
    /// Fills `out` (interleaved stereo, a whole number of frames) with the next frames. A voice
    /// stopped while sounding fades out over a few milliseconds instead of being cut.
    void Render(std::span<float> out);

    /// Loudest sample written so far, and how often the limiter had to take the gain down.
    [[nodiscard]] float OutputPeak() const;
    [[nodiscard]] std::int64_t LimitedFrames() const;
    /// Frames the limiter came too late for, cut at the ceiling instead (none when it works).
    [[nodiscard]] std::int64_t ClampedFrames() const;
    [[nodiscard]] int SampleRate() const noexcept { return rate; }

private:
    struct Voice {
        VoiceId id = 0;
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
        double position = 0.0; ///< in the clip's frames
        bool started = false;
        int fadeLeft = -1; ///< once stopped: frames of its fade still to go (a cut would click)
    };
    struct Bus {
        float gain = 1.0f;
        float target = 1.0f;
        float step = 0.0f; ///< change per output frame until target
    };
    void MixVoice(Voice& voice, std::span<float> out, std::span<const float> busGains);
    float Limit(float& left, float& right);

    mutable std::mutex lock;
    int rate;
    MasterBusSettings master;
    int fadeFrames;
    std::vector<Voice> voices;
    std::array<Bus, 2> buses{};
    VoiceId nextVoice = 1;
    // The limiter: a delay line of the look-ahead, and the gain it asks of each frame in it.
    std::vector<float> delayed;    ///< stereo frames waiting to go out
    std::vector<float> wantedGain; ///< per delayed frame: what it needs to stay under the ceiling
    std::vector<float> heldGain;   ///< per delayed frame: the least wanted over the look-ahead
    double heldSum = 0.0;          ///< of heldGain, for its running mean
    std::size_t delayAt = 0;
    float gain = 1.0f;
    float releaseCoefficient = 0.0f;
    std::int64_t framesIn = 0;
    std::int64_t limitedFrames = 0;
    std::int64_t clampedFrames = 0;
    float outputPeak = 0.0f;
    bool keepLog = false;
    std::vector<SoundLogEntry> log;
    std::vector<float> busScratch; ///< per-frame bus gains of one render
};

} // namespace engine
