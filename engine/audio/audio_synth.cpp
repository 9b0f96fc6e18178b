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

/// One-pole low-pass filter. A fixed cutoff's coefficient is worked out once; a sweep gives
/// the cutoff sample by sample.
class LowPass {
public:
    LowPass() = default;
    /// A filter that stays at `cutoff` Hz.
    LowPass(double cutoff, int rate) : a(Coefficient(cutoff, rate)) {}
    /// One sample through the fixed cutoff.
    float Step(float in) noexcept {
        value += a * (in - value);
        return value;
    }
    /// One sample with the cutoff at `cutoff` Hz for this sample.
    float Step(float in, double cutoff, int rate) noexcept {
        value += Coefficient(cutoff, rate) * (in - value);
        return value;
    }

private:
    static float Coefficient(double cutoff, int rate) noexcept {
        return static_cast<float>(1.0 - std::exp(-Tau * cutoff / rate));
    }

    float a = 0.0f; ///< the fixed cutoff's share of each new sample
    float value = 0.0f;
};

/// exp(-perSecond·(t − from)) at t = 0, 1/rate, 2/rate, …: a running product of one per-sample
/// factor instead of an exp call per sample.
class Decay {
public:
    Decay(double perSecond, int rate, double fromSeconds = 0.0)
        : value(std::exp(perSecond * fromSeconds)), factor(std::exp(-perSecond / rate)) {}
    /// This sample's value; the next call gives the next sample's.
    double Next() noexcept {
        const double v = value;
        value *= factor;
        return v;
    }

private:
    double value;
    double factor;
};

/// A phase that turns about 2π·frequency/rate a sample, kept as its sine and cosine: a rotating
/// phasor, one complex multiply a sample instead of a sin call per sample and per partial.
class Phasor {
public:
    Phasor(double frequency, int rate, double phase = 0.0)
        : step(Tau * frequency / rate), stepCos(std::cos(step)), stepSin(std::sin(step)), at(phase),
          s(std::sin(phase)), c(std::cos(phase)) {}

    [[nodiscard]] double Sin() const noexcept { return s; }
    [[nodiscard]] double Cos() const noexcept { return c; }
    /// sin(k·phase) for k ≥ 1, by the Chebyshev recurrence sin(k+1)φ = 2 cos φ · sin kφ −
    /// sin(k−1)φ.
    [[nodiscard]] double Sin(int k) const noexcept {
        double previous = 0.0, current = s;
        for (int j = 1; j < k; ++j)
            previous = std::exchange(current, 2.0 * c * current - previous);
        return current;
    }

    /// On by one step of its frequency.
    void Advance() noexcept {
        Rotate(stepCos, stepSin);
        at += step;
        Settle();
    }
    /// On by `radians`, a step that strays a little from the frequency's (a vibrato, a falling
    /// pitch): the stray's turn from its sine's and cosine's series, added to the step's, then
    /// one complex multiply.
    void TurnBy(double radians) noexcept {
        const double stray = radians - step;
        if (std::abs(stray) >= 0.125) {
            Jump(radians); // as at a note's first sample
            return;
        }
        // Taylor terms to x⁹ and x¹⁰: the first one left out is at most 1.2e-17 here.
        const double x2 = stray * stray;
        const double strayCos =
            1.0 - x2 * (1.0 / 2) *
                      (1.0 - x2 * (1.0 / 12) *
                                 (1.0 - x2 * (1.0 / 30) *
                                            (1.0 - x2 * (1.0 / 56) * (1.0 - x2 * (1.0 / 90)))));
        const double straySin =
            stray *
            (1.0 - x2 * (1.0 / 6) *
                       (1.0 - x2 * (1.0 / 20) * (1.0 - x2 * (1.0 / 42) * (1.0 - x2 * (1.0 / 72)))));
        Rotate(stepCos * strayCos - stepSin * straySin, stepSin * strayCos + stepCos * straySin);
        at += radians;
        Settle();
    }
    /// On to `phase`, given sample by sample for a phase written as a function of time.
    void TurnTo(double phase) noexcept {
        TurnBy(phase - at);
        at = phase;
    }

private:
    /// A turn too far from the step for the series. Out of line, so that TurnBy, called every
    /// sample, is small enough to be inlined.
    [[gnu::noinline]] void Jump(double radians) noexcept {
        Rotate(std::cos(radians), std::sin(radians));
        at += radians;
        Settle();
    }
    void Rotate(double cosine, double sine) noexcept {
        const double nextCos = c * cosine - s * sine;
        s = s * cosine + c * sine;
        c = nextCos;
    }
    /// Rounding lets the phasor's length drift by about 1e-16 a turn: put it back to 1 now and
    /// then.
    void Settle() noexcept {
        if (++turns % 1024 != 0) return;
        const double length = std::sqrt(s * s + c * c);
        s /= length;
        c /= length;
    }

