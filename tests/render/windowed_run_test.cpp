// The built tapstrike in its window, on a private virtual display, played by the bot through the
// window's own mouse events (the path a person's clicks take): one level won, one lost by
// declining the second chance. SDL's file audio driver stands in for the speakers and the game's
// sound log says when each sound began, so the test also measures what was heard: sound all the
// way through, no clipped sample, kills well above throws, the music ducked under the window.
#include "engine/audio/audio_synth.h"
#include "render/screenshot.h"
#include "render/virtual_display.h"
#include "tests/app/app_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using app::testing::ReadFile;
using app::testing::RunTapstrike;
using app::testing::TemporaryDirectory;

/// The "result" of every level_finish event in an analytics event file.
std::vector<std::string> LevelResults(const std::filesystem::path& events) {
    std::vector<std::string> results;
    std::istringstream lines(ReadFile(events));
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_discarded() && event.value("event", "") == "level_finish") {
            results.push_back(event["params"].value("result", ""));
        }
    }
    return results;
}

constexpr std::int64_t Rate = 44100;       // frames a second, as the mixer opens the device
constexpr std::int64_t DeviceBlock = 1024; // frames the device asks for at a time

/// The samples of `raw` (16-bit stereo at 44.1 kHz, interleaved).
std::vector<std::int16_t> Samples(const std::string& raw) {
    std::vector<std::int16_t> samples(raw.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

/// For each half second, the share of its samples that are not silence; a last, shorter piece
/// is left out.
std::vector<double> SoundingShares(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t HalfSecond = 44100; // samples: 22,050 frames of two channels
    std::vector<double> shares;
    for (std::size_t start = 0; start + HalfSecond <= samples.size(); start += HalfSecond) {
        const auto sounding =
            std::count_if(samples.begin() + static_cast<std::ptrdiff_t>(start),
                          samples.begin() + static_cast<std::ptrdiff_t>(start + HalfSecond),
                          [](std::int16_t s) { return s > 64 || s < -64; });
        shares.push_back(static_cast<double>(sounding) / static_cast<double>(HalfSecond));
    }
    return shares;
}

/// One line of the game's sound log: a clip's start or a music gain, at an output frame.
struct Heard {
    std::int64_t frame;
    std::string what;
};
std::vector<Heard> SoundLog(const std::filesystem::path& file) {
    std::vector<Heard> log;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        log.push_back({std::stoll(line.substr(0, space)), line.substr(space + 1)});
    }
    std::stable_sort(log.begin(), log.end(),
                     [](const Heard& a, const Heard& b) { return a.frame < b.frame; });
    return log;
}

/// The recording as floats, full scale 1 (so music taken out of it cannot wrap round).
std::vector<float> Normalised(const std::vector<std::int16_t>& samples) {
    std::vector<float> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32767.0f; });
    return out;
}

/// The loudest 10 ms RMS, in dB below full scale, of frames [from, to).
double LoudestDb(const std::vector<float>& samples, std::int64_t from, std::int64_t to) {
    constexpr std::int64_t Window = Rate / 100;
    const auto frames = static_cast<std::int64_t>(samples.size() / 2);
    double loudest = 0.0;
    for (std::int64_t f = std::max<std::int64_t>(from, 0); f < std::min(to, frames); f += Window) {
        const std::int64_t end = std::min({f + Window, to, frames});
        double sum = 0.0;
        for (std::int64_t i = 2 * f; i < 2 * end; ++i)
            sum += static_cast<double>(samples[static_cast<std::size_t>(i)]) *
                   samples[static_cast<std::size_t>(i)];
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(2 * (end - f))));
    }
    return loudest > 0.0 ? 20.0 * std::log10(loudest) : -120.0;
}

