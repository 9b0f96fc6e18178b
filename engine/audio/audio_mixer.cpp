// Voices summed per frame through their bus, then headroom and the look-ahead limiter.
#include "engine/audio/audio_mixer.h"

#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

std::size_t BusIndex(AudioBus bus) {
    return bus == AudioBus::Music ? 1 : 0;
}

} // namespace

AudioMixer::AudioMixer(int sampleRate, MasterBusSettings masterSettings)
    : rate(std::max(sampleRate, 1000)), master(masterSettings),
      fadeFrames(std::max(1, rate / 200)) {
    const auto lookAhead =
        static_cast<std::size_t>(std::max(1.0, std::ceil(master.lookAheadSeconds * rate)));
    delayed.assign(2 * lookAhead, 0.0f);
    wantedGain.assign(lookAhead, 1.0f);
    heldGain.assign(lookAhead, 1.0f);
    heldSum = static_cast<double>(lookAhead);
    releaseCoefficient =
        static_cast<float>(1.0 - std::exp(-1.0 / (std::max(master.releaseSeconds, 1e-4) * rate)));
}

VoiceId AudioMixer::Play(const AudioClip& clip, float volume, bool loop, AudioBus bus) {
    std::lock_guard guard(lock);
    const VoiceId id = nextVoice++;
    if (clip.FrameCount() == 0 || clip.sampleRate <= 0 || clip.channels < 1) return id;
    voices.push_back(Voice{id, &clip, std::clamp(volume, 0.0f, 1.0f), loop, bus, 0.0, false});
    return id;
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard guard(lock);
    // One never heard goes at once; one sounding fades out.
    std::erase_if(voices, [voice](const Voice& v) { return v.id == voice && !v.started; });
    for (Voice& v : voices) {
        if (v.id == voice && v.fadeLeft < 0) v.fadeLeft = fadeFrames;
    }
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard guard(lock);
    for (Voice& v : voices) {
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard guard(lock);
    return std::any_of(voices.begin(), voices.end(),
                       [voice](const Voice& v) { return v.id == voice && v.fadeLeft < 0; });
}

void AudioMixer::SetBusGain(AudioBus bus, float value, double rampSeconds) {
    std::lock_guard guard(lock);
    Bus& b = buses[BusIndex(bus)];
    b.target = std::clamp(value, 0.0f, 1.0f);
    const double frames = std::max(1.0, rampSeconds * rate);
    b.step = static_cast<float>(std::abs(b.target - b.gain) / frames);
    if (keepLog && bus == AudioBus::Music) {
        char text[32];
        std::snprintf(text, sizeof text, "music-gain %.2f", static_cast<double>(b.target));
        log.push_back({text, framesIn + static_cast<std::int64_t>(wantedGain.size())});
    }
}

void AudioMixer::KeepLog(bool keep) {
    std::lock_guard guard(lock);
    keepLog = keep;
    if (!keep) log.clear();
}

std::vector<SoundLogEntry> AudioMixer::TakeLog() {
    std::lock_guard guard(lock);
    return std::exchange(log, {});
}

float AudioMixer::OutputPeak() const {
    std::lock_guard guard(lock);
    return outputPeak;
}

std::int64_t AudioMixer::LimitedFrames() const {
    std::lock_guard guard(lock);
    return limitedFrames;
}

std::int64_t AudioMixer::ClampedFrames() const {
    std::lock_guard guard(lock);
    return clampedFrames;
}

void AudioMixer::MixVoice(Voice& voice, std::span<float> out, std::span<const float> busGains) {
    const AudioClip& clip = *voice.clip;
    const std::size_t frames = clip.FrameCount();
    const double step = static_cast<double>(clip.sampleRate) / rate;
    const bool stereo = clip.channels == 2;
    const std::size_t outFrames = out.size() / 2;
    auto at = [&](std::size_t frame, int channel) {
        return clip.samples[frame * static_cast<std::size_t>(clip.channels) +
                            static_cast<std::size_t>(stereo ? channel : 0)];
    };
    for (std::size_t f = 0; f < outFrames; ++f) {
        if (voice.position >= static_cast<double>(frames)) {
            if (!voice.loop) break;
            voice.position -= static_cast<double>(frames);
        }
        const auto i = static_cast<std::size_t>(voice.position);
        const auto frac = static_cast<float>(voice.position - static_cast<double>(i));
        // A loop reads across its seam into its first frame; a one-shot fades into silence.
        const std::size_t next = i + 1 < frames ? i + 1 : (voice.loop ? 0 : frames);
        float g = voice.volume * busGains[f];
        if (voice.fadeLeft >= 0) {
            if (voice.fadeLeft == 0) break;
            g *= static_cast<float>(voice.fadeLeft--) / static_cast<float>(fadeFrames);
        }
        for (int c = 0; c < 2; ++c) {
            const float a = at(i, c);
            const float b = next < frames ? at(next, c) : 0.0f;
            out[2 * f + static_cast<std::size_t>(c)] += g * (a + frac * (b - a));
        }
        voice.position += step;
    }
}

float AudioMixer::Limit(float& left, float& right) {
    // The gain each frame needs to stay under the ceiling; the frame going out gets the mean,
    // over the look-ahead, of the least gain held over the look-ahead. Every frame within a
    // look-ahead of a peak has that peak's gain or less held, so the mean has come down to it by
    // the time the peak goes out: a smooth ramp, never an over.
    const std::size_t length = wantedGain.size();
    const float peak = std::max(std::abs(left), std::abs(right));
    const float wanted = peak > master.ceiling ? master.ceiling / peak : 1.0f;
    // Held over the new frame and every frame still waiting, the one going out included.
    float held = wanted;
    for (float w : wantedGain)
        held = std::min(held, w);
    wantedGain[delayAt] = wanted;
    heldSum += static_cast<double>(held) - static_cast<double>(heldGain[delayAt]);
    heldGain[delayAt] = held;
    const auto ramp = static_cast<float>(heldSum / static_cast<double>(length));
    gain = ramp < gain ? ramp : gain + (ramp - gain) * releaseCoefficient;
    // The frame in the slot is the oldest: out it goes, and the new one takes its place.
    const float outLeft = delayed[2 * delayAt], outRight = delayed[2 * delayAt + 1];
    delayed[2 * delayAt] = left;
    delayed[2 * delayAt + 1] = right;
    delayAt = (delayAt + 1) % length;
    if (gain < 0.999f) ++limitedFrames;
    left = outLeft * gain;
    right = outRight * gain;
    // Never reached while the look-ahead works; counted, so a fault in it shows.
    if (std::max(std::abs(left), std::abs(right)) > master.ceiling * 1.0001f) ++clampedFrames;
    left = std::clamp(left, -master.ceiling, master.ceiling);
    right = std::clamp(right, -master.ceiling, master.ceiling);
    return std::max(std::abs(left), std::abs(right));
}

void AudioMixer::Render(std::span<float> out) {
    std::lock_guard guard(lock);
    std::fill(out.begin(), out.end(), 0.0f);
    const std::size_t frames = out.size() / 2;
    busScratch.resize(2 * frames);
    for (std::size_t b = 0; b < buses.size(); ++b) {
        Bus& bus = buses[b];
        for (std::size_t f = 0; f < frames; ++f) {
            if (bus.gain < bus.target)
                bus.gain = std::min(bus.target, bus.gain + bus.step);
            else if (bus.gain > bus.target)
                bus.gain = std::max(bus.target, bus.gain - bus.step);
            busScratch[b * frames + f] = bus.gain;
        }
    }
    const std::int64_t heardAt = framesIn + static_cast<std::int64_t>(wantedGain.size());
    for (Voice& voice : voices) {
        if (!voice.started && keepLog) log.push_back({voice.clip->name, heardAt});
        voice.started = true;
        MixVoice(voice, out,
                 std::span<const float>(busScratch).subspan(BusIndex(voice.bus) * frames, frames));
    }
    std::erase_if(voices, [](const Voice& v) {
        return v.fadeLeft == 0 ||
               (!v.loop && v.position >= static_cast<double>(v.clip->FrameCount()));
    });
    for (std::size_t f = 0; f < frames; ++f) {
        float left = out[2 * f] * master.headroom, right = out[2 * f + 1] * master.headroom;
        outputPeak = std::max(outputPeak, Limit(left, right));
        out[2 * f] = left;
        out[2 * f + 1] = right;
    }
    framesIn += static_cast<std::int64_t>(frames);
}

} // namespace engine