    double step;             ///< radians a sample at the frequency
    double stepCos, stepSin; ///< the step as a rotation
    double at;               ///< the phase shown, for TurnTo
    double s, c;             ///< sine and cosine of the phase
    unsigned turns = 0;
};

/// A note's pitch in Hz from its MIDI number.
double Hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

/// Sums `partials` harmonics of the phasor's phase at 1/k amplitude: a bright, brassy tone
/// without aliasing above half the rate. sin kφ comes from sin φ and cos φ by the Chebyshev
/// recurrence.
double Harmonics(const Phasor& phase, double frequency, int partials, int rate) {
    const double twoCos = 2.0 * phase.Cos();
    double sum = 0.0, previous = 0.0, current = phase.Sin();
    for (int k = 1; k <= partials && k * frequency < rate / 2.0; ++k) {
        sum += current / k;
        previous = std::exchange(current, twoCos * current - previous);
    }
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
    LowPass lp(1200.0, rate);
    Phasor body(55.0, rate);
    Decay drop(30.0, rate), ring(18.0, rate), knockFade(80.0, rate);
    for (int i = 0; i < n; ++i) {
        const double frequency = 55.0 + 90.0 * drop.Next(); // pitch drops as it lands
        body.TurnBy(Tau * frequency / rate);
        const double knock = lp.Step(noise.Next()) * knockFade.Next();
        out[i] = static_cast<float>(0.8 * body.Sin() * ring.Next() + 0.6 * knock);
    }
    return out;
}

std::vector<float> Crunch(int rate) {
    // A kill: a hard crack, a burst of crackle like breaking bones, and a low punch under both.
    const int n = rate * 45 / 100;
    std::vector<float> out(n);
    Noise noise, grains;
    LowPass low(300.0, rate), bright(2500.0, rate);
    Phasor punchTone(48.0, rate);
    Decay crackFade(90.0, rate), grainRate(14.0, rate), crackleFade(9.0, rate);
    Decay drop(25.0, rate), punchFade(11.0, rate), thumpFade(30.0, rate);
    const double grainFade = std::exp(-1.0 / (0.0015 * rate)); // a grain's fall each sample
    double grain = 0.0; // the current crackle grain's amplitude, decaying fast
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float raw = noise.Next();
        const double crack = (raw - bright.Step(raw)) * crackFade.Next() * 1.6;
        // Grains come at random, more at first; each is a click of high noise.
        const double chance = 0.004 * grainRate.Next() * 44100.0 / rate * 10.0;
        if ((grains.Next() + 1.0f) * 0.5f < chance) grain = 0.5 + 0.5 * std::abs(grains.Next());
        grain *= grainFade;
        const double crackle = raw * grain * crackleFade.Next();
        const double frequency = 48.0 + 110.0 * drop.Next();
        punchTone.TurnBy(Tau * frequency / rate);
        const double punch = punchTone.Sin() * punchFade.Next() * std::min(1.0, t * 800.0);
        const double thump = low.Step(raw) * thumpFade.Next() * 2.0;
        out[i] = static_cast<float>(crack + 0.9 * crackle + 0.9 * punch + thump);
    }
    return out;
}