/// The tune at output frame `f` as the mixer plays it from `tuneStart`: the clip (mono) at its
/// content rate, read at the device's rate with linear steps, looping; 1 is full scale.
double TuneAt(const engine::AudioClip& tune, std::int64_t tuneStart, std::int64_t f) {
    const double step = static_cast<double>(tune.sampleRate) / Rate;
    const auto frames = static_cast<std::int64_t>(tune.FrameCount());
    const double position =
        std::fmod(static_cast<double>(f - tuneStart) * step, static_cast<double>(frames));
    const auto i = static_cast<std::int64_t>(position);
    const double frac = position - static_cast<double>(i);
    const double a = tune.samples[static_cast<std::size_t>(i)];
    const double b = tune.samples[static_cast<std::size_t>((i + 1) % frames)];
    return a + frac * (b - a);
}

/// The music's gain in the output over frames [from, to): the least-squares fit of the left
/// channel to the tune played from `tuneStart`. 1 is the tune at full scale.
double MusicGainIn(const std::vector<float>& samples, const engine::AudioClip& tune,
                   std::int64_t tuneStart, std::int64_t from, std::int64_t to) {
    double outTimesTune = 0.0, tuneSquared = 0.0;
    for (std::int64_t f = from; f < to; ++f) {
        const double expected = TuneAt(tune, tuneStart, f);
        outTimesTune += expected * samples[static_cast<std::size_t>(2 * f)];
        tuneSquared += expected * expected;
    }
    return tuneSquared > 0.0 ? outTimesTune / tuneSquared : 0.0;
}

/// The recording with the tune at `gain` taken out of both channels from `tuneStart` on: what
/// the effects alone put out (the limiter's rare dips under a loud kill leave a trace of it).
std::vector<float> WithoutMusic(std::vector<float> samples, const engine::AudioClip& tune,
                                std::int64_t tuneStart, double gain) {
    for (auto f = std::max<std::int64_t>(tuneStart, 0);
         f < static_cast<std::int64_t>(samples.size() / 2); ++f) {
        const auto music = static_cast<float>(gain * TuneAt(tune, tuneStart, f));
        samples[static_cast<std::size_t>(2 * f)] -= music;
        samples[static_cast<std::size_t>(2 * f + 1)] -= music;
    }
    return samples;
}

/// Output frames a logged effect sounds for: its synthesised clip's length at the device's rate
/// (a clip made otherwise counts as a second).
std::int64_t RingingFrames(const std::string& clip) {
    const engine::AudioClipPtr made = engine::SynthesizeClip(clip);
    if (!made || made->sampleRate <= 0) return Rate;
    return static_cast<std::int64_t>(made->FrameCount()) * Rate / made->sampleRate;
}

bool IsMusic(const Heard& h) {
    return h.what == "tune" || h.what.rfind("music-gain", 0) == 0;
}

/// The longest stretch of frames in [from, until) with the music alone: no effect logged in it
/// or still ringing into it.
std::pair<std::int64_t, std::int64_t> LongestMusicAlone(const std::vector<Heard>& log,
                                                        std::int64_t from, std::int64_t until) {
    std::pair<std::int64_t, std::int64_t> longest{from, from};
    std::int64_t quietFrom = from;
    auto quietUntil = [&](std::int64_t frame) {
        if (frame - quietFrom > longest.second - longest.first) longest = {quietFrom, frame};
    };
    for (const Heard& h : log) {
        if (IsMusic(h) || h.frame + RingingFrames(h.what) <= from) continue;
        if (h.frame >= until) break;
        quietUntil(h.frame);
        quietFrom = std::max(quietFrom, h.frame + RingingFrames(h.what));
    }
    quietUntil(until);
    return longest;
}

