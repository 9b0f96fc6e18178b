// The recording back end: a table of voices counted down by real time.
#include "engine/audio/silent_audio_backend.h"

#include "engine/core/assert.h"

#include <iterator>

namespace engine {

// Ids count up from 1 and are not reused when a voice ends, so an old id cannot reach a newer
// voice.
VoiceId SilentAudioBackend::Play(const AudioClip& clip, float volume, bool loop, AudioBus bus) {
    const VoiceId voice = nextVoice++;
    voices[voice] = Voice{clip.name, volume, loop, bus, clip.DurationSeconds()};
    ++playCounts[clip.name];
    Record({AudioEvent::Kind::Play, voice, clip.name, volume, loop, bus});
    return voice;
}

// A voice that has ended or was never started is ignored and leaves no event. The event must be
// recorded before the erase, since it copies its fields from the entry, including any volume set
// since the play.
void SilentAudioBackend::Stop(VoiceId voice) {
    const auto it = voices.find(voice);
    if (it == voices.end()) return;
    Record({AudioEvent::Kind::Stop, voice, it->second.clipName, it->second.volume, it->second.loop,
            it->second.bus});
    voices.erase(it);
}

void SilentAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (const auto it = voices.find(voice); it != voices.end()) it->second.volume = volume;
}

bool SilentAudioBackend::IsPlaying(VoiceId voice) const {
    return voices.contains(voice);
}

// Voices that run out are dropped without a Stop event; only Stop records one. A 0.5 second clip
// advanced by 0.3 twice falls to 0.2, then below zero, and is erased. Taking the iterator from
// `erase` keeps the loop valid.
void SilentAudioBackend::Advance(double realSeconds) {
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& v = it->second;
        if (!v.loop) v.remainingSeconds -= realSeconds;
        it = !v.loop && v.remainingSeconds <= 0.0 ? voices.erase(it) : std::next(it);
    }
}

void SilentAudioBackend::SetBusGain(AudioBus bus, float gain, double /*rampSeconds*/) {
    busGains[static_cast<std::size_t>(bus)] = gain;
}

int SilentAudioBackend::PlayCount(std::string_view clipName) const {
    const auto it = playCounts.find(clipName);
    return it == playCounts.end() ? 0 : it->second;
}

// With 1024 kept, the event that finds 2048 stored drops the oldest 1024 and leaves 1025, so the
// list never exceeds 2048.
void SilentAudioBackend::Record(AudioEvent event) {
    // Dropping the older half at once keeps the cost per event constant.
    if (events.size() >= 2 * KeptEvents)
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(KeptEvents));
    events.push_back(std::move(event));
}

} // namespace engine