std::vector<float> HostageHit(int rate) {
    // A hostage struck: a soft body blow, then a falling two-note alarm that says "wrong".
    const int n = rate * 8 / 10;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp(900.0, rate);
    Phasor blowTone(70.0, rate), tone(Hz(67.0), rate), wobble(6.0, rate);
    Decay drop(20.0, rate), blowFade(16.0, rate), knockFade(60.0, rate);
    Decay firstFade(9.0, rate, 0.04), secondFade(4.0, rate, 0.22);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        blowTone.TurnBy(Tau * (70.0 + 60.0 * drop.Next()) / rate);
        const double blow =
            blowTone.Sin() * blowFade.Next() + lp.Step(noise.Next()) * knockFade.Next();
        const bool second = t >= 0.22;
        const double noteStart = second ? 0.22 : 0.04;
        const double frequency = Hz(second ? 63.0 : 67.0) * (1.0 + 0.01 * wobble.Sin());
        wobble.Advance();
        tone.TurnBy(Tau * frequency / rate);
        const double nt = t - noteStart;
        const double firstLevel = firstFade.Next(), secondLevel = secondFade.Next();
        const double toneEnvelope =
            nt < 0.0 ? 0.0 : std::min(1.0, nt * 60.0) * (second ? secondLevel : firstLevel);
        const double toneLevel = Harmonics(tone, frequency, 5, rate) * toneEnvelope;
        out[i] = static_cast<float>(0.8 * blow + 0.55 * toneLevel * std::min(1.0, (n - i) / 500.0));
    }
    return out;
}

std::vector<float> Blast(int rate) {
    const int n = rate * 6 / 5;
    std::vector<float> out(n);
    Noise noise;
    LowPass lp, rumble(120.0, rate);
    Decay brightness(6.0, rate), crackFade(4.0, rate), rumbleFade(2.5, rate);
    for (int i = 0; i < n; ++i) {
        const float raw = noise.Next();
        const double crack =
            lp.Step(raw, 4000.0 * brightness.Next() + 200.0, rate) * crackFade.Next();
        const double low = rumble.Step(raw) * 3.0 * rumbleFade.Next();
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
    LowPass lp(5000.0, rate);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double pop = std::sin(Tau * (900.0 + 900.0 * std::exp(-t * 200.0)) * t);
        const double tick = lp.Step(noise.Next()) * std::exp(-t * 400.0);
        out[i] = static_cast<float>((0.7 * pop + 0.5 * tick) * std::exp(-t * 90.0));
    }
    return out;
}