/// Each sound of `clip` that no other effect shares (but those of `sameEvent`, heard with it),
/// measured from its start over 120 ms or until the next effect begins: the effects are told
/// apart by when they start.
std::vector<double> EventLevels(const std::vector<float>& samples, const std::vector<Heard>& log,
                                std::string_view clip, std::string_view sameEvent = {},
                                bool aloneOnly = false) {
    std::vector<Heard> effects;
    std::copy_if(log.begin(), log.end(), std::back_inserter(effects),
                 [&](const Heard& h) { return !IsMusic(h) && h.what != sameEvent; });
    std::vector<double> levels;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].what != clip) continue;
        const std::int64_t start = effects[i].frame;
        // Another effect that began at the same moment, or just before, would be heard in this
        // one's place; `aloneOnly` also leaves out one begun while any earlier effect still
        // rings (a throw soon after a kill is heard over the kill's 0.45 s tail).
        bool shared = (i > 0 && effects[i - 1].frame > start - Rate / 10) ||
                      (i + 1 < effects.size() && effects[i + 1].frame < start + Rate / 100);
        for (std::size_t j = 0; aloneOnly && !shared && j < i; ++j)
            shared = effects[j].frame + RingingFrames(effects[j].what) > start;
        if (shared) continue;
        std::int64_t end = start + Rate * 12 / 100;
        if (i + 1 < effects.size()) end = std::min(end, effects[i + 1].frame);
        levels.push_back(LoudestDb(samples, start, end));
    }
    return levels;
}

struct WindowedPlay {
    const char* name;
    const char* botOptions;
    std::vector<std::string> results; ///< each level's "result" in the analytics events
    bool kills;                       ///< the bot's throws hit
};

class WindowedRun : public ::testing::TestWithParam<WindowedPlay> {
protected:
    static void SetUpTestSuite() {
        display = render::VirtualDisplay::Start(1080, 1920, skipReason);
    }
    static void TearDownTestSuite() { display.reset(); }
    void SetUp() override {
        if (!display) GTEST_SKIP() << "no virtual display here: " << skipReason;
    }

    static inline std::unique_ptr<render::VirtualDisplay> display;
    static inline std::string skipReason;
};

