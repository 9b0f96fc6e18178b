// The recipes: enveloped noise and sine partials, mixed into mono float PCM.
#include "engine/audio/audio_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {
namespace {

constexpr double Tau = 6.283185307179586;
constexpr std::array<std::string_view, 5> Recipes{"whoosh", "thud", "blast", "click", "tune"};

/// Small deterministic noise source (a local LCG: recipes must not touch the game's random).
class Noise {
public:
    float Next() noexcept {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }

private:
    std::uint32_t state = 0x2545F491u;
};

/// One-pole low-pass filter; `cutoff` in Hz.
class LowPass {
public:
    float Step(float in, double cutoff, int rate) noexcept {
        const double a = 1.0 - std::exp(-Tau * cutoff / rate);
        value += static_cast<float>(a) * (in - value);
        return value;
    }

private:
    float value = 0.0f;
};

std::vector<float> Whoosh(int rate) {
    const int n = rate * 35 / 100;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double envelope = std::sin(t * Tau / 2) * std::sin(t * Tau / 2);
        const double cutoff = 300.0 + 2500.0 * std::sin(t * Tau / 2); // the air rises then falls
        out[i] = static_cast<float>(lp.Step(noise.Next(), cutoff, rate) * envelope * 1.6);
    }
    return out;
}

std::vector<float> Thud(int rate) {
    const int n = rate / 4;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp;
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = 55.0 + 90.0 * std::exp(-t * 30.0); // pitch drops as it lands
        phase += Tau * frequency / rate;
        const double body = std::sin(phase) * std::exp(-t * 18.0);
        const double knock = lp.Step(noise.Next(), 1200.0, rate) * std::exp(-t * 80.0);
        out[i] = static_cast<float>(0.8 * body + 0.6 * knock);
    }
    return out;
}

std::vector<float> Blast(int rate) {
    const int n = rate * 6 / 5;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp, rumble;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float raw = noise.Next();
        const double crack =
            lp.Step(raw, 4000.0 * std::exp(-t * 6.0) + 200.0, rate) * std::exp(-t * 4.0);
        const double low = rumble.Step(raw, 120.0, rate) * 3.0 * std::exp(-t * 2.5);
        out[i] = static_cast<float>(std::clamp(crack + low, -1.0, 1.0));
    }
    return out;
}

std::vector<float> Click(int rate) {
    const int n = rate * 3 / 100;
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = static_cast<float>(0.6 * std::sin(Tau * 1800.0 * t) * std::exp(-t * 180.0));
    }
    return out;
}

std::vector<float> Tune(int rate) {
    // Four bars of eighth notes over a four-chord loop at 120 beats per minute; every note
    // ends inside its slot, so the last sample leads back into the first without a click.
    constexpr std::array<int, 4> chordRoots{57, 53, 48, 55}; // A, F, C, G (MIDI)
    constexpr std::array<int, 8> pattern{0, 7, 12, 7, 16, 12, 7, 4};
    const double noteSeconds = 0.25;
    const int noteFrames = static_cast<int>(rate * noteSeconds);
    const int n = noteFrames * static_cast<int>(chordRoots.size() * pattern.size());
    std::vector<float> out(n, 0.0f);
    auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    for (std::size_t bar = 0; bar < chordRoots.size(); ++bar) {
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            const int start = noteFrames * static_cast<int>(bar * pattern.size() + k);
            const double lead = hz(chordRoots[bar] + 12 + pattern[k]);
            const double bass = hz(chordRoots[bar] - 12);
            for (int i = 0; i < noteFrames; ++i) {
                const double t = static_cast<double>(i) / rate;
                const double u = static_cast<double>(i) / noteFrames;
                const double envelope = std::min(1.0, u * 40.0) * std::pow(1.0 - u, 1.5);
                const double voice =
                    0.25 * std::sin(Tau * lead * t) + 0.08 * std::sin(Tau * 2 * lead * t);
                const double low = 0.2 * std::sin(Tau * bass * t) * std::min(1.0, (1.0 - u) * 40.0);
                out[start + i] =
                    static_cast<float>(voice * envelope + low * std::min(1.0, u * 40.0));
            }
        }
    }
    return out;
}

} // namespace

std::span<const std::string_view> SynthRecipeNames() noexcept {
    return Recipes;
}

AudioClipPtr SynthesizeClip(std::string_view recipe, int sampleRate) {
    if (sampleRate < 8000) return nullptr;
    std::vector<float> samples;
    if (recipe == "whoosh")
        samples = Whoosh(sampleRate);
    else if (recipe == "thud")
        samples = Thud(sampleRate);
    else if (recipe == "blast")
        samples = Blast(sampleRate);
    else if (recipe == "click")
        samples = Click(sampleRate);
    else if (recipe == "tune")
        samples = Tune(sampleRate);
    else
        return nullptr;
    // Keep a little headroom: the partials of a recipe may add up past full scale.
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    if (peak > 0.95f) {
        for (float& v : samples)
            v *= 0.95f / peak;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(recipe);
    clip->sampleRate = sampleRate;
    clip->channels = 1;
    clip->samples = std::move(samples);
    return clip;
}

} // namespace engine
