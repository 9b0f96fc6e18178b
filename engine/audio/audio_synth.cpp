// The recipes: enveloped noise and sine partials, mixed into mono float PCM.
#include "engine/audio/audio_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace engine {
namespace {

constexpr double Tau = 6.283185307179586;
constexpr std::array<std::string_view, 12> Recipes{"whoosh", "thud",  "crunch", "hostage",
                                                   "blast",  "click", "coin",   "fanfare",
                                                   "sting",  "tick",  "ding",   "tune"};

/// Small deterministic noise source (a local LCG: recipes must not touch the game's random).
class Noise {
public:
    Noise() = default;
    explicit Noise(std::uint32_t seed) : state(0x2545F491u ^ (seed * 2654435761u)) {}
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

/// A note's pitch in Hz from its MIDI number.
double Hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

/// Sums `partials` harmonics at 1/k amplitude: a bright, brassy tone without aliasing above
/// half the rate.
double Harmonics(double phase, double frequency, int partials, int rate) {
    double sum = 0.0;
    for (int k = 1; k <= partials && k * frequency < rate / 2.0; ++k)
        sum += std::sin(phase * k) / k;
    return sum;
}

std::vector<float> Whoosh(int rate) {
    // A flick: the air rises fast and trails off, brightest at its loudest.
    const int n = rate * 26 / 100;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp, lp2;
    const double peakAt = 0.06;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = t / peakAt;
        const double envelope = u * std::exp(1.0 - u) * std::min(1.0, (n - i) / (0.02 * rate));
        const double cutoff = 400.0 + 3000.0 * envelope;
        const double air = lp2.Step(lp.Step(noise.Next(), cutoff, rate), cutoff * 1.5, rate);
        out[i] = static_cast<float>(air * envelope);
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

std::vector<float> Crunch(int rate) {
    // A kill: a hard crack, a burst of crackle like breaking bones, and a low punch under both.
    const int n = rate * 45 / 100;
    std::vector<float> out(n);
    Noise noise, grains;
    LowPass low, bright;
    double phase = 0.0;
    double grain = 0.0; // the current crackle grain's amplitude, decaying fast
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float raw = noise.Next();
        const double crack = (raw - bright.Step(raw, 2500.0, rate)) * std::exp(-t * 90.0) * 1.6;
        // Grains come at random, more at first; each is a click of high noise.
        const double chance = 0.004 * std::exp(-t * 14.0) * 44100.0 / rate * 10.0;
        if ((grains.Next() + 1.0f) * 0.5f < chance) grain = 0.5 + 0.5 * std::abs(grains.Next());
        grain *= std::exp(-1.0 / (0.0015 * rate));
        const double crackle = raw * grain * std::exp(-t * 9.0);
        const double frequency = 48.0 + 110.0 * std::exp(-t * 25.0);
        phase += Tau * frequency / rate;
        const double punch = std::sin(phase) * std::exp(-t * 11.0) * std::min(1.0, t * 800.0);
        const double thump = low.Step(raw, 300.0, rate) * std::exp(-t * 30.0) * 2.0;
        out[i] = static_cast<float>(crack + 0.9 * crackle + 0.9 * punch + thump);
    }
    return out;
}

std::vector<float> HostageHit(int rate) {
    // A hostage struck: a soft body blow, then a falling two-note alarm that says "wrong".
    const int n = rate * 8 / 10;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp;
    double phase = 0.0, tonePhase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += Tau * (70.0 + 60.0 * std::exp(-t * 20.0)) / rate;
        const double blow = std::sin(phase) * std::exp(-t * 16.0) +
                            lp.Step(noise.Next(), 900.0, rate) * std::exp(-t * 60.0);
        const bool second = t >= 0.22;
        const double noteStart = second ? 0.22 : 0.04;
        const double frequency = Hz(second ? 63.0 : 67.0) * (1.0 + 0.01 * std::sin(Tau * 6 * t));
        tonePhase += Tau * frequency / rate;
        const double nt = t - noteStart;
        const double toneEnvelope =
            nt < 0.0 ? 0.0 : std::min(1.0, nt * 60.0) * std::exp(-nt * (second ? 4.0 : 9.0));
        const double tone = Harmonics(tonePhase, frequency, 5, rate) * toneEnvelope;
        out[i] = static_cast<float>(0.8 * blow + 0.55 * tone * std::min(1.0, (n - i) / 500.0));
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
        const double end = std::min(1.0, (n - i) / (0.05 * rate)); // dies away, no click
        out[i] = static_cast<float>(std::clamp(crack + low, -1.0, 1.0) * end);
    }
    return out;
}

std::vector<float> Click(int rate) {
    // A button: a short pop with a little body.
    const int n = rate * 5 / 100;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double pop = std::sin(Tau * (900.0 + 900.0 * std::exp(-t * 200.0)) * t);
        const double tick = lp.Step(noise.Next(), 5000.0, rate) * std::exp(-t * 400.0);
        out[i] = static_cast<float>((0.7 * pop + 0.5 * tick) * std::exp(-t * 90.0));
    }
    return out;
}