TEST_P(WindowedRun, TheBotPlaysALevelWithTheMouseAndTheGameIsHeard) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    TemporaryDirectory dir;
    const std::filesystem::path data = dir.path / "data";
    const std::filesystem::path sound = dir.path / "sound.raw";
    const std::filesystem::path soundLog = dir.path / "sound.log";
    const std::string environment = "-u WAYLAND_DISPLAY DISPLAY=" + display->Name() +
                                    " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + sound.string() +
                                    "' TAPSTRIKE_SOUND_LOG='" + soundLog.string() + "'";
    // (--max-frames ends a bot that got stuck instead of hanging the suite.)
    const auto ran = RunTapstrike(std::string("--autoplay --seed 3 --max-frames 6000 ") +
                                      GetParam().botOptions + " --data-dir '" + data.string() + "'",
                                  dir.path, environment);
    ASSERT_EQ(ran.status, 0) << ran.errors << ran.output;
    EXPECT_EQ(LevelResults(data / "events.jsonl"), GetParam().results)
        << ReadFile(data / "events.jsonl");
    // The music plays from the first frame to the last, whichever screen is up; throws and hits
    // sound over it.
    const std::vector<std::int16_t> samples = Samples(ReadFile(sound));
    const std::vector<double> shares = SoundingShares(samples);
    ASSERT_GE(shares.size(), 4u) << "less than two seconds of sound";
    for (std::size_t i = 0; i < shares.size(); ++i)
        EXPECT_GT(shares[i], 0.5) << "silence " << i * 0.5 << " s into the run";

    // The master bus keeps under full scale whatever lands together.
    const auto clipped = std::count_if(samples.begin(), samples.end(),
                                       [](std::int16_t s) { return s >= 32767 || s <= -32767; });
    EXPECT_EQ(clipped, 0) << "clipped samples";
    std::vector<Heard> log = SoundLog(soundLog);
    ASSERT_FALSE(log.empty()) << "no sound log";
    const auto firstSound = std::find_if(
        log.begin(), log.end(), [](const Heard& h) { return h.what.rfind("music-gain", 0) != 0; });
    ASSERT_NE(firstSound, log.end());
    EXPECT_EQ(firstSound->what, "tune") << "the music starts first";

    // The log counts from the engine mixer's first block; the device may play whole blocks of
    // silence of its own before it (while SDL opens it, and before the mixer is hooked in), so
    // the recording's first sound, the tune, stands that many blocks after the log's. Anything
    // else would be a log out of step with what was heard.
    const auto firstHeard =
        std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    const auto late =
        static_cast<std::int64_t>(firstHeard - samples.begin()) / 2 - firstSound->frame;
    const std::int64_t blocks = (late + DeviceBlock / 2) / DeviceBlock;
    ASSERT_GE(late, 0) << "the log is late for the recording";
    ASSERT_LT(std::abs(late - blocks * DeviceBlock), Rate / 100)
        << "the log is " << late << " frames early, not a whole number of device blocks";
    for (Heard& h : log)
        h.frame += blocks * DeviceBlock;

    const engine::AudioClipPtr tune = engine::SynthesizeClip("tune");
    ASSERT_NE(tune, nullptr);
    const std::vector<float> heard = Normalised(samples);
    const auto frames = static_cast<std::int64_t>(heard.size() / 2);
    if (GetParam().kills) {
        // Every kill stands at least 6 dB above the loudest throw, both heard with the music
        // taken out (a throw on the beat would otherwise read the beat). The weapon's own hit
        // sound starts with a kill and is cut when the enemy goes, weapon and all: part of the
        // kill. The music's gain is fitted where it plays alone, up to its first change.
        const auto change = std::find_if(std::next(firstSound), log.end(), IsMusic);
        const std::int64_t steadyTo = change == log.end() ? frames : change->frame;
        const auto [aloneFrom, aloneTo] = LongestMusicAlone(log, firstSound->frame, steadyTo);
        ASSERT_GT(aloneTo - aloneFrom, Rate / 2) << "no stretch of music alone";
        const double gain = MusicGainIn(heard, *tune, firstSound->frame, aloneFrom, aloneTo);
        const std::vector<float> effects = WithoutMusic(heard, *tune, firstSound->frame, gain);
        std::vector<Heard> steady;
        std::copy_if(log.begin(), log.end(), std::back_inserter(steady),
                     [&](const Heard& h) { return h.frame < steadyTo; });
        const std::vector<double> kills = EventLevels(effects, steady, "crunch", "thud");
        const std::vector<double> throws = EventLevels(effects, steady, "whoosh", {}, true);
        ASSERT_GE(kills.size(), 3u);
        ASSERT_GE(throws.size(), 2u);
        const double quietestKill = *std::min_element(kills.begin(), kills.end());
        const double loudestThrow = *std::max_element(throws.begin(), throws.end());
        EXPECT_GE(quietestKill - loudestThrow, 6.0)
            << "quietest kill " << quietestKill << " dBFS, loudest throw " << loudestThrow
            << " (music at " << gain << ")";
    } else {
        // The second-chance window ducks the music: measured against the tune itself, its
        // gain while the window is up is well under its gain before.
        const auto duck = std::find_if(log.begin(), log.end(), [](const Heard& h) {
            return h.what.rfind("music-gain", 0) == 0 && std::stod(h.what.substr(11)) < 1.0;
        });
        ASSERT_NE(duck, log.end()) << "the music was never ducked";
        // The music's latest start before the duck (a restart would move it).
        const auto tuneStart = std::find_if(std::make_reverse_iterator(duck), log.rend(),
                                            [](const Heard& h) { return h.what == "tune"; });
        ASSERT_NE(tuneStart, log.rend());
        // The longest stretch of music alone before the duck, and the ducked music until the
        // next effect (a quarter second of ramp left out).
        const auto [aloneFrom, aloneTo] = LongestMusicAlone(log, tuneStart->frame, duck->frame);
        const std::int64_t duckedFrom = duck->frame + Rate / 4;
        const auto next =
            std::find_if(std::next(duck), log.end(), [](const Heard& h) { return !IsMusic(h); });
        const std::int64_t duckedTo = next == log.end() ? frames : next->frame;
        ASSERT_GT(aloneTo - aloneFrom, Rate / 2) << "no stretch of music alone before the duck";
        ASSERT_GT(duckedTo - duckedFrom, Rate / 10) << "no stretch of ducked music alone";
        const double before = MusicGainIn(heard, *tune, tuneStart->frame, aloneFrom, aloneTo);
        const double during = MusicGainIn(heard, *tune, tuneStart->frame, duckedFrom, duckedTo);
        EXPECT_GT(before, 0.05) << "the fit finds the music in frames " << aloneFrom << " to "
                                << aloneTo << " (the tune from " << tuneStart->frame << "), of "
                                << ReadFile(soundLog);
        EXPECT_LE(during, before / 2.0)
            << "at least 6 dB down; before " << before << ", during " << during;
        EXPECT_GT(during, 0.0) << "ducked, not stopped";
    }
}

