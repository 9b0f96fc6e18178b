#pragma once
// An audio back end that makes no sound and keeps a record of the recent plays and stops and a
// count of every clip's plays, for tests and headless runs; both stay bounded however long the
// run. Voices end when their clip's length of real time has passed (loops never do).

#include "engine/audio/audio_backend.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// One entry of the record.
struct AudioEvent {
    enum class Kind : std::uint8_t { Play, Stop };
    Kind kind = Kind::Play;
    VoiceId voice = 0;
    std::string clipName;
    float volume = 1.0f;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    friend bool operator==(const AudioEvent&, const AudioEvent&) = default;
};

class SilentAudioBackend final : public AudioBackend {
public:
    VoiceId Play(const AudioClip& clip, float volume, bool loop, AudioBus bus) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
    void Advance(double realSeconds) override;
    void SetBusGain(AudioBus bus, float gain, double rampSeconds) override;
    /// The gain last asked of a bus (1 until asked).
    [[nodiscard]] float BusGain(AudioBus bus) const noexcept {
        return busGains[static_cast<std::size_t>(bus)];
    }

    // --- the record ---
    /// Events kept, at least this many of the latest (a long run would otherwise grow with
    /// every sound it ever played).
    static constexpr std::size_t KeptEvents = 1024;
    /// The latest plays and stops in order: all of them up to KeptEvents, and never fewer than
    /// the last KeptEvents after that.
    [[nodiscard]] const std::vector<AudioEvent>& Events() const noexcept { return events; }
    /// How many times a clip of this name was started (since the last ClearEvents).
    [[nodiscard]] int PlayCount(std::string_view clipName) const;
    [[nodiscard]] std::size_t PlayingCount() const noexcept { return voices.size(); }
    /// Empties the record and the play counts.
    void ClearEvents() noexcept {
        events.clear();
        playCounts.clear();
    }

private:
    struct Voice {
        std::string clipName;
        float volume = 1.0f;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
        double remainingSeconds = 0.0;
    };
    void Record(AudioEvent event);

    std::unordered_map<VoiceId, Voice> voices;
    std::vector<AudioEvent> events;
    std::map<std::string, int, std::less<>> playCounts; ///< one entry per clip name played
    VoiceId nextVoice = 1;
    std::array<float, 2> busGains{1.0f, 1.0f};
};

} // namespace engine
