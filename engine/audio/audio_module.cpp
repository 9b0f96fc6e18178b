/*
 * A sound asked for by name is looked up in the registered sets, then goes to the back end at once
 * or waits in a list that the per-frame step counts down. Held ducks are reduced to one music
 * gain, remembered here so that a replacement back end can be given it. Sets and ducks are kept as
 * bare pointers, so each must be removed before it is destroyed.
 */
#include "engine/audio/audio_module.h"

#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_set.h"

#include <algorithm>

namespace engine {

AudioModule::AudioModule(Engine& engine)
    : engine(engine), backend(std::make_unique<SilentAudioBackend>()) {}

void AudioModule::SetBackend(std::unique_ptr<AudioBackend> replacement) {
    ENGINE_ASSERT(replacement != nullptr, "AudioModule::SetBackend needs a back end");
    backend = std::move(replacement);
    backend->SetBusGain(AudioBus::Music, musicGain, 0.0);
}

SilentAudioBackend* AudioModule::Silent() const noexcept {
    return dynamic_cast<SilentAudioBackend*>(backend.get());
}

void AudioModule::PlayNamed(std::string_view name) {
    if (effectsAllowed && !effectsAllowed()) return;
    // The newest set first: a level's own sounds may stand in for the base scene's.
    for (auto it = soundSets.rbegin(); it != soundSets.rend(); ++it) {
        const NamedSound* sound = (*it)->Find(name);
        if (!sound) continue;
        // A set that has the name but no clip ends the search: the sound stays silent and older
        // sets are not asked.
        if (!sound->clip) return;
        const float volume = std::clamp(sound->volume, 0.0f, 1.0f);
        if (sound->delaySeconds > 0.0f)
            pending.push_back({&*sound->clip, volume, sound->delaySeconds});
        else
            backend->Play(*sound->clip, volume, false, AudioBus::Effects);
        return;
    }
    if (unknownNames.emplace(name).second)
        engine.GetLog().Info("audio: no sound set has a sound named '{}'", name);
}

void AudioModule::SetEffectsAllowed(std::function<bool()> allowed) {
    effectsAllowed = std::move(allowed);
}

void AudioModule::AddSoundSet(const SoundSet& set) {
    soundSets.push_back(&set);
}

void AudioModule::RemoveSoundSet(const SoundSet& set) {
    std::erase(soundSets, &set);
}

void AudioModule::AddDuck(const AudioDuck& duck) {
    ducks.push_back(&duck);
    ApplyDucks(duck.rampSeconds);
}

void AudioModule::RemoveDuck(const AudioDuck& duck) {
    std::erase(ducks, &duck);
    ApplyDucks(duck.rampSeconds);
}

void AudioModule::ApplyDucks(double rampSeconds) {
    float gain = 1.0f;
    for (const AudioDuck* duck : ducks)
        gain = std::min(gain, std::clamp(duck->gain, 0.0f, 1.0f));
    // With ducks at 0.5 and 0.3 held, dropping the 0.5 one changes nothing; dropping the 0.3 one
    // instead brings the music up to 0.5.
    if (gain == musicGain) return;
    musicGain = gain;
    backend->SetBusGain(AudioBus::Music, gain, rampSeconds);
}

void AudioModule::SampleInput() {
    const double seconds = engine.GetTime().UnscaledDeltaTime();
    backend->Advance(seconds);
    // A delay of 0.05 s at 0.02 s a frame leaves 0.03, 0.01, then -0.01: the sound starts on the
    // third frame.
    for (auto it = pending.begin(); it != pending.end();) {
        it->secondsLeft -= seconds;
        if (it->secondsLeft > 0.0) {
            ++it;
            continue;
        }
        backend->Play(*it->clip, it->volume, false, AudioBus::Effects);
        it = pending.erase(it);
    }
}

} // namespace engine
