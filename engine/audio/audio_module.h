#pragma once
// The Engine's audio subsystem: owns the back end (silent unless the app installs the device
// one) and advances it by real time at the start of every frame. Sources reach it through
// engine.Module<AudioModule>(). It also plays named sounds from the loaded SoundSets, lets the
// game keep effects silent (its sound switch), and ducks the music while an AudioDuck is active.

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioDuck;
class SilentAudioBackend;
class SoundSet;

class AudioModule final : public EngineModule {
public:
    explicit AudioModule(Engine& engine);

    [[nodiscard]] AudioBackend& Backend() noexcept { return *backend; }
    /// Replaces the back end; voices of the old one are dropped with it, the bus gains carried
    /// over.
    void SetBackend(std::unique_ptr<AudioBackend> replacement);
    /// The recording back end when it is the one installed (tests), else null.
    [[nodiscard]] SilentAudioBackend* Silent() const noexcept;

    // --- named sounds ---
    /// Plays the effect called `name` from the SoundSets of the active objects (the newest set
    /// that has it), unless effects are not allowed now; a sound with a delay starts that many
    /// real seconds later. An unknown name is logged once.
    void PlayNamed(std::string_view name);
    /// Asked before every named effect: false keeps it silent. Unset, effects always play.
    void SetEffectsAllowed(std::function<bool()> allowed);
    void AddSoundSet(const SoundSet& set);
    void RemoveSoundSet(const SoundSet& set);

    // --- ducking ---
    /// While a duck is held the music bus plays at the lowest of the held ducks' gains.
    void AddDuck(const AudioDuck& duck);
    void RemoveDuck(const AudioDuck& duck);
    /// The music bus's gain as asked of the back end now.
    [[nodiscard]] float MusicGain() const noexcept { return musicGain; }

    void SampleInput() override;

private:
    void ApplyDucks(double rampSeconds);

    Engine& engine;
    std::unique_ptr<AudioBackend> backend;
    std::function<bool()> effectsAllowed;
    std::vector<const SoundSet*> soundSets; // in the order they came
    std::vector<const AudioDuck*> ducks;
    std::set<std::string, std::less<>> unknownNames; // each logged once
    struct Pending {
        const AudioClip* clip;
        float volume;
        double secondsLeft;
    };
    std::vector<Pending> pending; // delayed sounds, started by SampleInput
    float musicGain = 1.0f;
};

} // namespace engine