std::vector<float> Coin(int rate) {
    // Two bright pings a fourth apart, the second ringing on.
    const int n = rate * 55 / 100;
    std::vector<float> out(n);
    const double gap = 0.075;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (int note = 0; note < 2; ++note) {
            const double nt = t - note * gap;
            if (nt < 0.0 || (note == 0 && t >= gap)) continue;
            const double f = Hz(note == 0 ? 83.0 : 88.0);
            const double decay = std::exp(-nt * (note == 0 ? 20.0 : 7.0));
            v += (std::sin(Tau * f * nt) + 0.3 * std::sin(Tau * 2 * f * nt) +
                  0.12 * std::sin(Tau * 3 * f * nt)) *
                 decay * std::min(1.0, nt * 3000.0);
        }
        out[i] = static_cast<float>(v * std::min(1.0, (n - i) / 300.0));
    }
    return out;
}

/// Notes with a brassy tone: {start in seconds, length in seconds, MIDI pitch}.
struct ToneNote {
    double start, length, midi;
};
std::vector<float> Notes(int rate, double seconds, std::span<const ToneNote> notes, int partials,
                         double vibrato) {
    const int n = static_cast<int>(rate * seconds);
    std::vector<float> out(n, 0.0f);
    for (const ToneNote& note : notes) {
        const int from = static_cast<int>(note.start * rate);
        const int frames = static_cast<int>(note.length * rate);
        const double f = Hz(note.midi);
        double phase = 0.0;
        for (int i = 0; i < frames && from + i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double wobble = 1.0 + vibrato * std::min(1.0, t * 3.0) * std::sin(Tau * 5.5 * t);
            phase += Tau * f * wobble / rate;
            const double attack = std::min(1.0, t * 80.0);
            const double release = std::min(1.0, (frames - i) / (0.05 * rate));
            const double swell = 0.75 + 0.25 * std::exp(-t * 6.0);
            out[from + i] +=
                static_cast<float>(Harmonics(phase, f, partials, rate) * attack * release * swell);
        }
    }
    return out;
}

std::vector<float> Fanfare(int rate) {
    // A win: a rising call, then the chord held.
    constexpr std::array<ToneNote, 7> notes{{{0.00, 0.14, 72},
                                             {0.14, 0.14, 76},
                                             {0.28, 0.14, 79},
                                             {0.42, 1.10, 84},
                                             {0.42, 1.10, 79},
                                             {0.42, 1.10, 76},
                                             {0.42, 1.10, 72}}};
    return Notes(rate, 1.6, notes, 6, 0.006);
}

std::vector<float> Sting(int rate) {
    // A loss: three notes falling by half steps, the last one long and wavering.
    constexpr std::array<ToneNote, 5> notes{
        {{0.00, 0.26, 67}, {0.26, 0.26, 66}, {0.52, 0.26, 65}, {0.78, 0.90, 64}, {0.78, 0.90, 52}}};
    return Notes(rate, 1.75, notes, 4, 0.02);
}

