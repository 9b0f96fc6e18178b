// WAV decoding, the synthesised recipes, and audio sources on the recording back end.
#include "engine/assets/content.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_synth.h"
#include "engine/audio/audio_types.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/wav_reader.h"
#include "engine/scene/scene_object.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>

namespace engine {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

// Checks three layers of audio: WAV bytes decoded to float samples, clips synthesised by recipe
// name, and AudioSource playback on a silent back end that logs plays and stops. The decoder and
// synthesiser tests call free functions and need no engine. The playback tests share a fixture
// holding one engine, one object and the stored clips, and a clip runs out only as frames advance
// time. The last test joins the layers, loading clips from asset files and playing one.
constexpr float Dt = 1.0f / 60.0f;

// A WAV file built byte by byte: header, fmt chunk, data chunk.
std::vector<std::uint8_t> Wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                              std::uint16_t bits, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        // The lowest byte goes first, as WAV files are little-endian: 22050 is 0x5622 and comes
        // out as 22 56 00 00.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // 36 counts the bytes between this field and the samples: 4 for WAVE, 24 for the fmt chunk
    // with its 8-byte head, and 8 for the data chunk's head. Four data bytes give 40.
    put32(static_cast<std::uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    put16(static_cast<std::uint16_t>(channels * bits / 8));
    put16(bits);
    tag("data");
    put32(static_cast<std::uint32_t>(data.size()));
    for (std::uint8_t b : data)
        out.push_back(b);
    // Chunks are padded to an even length, but the data size written above counts the real bytes
    // only. The 3-byte 24-bit case takes this path.
    if (data.size() % 2) out.push_back(0);
    return out;
}

TEST(WavReader, DecodesEachSampleFormat) {
    float half = 0.5f;
    std::uint8_t halfBytes[4];
    std::memcpy(halfBytes, &half, 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int channels;
        std::vector<float> samples;
    };
    // Integers are scaled by half their range. 16-bit 0x4000 is 16384 / 32768 = 0.5; 8-bit samples
    // are unsigned around 128, so 255 gives 127 / 128 and 0 gives -1; 24-bit 0xC00000 is -4194304
    // / 8388608 = -0.5. Format 3 holds floats, which come through unscaled. Stereo samples stay
    // interleaved.
    const std::vector<Case> cases{
        {"16-bit mono", Wav(1, 1, 22050, 16, {0x00, 0x40, 0x00, 0xC0}), 1, {0.5f, -0.5f}},
        {"8-bit stereo",
         Wav(1, 2, 8000, 8, {128, 255, 0, 128}),
         2,
         {0.0f, 127.0f / 128, -1.0f, 0.0f}},
        {"24-bit mono", Wav(1, 1, 48000, 24, {0x00, 0x00, 0xC0}), 1, {-0.5f}},
        {"float mono",
         Wav(3, 1, 44100, 32, {halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3]}),
         1,
         {0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClipLoad load = ReadWav(c.bytes, "fixture.wav");
        ASSERT_TRUE(load) << load.error;
        EXPECT_EQ(load.clip->channels, c.channels);
        ASSERT_EQ(load.clip->samples.size(), c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR(load.clip->samples[i], c.samples[i], 1e-6);
    }
}

TEST(WavReader, BadFilesGiveAClearError) {
    std::vector<std::uint8_t> truncated = Wav(1, 1, 22050, 16, {1, 2, 3, 4});
    truncated.resize(truncated.size() - 3);
    std::vector<std::uint8_t> noData = Wav(1, 1, 22050, 16, {});
    // The cut drops the data chunk's 8-byte head from a 44-byte file. The RIFF size still says 36
    // though 28 bytes follow it, and the expected error names the absent chunk rather than that
    // mismatch.
    noData.resize(36); // header and fmt chunk only
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"not riff", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "expected a RIFF header"},
        {"truncated chunk", truncated, "runs past the end"},
        {"no data", noData, "no data chunk"},
        {"12-bit", Wav(1, 1, 22050, 12, {0, 0}), "12 bits per sample"},
        {"compressed", Wav(2, 1, 22050, 16, {0, 0}), "sample format 2"},
        {"six channels", Wav(1, 6, 22050, 16, {0, 0}), "6 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClipLoad load = ReadWav(c.bytes, "sounds/bad.wav");
        EXPECT_FALSE(load);
        EXPECT_NE(load.error.find("sounds/bad.wav"), std::string::npos) << load.error;
        EXPECT_NE(load.error.find(c.expected), std::string::npos) << load.error;
    }
    EXPECT_NE(LoadWavFile("/nonexistent/x.wav").error.find("cannot open"), std::string::npos);
}

/// Root mean square of `samples`.
double Rms(std::span<const float> samples) {
    double sum = 0.0;
    for (float v : samples)
        sum += static_cast<double>(v) * v;
    // An empty span gives 0 instead of the NaN of 0 / 0. For {3, 4} the result is sqrt(25 / 2),
    // about 3.54.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(AudioSynth, EveryRecipePeaksAtTheSameLevelAndIsRepeatable) {
    for (std::string_view recipe : SynthRecipeNames()) {
        SCOPED_TRACE(recipe);
        const AudioClipPtr clip = SynthesizeClip(recipe);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, recipe);
        EXPECT_GT(clip->DurationSeconds(), 0.01);
        float peak = 0.0f;
        for (float s : clip->samples) {
            // Checked before the max, because std::max(peak, NaN) returns peak and would let a NaN
            // sample pass unseen.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
        }
        // Content sets how loud each plays, so every recipe must come out at one known peak.
        EXPECT_NEAR(peak, SynthPeak, 1e-4f);
        // Compared exactly, with no tolerance: a recipe that uses noise has to draw the same noise
        // each time.
        EXPECT_EQ(SynthesizeClip(recipe)->samples, clip->samples);
        // A one-shot ends in silence: no click when its voice runs out.
        if (recipe != "tune") {
            EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
        }
    }
    // Failure shows as a null clip, for an unknown recipe and for a refused sample rate alike.
    EXPECT_EQ(SynthesizeClip("bagpipes"), nullptr);
    EXPECT_EQ(SynthesizeClip("tune", 4000), nullptr) << "too low a rate";
}

// The music is a loop: at its seam the wave goes on as it does anywhere inside, and it is long
// enough to carry a melody over its chords, not a two-second riff.
TEST(AudioSynth, TheTuneLoopsWithoutASeam) {
    for (int rate : {22050, 44100}) {
        SCOPED_TRACE(rate);
        const AudioClipPtr tune = SynthesizeClip("tune", rate);
        ASSERT_NE(tune, nullptr);
        EXPECT_GE(tune->DurationSeconds(), 12.0);
        const std::vector<float>& s = tune->samples;
        // The step across the seam against the steps within: the seam is no outlier.
        std::vector<float> steps;
        for (std::size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const float seam = std::abs(s.front() - s.back());
        // The 99th percentile of the sorted steps: with 264599 steps the index is 261953, so the
        // seam may be no larger than a step that about 99 in 100 stay within.
        EXPECT_LE(seam, steps[steps.size() * 99 / 100]) << "the loop seam clicks";
        // The level a second before the end and a second after the start are alike: nothing
        // fades out or in at the seam.
        const auto second = static_cast<std::size_t>(rate);
        const double tail = Rms(std::span(s).last(second));
        const double head = Rms(std::span(s).first(second));
        EXPECT_GT(tail, 0.5 * head);
        EXPECT_GT(head, 0.5 * tail);
    }
}

// Members are built top to bottom and destroyed in reverse, and the order matters: backend and
// object are references into the engine, and clips comes first so that the stored clips outlive
// the sources pointing at them.
class AudioSources : public ::testing::Test {
protected:
    // Held by unique_ptr so that a stored clip keeps its address when the vector grows and earlier
    // sources still refer to it.
    std::vector<std::unique_ptr<StoredAsset<AudioClip>>> clips; // the asset store's part
    Engine engine{QuietEngineConfig()};
    SilentAudioBackend& backend = *engine.Module<AudioModule>().Silent();
    SceneObject& object = engine.CreateObject("Speaker");

    AudioSource& AddSource(const char* recipe, bool loop, bool playOnStart = false) {
        auto& source = object.AddBehaviour<AudioSource>();
        auto& stored = clips.emplace_back(std::make_unique<StoredAsset<AudioClip>>(recipe));
        stored->value = *SynthesizeClip(recipe);
        source.clip = AssetRef<AudioClip>(*stored);
        source.loop = loop;
        // Setting this after AddBehaviour is still in time, as start hooks wait for the next
        // frame.
        source.playOnStart = playOnStart;
        return source;
    }
};

TEST_F(AudioSources, PlaysAndStopsAreRecorded) {
    AudioSource& source = AddSource("click", false);
    source.volume = 0.5f;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.Play(); // a second play restarts the sound
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    using K = AudioEvent::Kind;
    // Voice numbers count up from 1 and are not reused here. The second Play ends voice 1 before
    // it starts voice 2, and a Stop repeats the clip, volume and loop flag of its Play.
    EXPECT_EQ(backend.Events(), (std::vector<AudioEvent>{{K::Play, 1, "click", 0.5f, false},
                                                         {K::Stop, 1, "click", 0.5f, false},
                                                         {K::Play, 2, "click", 0.5f, false},
                                                         {K::Stop, 2, "click", 0.5f, false}}));
}

// A long headless run plays sounds without end: the record keeps the latest events only, while
// the play counts stay exact.
TEST_F(AudioSources, TheRecordStaysBoundedAndTheCountsExact) {
    AudioSource& source = AddSource("click", false);
    // Far past the limit: n plays record 2n - 1 events, so this makes 20 * KeptEvents + 5.
    const std::size_t plays = 10 * SilentAudioBackend::KeptEvents + 3;
    for (std::size_t i = 0; i < plays; ++i)
        source.Play(); // each play after the first stops the one before: two events
    EXPECT_EQ(backend.PlayCount("click"), static_cast<int>(plays));
    EXPECT_GE(backend.Events().size(), SilentAudioBackend::KeptEvents);
    EXPECT_LE(backend.Events().size(), 2 * SilentAudioBackend::KeptEvents);
    using K = AudioEvent::Kind;
    EXPECT_EQ(backend.Events().back(),
              (AudioEvent{K::Play, static_cast<VoiceId>(plays), "click", 1.0f, false}));
    backend.ClearEvents();
    EXPECT_EQ(backend.PlayCount("click"), 0);
}

TEST_F(AudioSources, OneShotEndsAfterItsLengthLoopGoesOnUntilStopped) {
    AudioSource& shot = AddSource("tick", false);
    AudioSource& music = AddSource("tune", true, true);
    engine.Frame(Dt);
    EXPECT_TRUE(music.IsPlaying()) << "play on start";
    shot.Play();
    engine.Frame(Dt);
    engine.Frame(Dt); // the tick lasts 0.03 s, two frames are longer
    EXPECT_FALSE(shot.IsPlaying());
    engine.RunFor(20.0);
    EXPECT_TRUE(music.IsPlaying());
    // Looping stays within a single play; a source that replayed its clip at each end would raise
    // this count.
    EXPECT_EQ(backend.PlayCount("tune"), 1);
}

TEST_F(AudioSources, DeactivatingTheObjectStopsItsSoundAndAClipLessPlayIsLogged) {
    AudioSource& music = AddSource("tune", true);
    music.Play();
    object.SetActive(false);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(backend.PlayingCount(), 0u);

    // Active again first, so that the next Play can fail only for want of a clip.
    object.SetActive(true);
    AudioSource& empty = object.AddBehaviour<AudioSource>();
    empty.Play();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_TRUE(engine.GetLog().HasInfo("audio: AudioSource on " + object.Describe() +
                                        " has no clip to play"));
}

TEST(AudioContent, ClipsLoadFromWavFilesAndRecipesAndBadOnesAreReported) {
    Engine engine(QuietEngineConfig());
    Content& content = engine.Module<Content>();
    RegisterAudioTypes(content.Types().behaviours, content.Types().assets);
    // Bad assets come back as a list and don't stop the good ones: Click and Hit are read below
    // from this same Open.
    const ContentErrors errors =
        content.Open(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "audio");
    std::vector<std::string> got;
    for (const ContentError& e : errors)
        got.push_back(e.Text());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got.size(), 3u) << FormatErrors(errors);
    // Matches any line, so the checks don't depend on order. The two about a missing file may meet
    // in one error, which is how four checks fit a total of three.
    auto has = [&](std::string_view part) {
        return std::any_of(got.begin(), got.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(
        has("assets/bad/Both.asset.json: /fields/file: expected either a WAV file or a recipe"));
    EXPECT_TRUE(has("assets/bad/Bagpipes.asset.json: /fields/recipe: unknown recipe 'bagpipes' "
                    "(expected one of whoosh, thud"));
    EXPECT_TRUE(has("assets/bad/Missing.asset.json: /fields/file: "));
    EXPECT_TRUE(has("cannot open the sound file"));

    const AudioClip& click = content.Assets().Get<AudioClip>("Click");
    EXPECT_EQ(click.sampleRate, 8000);
    EXPECT_EQ(click.FrameCount(), 4u);
    const AudioClip& hit = content.Assets().Get<AudioClip>("Hit");
    EXPECT_EQ(hit.recipe, "thud");
    EXPECT_GT(hit.DurationSeconds(), 0.1);

    SceneObject& weapon = engine.CreateObject("Weapon");
    AudioSource& source = weapon.AddBehaviour<AudioSource>();
    source.clip = content.Assets().Reference<AudioClip>("Hit");
    source.Play();
    // Counted under the recipe's name, thud, not under the asset's name, Hit.
    EXPECT_EQ(engine.Module<AudioModule>().Silent()->PlayCount("thud"), 1);
}

} // namespace
} // namespace engine
