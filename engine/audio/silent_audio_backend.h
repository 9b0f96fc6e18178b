#pragma once
// An audio back end that makes no sound and keeps a record of every play and stop, for tests and
// headless runs. Voices end when their clip's length of real time has passed (loops never do).

#include "engine/audio/audio_backend.h"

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
    friend bool operator==(const AudioEvent&, const AudioEvent&) = default;
};

class SilentAudioBackend final : public AudioBackend {
public:
    VoiceId Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    [[nodiscard]] bool IsPlaying(VoiceId voice) const override;
    void Advance(double realSeconds) override;

    // --- the record ---
    [[nodiscard]] const std::vector<AudioEvent>& Events() const noexcept { return events; }
    /// How many times a clip of this name was started.
    [[nodiscard]] int PlayCount(std::string_view clipName) const;
    [[nodiscard]] std::size_t PlayingCount() const noexcept { return voices.size(); }
    void ClearEvents() noexcept { events.clear(); }

private:
    struct Voice {
        std::string clipName;
        float volume = 1.0f;
        bool loop = false;
        double remainingSeconds = 0.0;
    };
    std::unordered_map<VoiceId, Voice> voices;
    std::vector<AudioEvent> events;
    VoiceId nextVoice = 1;
};

} // namespace engine
