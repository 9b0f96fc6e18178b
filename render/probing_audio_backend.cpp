// The audio device looked for on a thread, and the voices kept until it is there.
#include "render/probing_audio_backend.h"

#include "render/mixer_audio_backend.h"

#include <chrono>

namespace render {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A build without threads (std::async would never run the task): the look is made at the first
// Advance instead, on the game's thread.
constexpr std::launch ProbeLaunch = std::launch::deferred;
#else
constexpr std::launch ProbeLaunch = std::launch::async;
#endif

} // namespace

ProbingAudioBackend::ProbingAudioBackend(Outcome outcome)
    : outcome(std::move(outcome)), probe(std::async(ProbeLaunch, [] {
          Probe found;
          found.device = MixerAudioBackend::Open(found.error);
          return found;
      })) {}

ProbingAudioBackend::~ProbingAudioBackend() {
    // The device, if it opened after the last Advance, closes with `probe`; a deferred look that
    // never ran is simply dropped.
    if (probe.valid() && ProbeLaunch == std::launch::async) probe.wait();
}

engine::VoiceId ProbingAudioBackend::Play(const engine::AudioClip& clip, float volume, bool loop,
                                          engine::AudioBus bus) {
    const engine::VoiceId voice = nextVoice++;
    Voice kept{&clip, volume, loop, bus, clip.DurationSeconds(), 0};
    if (device) {
        kept.onDevice = device->Play(clip, volume, loop, bus);
    } else if (settled && !loop) {
        return voice; // no device: a one-shot is over as soon as it starts
    }
    voices.emplace(voice, kept);
    return voice;
}

void ProbingAudioBackend::Stop(engine::VoiceId voice) {
    const auto found = voices.find(voice);
    if (found == voices.end()) return;
    if (found->second.onDevice != 0) device->Stop(found->second.onDevice);
    voices.erase(found);
}

void ProbingAudioBackend::SetVolume(engine::VoiceId voice, float volume) {
    const auto found = voices.find(voice);
    if (found == voices.end()) return;
    found->second.volume = volume;
    if (found->second.onDevice != 0) device->SetVolume(found->second.onDevice, volume);
}

bool ProbingAudioBackend::IsPlaying(engine::VoiceId voice) const {
    const auto found = voices.find(voice);
    if (found == voices.end()) return false;
    const Voice& kept = found->second;
    if (kept.onDevice != 0) return device->IsPlaying(kept.onDevice);
    return kept.loop || kept.secondsLeft > 0.0;
}

void ProbingAudioBackend::SetBusGain(engine::AudioBus bus, float gain, double rampSeconds) {
    busGains[static_cast<std::size_t>(bus)] = gain;
    if (device) device->SetBusGain(bus, gain, rampSeconds);
}

void ProbingAudioBackend::Advance(double realSeconds) {
    if (device) device->Advance(realSeconds);
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& kept = it->second;
        if (kept.onDevice == 0 && !kept.loop) kept.secondsLeft -= realSeconds;
        // Finished one-shots go, so the table stays as small as what sounds.
        if (!IsPlaying(it->first))
            it = voices.erase(it);
        else
            ++it;
    }
    if (settled) return;
    const std::future_status status = probe.wait_for(std::chrono::seconds(0));
    if (status == std::future_status::ready || status == std::future_status::deferred) TakeDevice();
}

void ProbingAudioBackend::TakeDevice() {
    settled = true;
    Probe found = probe.get();
    device = std::move(found.device);
    if (device) {
        for (std::size_t b = 0; b < busGains.size(); ++b)
            device->SetBusGain(static_cast<engine::AudioBus>(b), busGains[b], 0.0);
        // The looping voices go on on the device; a one-shot half played is let go.
        for (auto it = voices.begin(); it != voices.end();) {
            Voice& kept = it->second;
            if (kept.loop) {
                kept.onDevice = device->Play(*kept.clip, kept.volume, true, kept.bus);
                ++it;
            } else {
                it = voices.erase(it);
            }
        }
    }
    if (outcome) outcome(found.error);
}

} // namespace render