// A level scene that does not load (here: a world with more levels than its scene has patterns)
// leaves the player an error screen with the message, not an endless loading screen.
TEST_F(WindowedRun, ALevelSceneThatDoesNotLoadShowsTheErrorScreen) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    TemporaryDirectory dir;
    const std::filesystem::path content = dir.path / "content";
    std::filesystem::copy(TAPSTRIKE_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    // Fifty more levels in the first world than any scene has patterns.
    const std::filesystem::path base = content / "scenes" / "base.scene.json";
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(ReadFile(base));
    std::function<bool(nlohmann::ordered_json&)> widen = [&](nlohmann::ordered_json& node) {
        if (node.is_object() && node.value("type", "") == "GameCore") {
            auto& levels = node["fields"]["worlds"][0]["levels"];
            for (int i = 0; i < 50; ++i)
                levels.push_back(levels.back());
            return true;
        }
        if (!node.is_structured()) return false;
        for (auto& child : node)
            if (widen(child)) return true;
        return false;
    };
    ASSERT_TRUE(widen(document));
    std::ofstream(base) << document.dump();
    const std::filesystem::path shot = dir.path / "shot.png";
    const auto ran =
        RunTapstrike("--screenshot '" + shot.string() + "' --at 2 --content-dir '" +
                         content.string() + "' --data-dir '" + (dir.path / "data").string() + "'",
                     dir.path, "-u WAYLAND_DISPLAY DISPLAY=" + display->Name());
    EXPECT_EQ(ran.status, 2) << ran.errors << ran.output;
    EXPECT_NE(ran.errors.find("scenes/base.scene.json: /objects/"), std::string::npos)
        << ran.errors;
    EXPECT_NE(ran.errors.find("/fields/worlds/0/levels/"), std::string::npos) << ran.errors;
    const std::optional<render::Picture> picture = render::ReadPng(shot);
    ASSERT_TRUE(picture) << "no screenshot was written";
    // The error screen's backdrop fills the screen; its words are light on it.
    int dark = 0;
    int light = 0;
    for (int y = 0; y < picture->height; y += 8) {
        for (int x = 0; x < picture->width; x += 4) {
            const std::uint32_t rgb = picture->At(x, y);
            const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xff),
                      b = static_cast<int>(rgb & 0xff);
            dark += r < 40 && g < 40 && b < 45 ? 1 : 0;
            light += r > 200 && g > 200 && b > 200 ? 1 : 0;
        }
    }
    const int samples = (picture->height / 8) * (picture->width / 4);
    EXPECT_GT(dark, samples * 8 / 10) << "the backdrop covers the screen";
    EXPECT_GT(light, 20) << "the message is written on it";
}

INSTANTIATE_TEST_SUITE_P(WonAndLost, WindowedRun,
                         ::testing::Values(WindowedPlay{"Won", "--levels 2", {"win", "win"}, true},
                                           WindowedPlay{
                                               "LostByDecliningTheSecondChance",
                                               "--levels 1 --bot-accuracy 0 --bot-rescue no",
                                               {"lose"},
                                               false}),
                         [](const ::testing::TestParamInfo<WindowedPlay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