std::vector<float> Tick(int rate) {
    // The roulette's light moving on: a short wooden tick.
    const int n = rate * 3 / 100;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double wood = std::sin(Tau * 2200.0 * t) * std::exp(-t * 260.0);
        const float raw = noise.Next();
        const double snap = (raw - lp.Step(raw, 3000.0, rate)) * std::exp(-t * 500.0);
        out[i] = static_cast<float>(0.8 * wood + 0.5 * snap);
    }
    return out;
}

std::vector<float> Ding(int rate) {
    // The roulette stopping on its choice: a bell, its partials out of tune with each other.
    const int n = rate * 14 / 10;
    std::vector<float> out(n);
    constexpr std::array<double, 5> ratios{1.0, 2.0, 2.76, 5.40, 8.93};
    constexpr std::array<double, 5> levels{1.0, 0.5, 0.45, 0.2, 0.1};
    constexpr std::array<double, 5> decays{2.5, 3.5, 5.0, 9.0, 14.0};
    const double f = Hz(81.0);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (std::size_t k = 0; k < ratios.size(); ++k) {
            if (f * ratios[k] >= rate / 2.0) continue;
            v += levels[k] * std::sin(Tau * f * ratios[k] * t) * std::exp(-t * decays[k]);
        }
        out[i] = static_cast<float>(v * std::min(1.0, t * 2000.0) * std::min(1.0, (n - i) / 400.0));
    }
    return out;
}

std::vector<float> Tune(int rate) {
    // Eight bars at 120 beats a minute over A minor, F, C, G twice: a bass on the beat, an
    // arpeggio, a lead melody and a light beat. Everything is written around a ring, so a
    // note ringing past the end goes on at the start: the loop has no seam to hear.
    constexpr int Bars = 8;
    constexpr std::array<int, 4> chordRoots{57, 53, 48, 55}; // A, F, C, G (MIDI)
    constexpr std::array<int, 8> arpeggio{0, 7, 12, 7, 16, 12, 7, 4};
    // The melody, in eighths: {bar, first eighth, eighths long, MIDI pitch}.
    struct MelodyNote {
        int bar, at, length, midi;
    };
    constexpr MelodyNote melody[] = {
        {0, 0, 2, 76}, {0, 2, 1, 74}, {0, 3, 1, 72}, {0, 4, 2, 74}, {0, 6, 2, 76}, {1, 0, 2, 77},
        {1, 2, 1, 76}, {1, 3, 1, 74}, {1, 4, 4, 72}, {2, 0, 1, 72}, {2, 1, 1, 74}, {2, 2, 2, 76},
        {2, 4, 2, 79}, {2, 6, 2, 76}, {3, 0, 3, 74}, {3, 3, 1, 71}, {3, 4, 4, 74}, {4, 0, 2, 76},
        {4, 2, 2, 81}, {4, 4, 1, 79}, {4, 5, 1, 76}, {4, 6, 2, 74}, {5, 0, 2, 72}, {5, 2, 1, 74},
        {5, 3, 1, 76}, {5, 4, 4, 77}, {6, 0, 2, 79}, {6, 2, 2, 76}, {6, 4, 1, 74}, {6, 5, 1, 72},
        {6, 6, 2, 74}, {7, 0, 2, 79}, {7, 2, 1, 77}, {7, 3, 1, 76}, {7, 4, 2, 74}, {7, 6, 1, 71},
        {7, 7, 1, 72},
    };
    const int eighth = rate / 4; // 0.25 s
    const int n = eighth * 8 * Bars;
    std::vector<double> ring(static_cast<std::size_t>(n), 0.0);
    auto add = [&](int at, double v) { ring[static_cast<std::size_t>(((at % n) + n) % n)] += v; };
    // Writes one note of `frames` at `at` with a tone made by `voice(t, u)`.
    auto note = [&](int at, int frames, double level, auto&& voice) {
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            add(at + i, level * voice(t, static_cast<double>(i) / frames));
        }
    };
    for (int bar = 0; bar < Bars; ++bar) {
        const int root = chordRoots[static_cast<std::size_t>(bar % 4)];
        const int barStart = bar * 8 * eighth;
        for (int k = 0; k < 8; ++k) {
            const int at = barStart + k * eighth;
            const double lead = Hz(root + 12 + arpeggio[static_cast<std::size_t>(k)]);
            note(at, eighth * 3 / 2, 0.12, [&](double t, double u) {
                return std::sin(Tau * lead * t) * std::min(1.0, t * 200.0) * std::pow(1.0 - u, 2.0);
            });
            // Bass on every quarter, the root an octave down, a little grit from the harmonics.
            if (k % 2 == 0) {
                const double bass = Hz(root - 12);
                note(at, eighth * 2, 0.22, [&](double t, double u) {
                    return Harmonics(Tau * bass * t, bass, 3, rate) * std::min(1.0, t * 150.0) *
                           (1.0 - u) * (1.0 - u * 0.3);
                });
            }
            // The beat: a kick on 1 and 3, a snap on 2 and 4, a hat on the off-beats.
            Noise hit(static_cast<std::uint32_t>(bar * 8 + k + 1));
            if (k % 4 == 0) {
                note(at, eighth, 0.45, [&](double t, double) {
                    return std::sin(Tau * (50.0 * t + 60.0 * (1.0 - std::exp(-t * 35.0)) / 35.0)) *
                           std::exp(-t * 14.0);
                });
            } else if (k % 4 == 2) {
                LowPass lp;
                note(at, eighth / 2, 0.16, [&](double t, double) {
                    const float raw = hit.Next();
                    return (raw - lp.Step(raw, 1500.0, rate)) * std::exp(-t * 28.0);
                });
            } else {
                LowPass lp;
                note(at, eighth / 4, 0.05, [&](double t, double) {
                    const float raw = hit.Next();
                    return (raw - lp.Step(raw, 6000.0, rate)) * std::exp(-t * 90.0);
                });
            }
        }
    }
    for (const MelodyNote& m : melody) {
        const double f = Hz(m.midi);
        const int frames = m.length * eighth;
        note((m.bar * 8 + m.at) * eighth, frames + eighth / 2, 0.2, [&](double t, double u) {
            const double wobble = std::sin(Tau * 5.0 * t) * 0.004 * std::min(1.0, t * 4.0);
            const double phase = Tau * f * t * (1.0 + wobble);
            const double tone =
                std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
            return tone * std::min(1.0, t * 60.0) * std::exp(-u * 1.6);
        });
    }
    std::vector<float> out(ring.size());
    std::transform(ring.begin(), ring.end(), out.begin(),
                   [](double v) { return static_cast<float>(v); });
    return out;
}

} // namespace