std::vector<float> Coin(int rate) {
    // Two bright pings a fourth apart, the second ringing on.
    const int n = rate * 55 / 100;
    std::vector<float> out(n);
    const double gap = 0.075;
    const std::array<double, 2> pitches{Hz(83.0), Hz(88.0)};
    // Both pings turn and fade from the start, each heard from its own time on.
    std::array<Phasor, 2> pings{Phasor(pitches[0], rate),
                                Phasor(pitches[1], rate, -Tau * pitches[1] * gap)};
    std::array<Decay, 2> fades{Decay(20.0, rate), Decay(7.0, rate, gap)};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (int note = 0; note < 2; ++note) {
            Phasor& ping = pings[static_cast<std::size_t>(note)];
            const double decay = fades[static_cast<std::size_t>(note)].Next();
            const double nt = t - note * gap;
            if (nt >= 0.0 && !(note == 0 && t >= gap)) {
                v += (ping.Sin() + 0.3 * ping.Sin(2) + 0.12 * ping.Sin(3)) * decay *
                     std::min(1.0, nt * 3000.0);
            }
            ping.Advance();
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
        Phasor phase(f, rate), vibratoWave(5.5, rate);
        Decay swellFade(6.0, rate);
        for (int i = 0; i < frames && from + i < n; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double wobble = 1.0 + vibrato * std::min(1.0, t * 3.0) * vibratoWave.Sin();
            vibratoWave.Advance();
            phase.TurnBy(Tau * f * wobble / rate);
            const double attack = std::min(1.0, t * 80.0);
            const double release = std::min(1.0, (frames - i) / (0.05 * rate));
            const double swell = 0.75 + 0.25 * swellFade.Next();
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
    LowPass lp(3000.0, rate);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double wood = std::sin(Tau * 2200.0 * t) * std::exp(-t * 260.0);
        const float raw = noise.Next();
        const double snap = (raw - lp.Step(raw)) * std::exp(-t * 500.0);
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
    struct Partial {
        Phasor tone;
        Decay fade;
        double level;
    };
    std::vector<Partial> partials;
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        if (f * ratios[k] >= rate / 2.0) continue;
        partials.push_back({Phasor(f * ratios[k], rate), Decay(decays[k], rate), levels[k]});
    }
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (Partial& p : partials) {
            v += p.level * p.tone.Sin() * p.fade.Next();
            p.tone.Advance();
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
    // Writes one note of `frames` at `at` with a tone made by `voice(t, u)`, called sample by
    // sample in order. A voice owns its oscillators (captured by value, so that they stay in
    // registers rather than in memory the ring's writes might touch).
    const double secondsPerFrame = 1.0 / rate;
    auto note = [&](int at, int frames, double level, auto voice) {
        auto k = static_cast<std::size_t>(((at % n) + n) % n);
        const double share = 1.0 / frames; // of the note, a frame
        for (int i = 0; i < frames; ++i) {
            ring[k] += level * voice(i * secondsPerFrame, i * share);
            if (++k == ring.size()) k = 0;
        }
    };
    for (int bar = 0; bar < Bars; ++bar) {
        const int root = chordRoots[static_cast<std::size_t>(bar % 4)];
        const int barStart = bar * 8 * eighth;
        for (int k = 0; k < 8; ++k) {
            const int at = barStart + k * eighth;
            const double lead = Hz(root + 12 + arpeggio[static_cast<std::size_t>(k)]);
            note(at, eighth * 3 / 2, 0.12,
                 [&, phase = Phasor(lead, rate)](double t, double u) mutable {
                     const double tone = phase.Sin();
                     phase.Advance();
                     return tone * std::min(1.0, t * 200.0) * (1.0 - u) * (1.0 - u);
                 });
            // Bass on every quarter, the root an octave down, a little grit from the harmonics.
            if (k % 2 == 0) {
                const double bass = Hz(root - 12);
                note(at, eighth * 2, 0.22,
                     [&, phase = Phasor(bass, rate)](double t, double u) mutable {
                         const double tone = Harmonics(phase, bass, 3, rate);
                         phase.Advance();
                         return tone * std::min(1.0, t * 150.0) * (1.0 - u) * (1.0 - u * 0.3);
                     });
            }
            // The beat: a kick on 1 and 3, a snap on 2 and 4, a hat on the off-beats.
            Noise hit(static_cast<std::uint32_t>(bar * 8 + k + 1));
            if (k % 4 == 0) {
                // The kick's pitch falls from 110 Hz to 50 Hz; its phase is that fall's integral.
                note(at, eighth, 0.45,
                     [&, kick = Phasor(50.0, rate), fall = Decay(35.0, rate),
                      fade = Decay(14.0, rate)](double t, double) mutable {
                         kick.TurnTo(Tau * (50.0 * t + 60.0 * (1.0 - fall.Next()) / 35.0));
                         return kick.Sin() * fade.Next();
                     });
            } else if (k % 4 == 2) {
                note(at, eighth / 2, 0.16,
                     [hit, lp = LowPass(1500.0, rate), fade = Decay(28.0, rate)](double,
                                                                                 double) mutable {
                         const float raw = hit.Next();
                         return (raw - lp.Step(raw)) * fade.Next();
                     });
            } else {
                note(at, eighth / 4, 0.05,
                     [hit, lp = LowPass(6000.0, rate), fade = Decay(90.0, rate)](double,
                                                                                 double) mutable {
                         const float raw = hit.Next();
                         return (raw - lp.Step(raw)) * fade.Next();
                     });
            }
        }
    }
    for (const MelodyNote& m : melody) {
        const double f = Hz(m.midi);
        const int frames = m.length * eighth + eighth / 2;
        note((m.bar * 8 + m.at) * eighth, frames, 0.2,
             [&, phase = Phasor(f, rate), vibrato = Phasor(5.0, rate),
              fade = Decay(1.6 * rate / frames, rate)](double t, double) mutable {
                 // The vibrato bends the phase itself, more as the note goes on.
                 const double wobble = vibrato.Sin() * 0.004 * std::min(1.0, t * 4.0);
                 vibrato.Advance();
                 phase.TurnTo(Tau * f * t * (1.0 + wobble));
                 const double tone = phase.Sin() + 0.25 * phase.Sin(2) + 0.1 * phase.Sin(3);
                 return tone * std::min(1.0, t * 60.0) * fade.Next();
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