std::span<const std::string_view> SynthRecipeNames() noexcept {
    return Recipes;
}

AudioClipPtr SynthesizeClip(std::string_view recipe, int sampleRate) {
    if (sampleRate < 8000) return nullptr;
    using Recipe = std::vector<float> (*)(int);
    constexpr std::array<std::pair<std::string_view, Recipe>, 12> makers{{{"whoosh", Whoosh},
                                                                          {"thud", Thud},
                                                                          {"crunch", Crunch},
                                                                          {"hostage", HostageHit},
                                                                          {"blast", Blast},
                                                                          {"click", Click},
                                                                          {"coin", Coin},
                                                                          {"fanfare", Fanfare},
                                                                          {"sting", Sting},
                                                                          {"tick", Tick},
                                                                          {"ding", Ding},
                                                                          {"tune", Tune}}};
    static_assert(makers.size() == Recipes.size(), "every recipe has a name and a maker");
    const auto maker = std::find_if(makers.begin(), makers.end(),
                                    [recipe](const auto& m) { return m.first == recipe; });
    if (maker == makers.end()) return nullptr;
    std::vector<float> samples = maker->second(sampleRate);
    // Every recipe peaks at the same level, a little under full scale: how loud each plays
    // beside the others is the content's volume, and the mixer's headroom is counted from here.
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::abs(v));
    if (peak > 0.0f) {
        for (float& v : samples)
            v *= SynthPeak / peak;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(recipe);
    clip->sampleRate = sampleRate;
    clip->channels = 1;
    clip->samples = std::move(samples);
    return clip;
}

} // namespace engine
