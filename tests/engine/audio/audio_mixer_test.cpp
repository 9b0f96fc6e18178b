// The software mixer (buses, headroom, the master limiter, fades) and the named sounds and ducks
// the audio module plays and holds.
#include "engine/assets/content_check.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_set.h"
#include "engine/scene/scene_object.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

// Output frames per second. Literal frame numbers below, such as 22050 for half a second, depend
// on it.
constexpr int Rate = 44100;
constexpr double Tau = 6.283185307179586;

// Builds a one-channel sine that starts at zero and peaks at `level`. The length is cut down to
// whole frames: 0.05 s at 22050 Hz is 1102.5, so 1102. A `rate` other than the mixer's gives a
// clip that has to be converted while it plays.
AudioClip Sine(double hz, double seconds, float level, int rate = Rate) {
    AudioClip clip;
    clip.name = "sine";
    clip.sampleRate = rate;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i)
        clip.samples.push_back(level * static_cast<float>(std::sin(Tau * hz * i / rate)));
    return clip;
}

/// Renders `seconds` in blocks of uneven sizes (as a device asks), interleaved stereo.
std::vector<float> Render(AudioMixer& mixer, double seconds) {
    std::vector<float> out;
    const auto frames = static_cast<std::size_t>(seconds * mixer.SampleRate());
    const std::size_t sizes[] = {1024, 333, 1, 4096, 77};
    std::size_t k = 0;
    while (out.size() < 2 * frames) {
        // `out` counts floats, two per frame, and the last block is cut to what is left. For 0.1
        // s, which is 4410 frames, the blocks are 1024, 333, 1 and then 3052 in place of 4096.
        std::vector<float> block(2 * std::min(sizes[k++ % 5], frames - out.size() / 2));
        mixer.Render(block);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// `from` and `to` index floats and not frames, so callers double their frame numbers. Both
// channels count, and a `to` past the end is cut to the size.
float Peak(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// Whatever lands at once, the master bus stays under its ceiling; a sound that does not reach
// it passes untouched.
TEST(AudioMixer, NothingLeavesAboveTheCeilingAndQuietSoundsPassUntouched) {
    // At full level, eight of these in phase add up to a peak of 8 before headroom, far more than
    // the limiter may let out.
    const AudioClip loud = Sine(220.0, 0.5, 1.0f);
    AudioClip spike;
    spike.name = "spike";
    // The single full sample has almost no run-up, so a limiter that reacted only when the peak
    // arrived would be too late.
    spike.samples = {0.0f, 1.0f, 0.0f, 0.0f};
    const AudioClip bass = Sine(40.0, 0.5, 1.0f);
    struct Case {
        const char* name;
        std::vector<const AudioClip*> voices;
    };
    const std::vector<Case> cases{
        {"eight loud voices in phase", std::vector<const AudioClip*>(8, &loud)},
        {"two one-frame spikes at once", {&spike, &spike}},
        {"a loud bass and a spike on it", {&bass, &spike, &spike}},
    };
    const MasterBusSettings master;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer(Rate);
        for (const AudioClip* clip : c.voices)
            mixer.Play(*clip, 1.0f, false, AudioBus::Effects);
        // Runs past the 0.5 s clips, so the end that the look-ahead holds back is measured as
        // well.
        const std::vector<float> out = Render(mixer, 0.6);
        EXPECT_LE(Peak(out), master.ceiling);
        EXPECT_LE(mixer.OutputPeak(), master.ceiling);
        // Without a lower bound, a mixer that put out silence would pass the checks above.
        EXPECT_GT(Peak(out), 0.5f * master.ceiling) << "the sound is still there";
        EXPECT_GT(mixer.LimitedFrames(), 0);
        EXPECT_EQ(mixer.ClampedFrames(), 0) << "the gain was down before the peak went out";
    }

    AudioMixer mixer(Rate);
    const AudioClip quiet = Sine(440.0, 0.2, 0.5f);
    mixer.Play(quiet, 1.0f, false, AudioBus::Effects);
    const std::vector<float> out = Render(mixer, 0.3);
    // The limiter sees samples this long before they leave, so input frame f is heard at f +
    // delay. Rounding up gives whole frames.
    const auto delay =
        static_cast<std::size_t>(std::ceil(master.lookAheadSeconds * Rate)); // the look-ahead
    // Checks the left channel at every 97th frame, about ninety points across the 8820 of the
    // clip. Apart from the delay, the one change allowed is the fixed headroom factor.
    for (std::size_t f = 0; f < quiet.FrameCount(); f += 97)
        ASSERT_NEAR(out[2 * (f + delay)], quiet.samples[f] * master.headroom, 1e-5f) << f;
    EXPECT_EQ(mixer.LimitedFrames(), 0);
}

// After a loud hit the limiter lets go: a quiet sound after it is back at its own level.
TEST(AudioMixer, TheLimiterRecoversAfterALoudHit) {
    AudioMixer mixer(Rate);
    const AudioClip loud = Sine(100.0, 0.1, 1.0f);
    const AudioClip quiet = Sine(440.0, 2.0, 0.4f);
    mixer.Play(quiet, 1.0f, false, AudioBus::Effects);
    // Four full-level voices for 0.1 s on top of a quiet one that keeps sounding, so the quiet
    // voice alone shows how far the gain has recovered.
    for (int i = 0; i < 4; ++i)
        mixer.Play(loud, 1.0f, false, AudioBus::Effects);
    const std::vector<float> out = Render(mixer, 1.5);
    const float expected = 0.4f * MasterBusSettings{}.headroom;
    // The window runs from 0.11 s to 0.2 s: 2 * 44100 * 11 / 100 is float 9702, which is frame
    // 4851. It opens just after the loud voices have ended at 0.1 s.
    EXPECT_LT(Peak(out, 2 * Rate * 11 / 100, 2 * Rate / 5), 0.9f * expected)
        << "held down just after";
    EXPECT_NEAR(Peak(out, 2 * Rate, 3 * Rate), expected, 0.01f) << "back up a second later";
}

// A duck moves the music bus only, as a ramp without a jump; one-shots and loops end as told,
// and a voice stopped mid-sound fades instead of being cut.
TEST(AudioMixer, BusesRampAndStopsFade) {
    AudioMixer mixer(Rate);
    // One second holds 300 whole waves, so the looped voice meets its own start without a jump.
    // The test plays 1.1 s and passes that seam, which would otherwise count as a step.
    const AudioClip tone = Sine(300.0, 1.0, 0.5f);
    const VoiceId music = mixer.Play(tone, 1.0f, true, AudioBus::Music);
    const VoiceId effect = mixer.Play(tone, 1.0f, true, AudioBus::Effects);
    // Lets both voices get going first, so the gain change and the stop land in the middle of a
    // sound.
    Render(mixer, 0.1);
    mixer.SetBusGain(AudioBus::Music, 0.25f, 0.2);
    mixer.Stop(effect);
    EXPECT_FALSE(mixer.IsPlaying(effect)) << "stopped at once as far as the game can tell";
    const std::vector<float> out = Render(mixer, 1.0);
    float largestStep = 0.0f;
    // The distance of 2 compares neighbouring frames of the left channel; a distance of 1 would
    // compare left with right.
    for (std::size_t i = 2; i < out.size(); i += 2)
        largestStep = std::max(largestStep, std::abs(out[i] - out[i - 2]));
    // A 300 Hz wave at 0.5 × headroom moves at most about 0.015 a frame; a cut would jump.
    EXPECT_LT(largestStep, 0.03f);
    const float headroom = MasterBusSettings{}.headroom;
    // Measured from 0.5 s to 1.0 s of this render, well after the 0.2 s ramp, so the music sits at
    // its final gain of 0.25.
    EXPECT_NEAR(Peak(out, 2 * Rate / 2, 2 * Rate), 0.5f * 0.25f * headroom, 0.005f)
        << "the music alone, ducked";
    EXPECT_TRUE(mixer.IsPlaying(music));

    // 1102 frames at 22050 Hz last about 2204 output frames, well inside the 4410 rendered next.
    const AudioClip once = Sine(300.0, 0.05, 0.5f, 22050);
    const VoiceId shot = mixer.Play(once, 1.0f, false, AudioBus::Effects);
    Render(mixer, 0.1);
    EXPECT_FALSE(mixer.IsPlaying(shot)) << "a one-shot at half the rate lasts its own length";
}

// The sound log: each voice's start at the output frame where it is heard, and the music's
// gains.
TEST(AudioMixer, StartsAreKeptAtTheFrameTheyAreHeard) {
    AudioMixer mixer(Rate);
    mixer.KeepLog(true);
    AudioClip click;
    click.name = "click";
    click.samples.assign(64, 0.0f);
    // The loud sample goes in front of the 64 silent ones, so the first output above the threshold
    // marks the start of the clip.
    click.samples.insert(click.samples.begin(), 0.5f);
    // Renders silence first, so that the start is not frame 0 and the log must count from the
    // mixer's first frame.
    Render(mixer, 0.5); // 22,050 frames
    mixer.Play(click, 1.0f, false, AudioBus::Effects);
    const std::vector<float> out = Render(mixer, 0.1);
    mixer.SetBusGain(AudioBus::Music, 0.3f, 0.1);
    const std::vector<SoundLogEntry> log = mixer.TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "click");
    const auto heard = std::find_if(out.begin(), out.end(), [](float v) { return v > 0.1f; });
    ASSERT_NE(heard, out.end());
    // Dividing by 2 turns a float index into a frame. If the click comes out d frames into the
    // second render, the log must say 22050 + d.
    EXPECT_EQ(log[0].frame, 22050 + (heard - out.begin()) / 2);
    EXPECT_EQ(log[1].what, "music-gain 0.30");
    EXPECT_GT(log[1].frame, log[0].frame);
    // Taking the log empties it, so a second call returns nothing until more is logged.
    EXPECT_TRUE(mixer.TakeLog().empty());
}

// Plays named sounds into a back end that records events instead of making sound. The
// configuration has to give the audio module a silent back end, because its pointer is
// dereferenced here without a check.
class NamedSounds : public ::testing::Test {
protected:
    Engine engine{QuietEngineConfig()};
    AudioModule& audio = engine.Module<AudioModule>();
    SilentAudioBackend& backend = *audio.Silent();
    // Growing this vector moves the pointers and not the assets, so a StoredAsset keeps its
    // address while further clips are added.
    std::vector<std::unique_ptr<StoredAsset<AudioClip>>> clips;

    AssetRef<AudioClip> Clip(const char* name) {
        auto& stored = clips.emplace_back(std::make_unique<StoredAsset<AudioClip>>(name));
        stored->value = Sine(500.0, 0.1, 0.5f);
        stored->value.name = name;
        return AssetRef<AudioClip>(*stored);
    }
    SoundSet& Set(SceneObject& object, std::vector<NamedSound> sounds) {
        SoundSet& set = object.AddBehaviour<SoundSet>();
        set.sounds = std::move(sounds);
        return set;
    }
};

TEST_F(NamedSounds, TheNewestActiveSetPlaysTheNameAndTheGateSilencesIt) {
    SceneObject& base = engine.CreateObject("Base");
    // Both sets define "kill", but "coin" exists here alone. The first therefore tests which set
    // wins, and the second that the older set still answers for what the newer one lacks.
    Set(base, {{"kill", Clip("crunch"), 0.8f}, {"coin", Clip("coin"), 0.5f}});
    SceneObject& level = engine.CreateObject("Level");
    Set(level, {{"kill", Clip("squelch"), 0.6f}});

    audio.PlayNamed("kill");
    audio.PlayNamed("coin");
    audio.PlayNamed("nothing");
    audio.PlayNamed("nothing");
    using K = AudioEvent::Kind;
    // The exact list also shows that the two calls with an unknown name started nothing.
    EXPECT_EQ(backend.Events(), (std::vector<AudioEvent>{{K::Play, 1, "squelch", 0.6f, false},
                                                         {K::Play, 2, "coin", 0.5f, false}}));
    EXPECT_EQ(engine.GetLog().InfoLines().size(), 1u) << "an unknown name is told once";

    level.SetActive(false);
    audio.PlayNamed("kill");
    EXPECT_EQ(backend.PlayCount("crunch"), 1) << "the base's own once the level's is gone";

    bool allowed = false;
    // The gate is asked at the time of each play: flipping `allowed` later takes effect without
    // setting the function again.
    audio.SetEffectsAllowed([&allowed] { return allowed; });
    audio.PlayNamed("kill");
    EXPECT_EQ(backend.PlayCount("crunch"), 1) << "the sound switch is off";
    allowed = true;
    audio.PlayNamed("kill");
    EXPECT_EQ(backend.PlayCount("crunch"), 2);
}

// A delayed sound counts real time, so it comes while the game's time is frozen too.
TEST_F(NamedSounds, ADelayedSoundComesAfterItsDelayInRealTime) {
    SceneObject& base = engine.CreateObject("Base");
    // The fourth value is the delay in seconds.
    Set(base, {{"coin", Clip("coin"), 1.0f, 0.5f}});
    engine.GetTime().SetTimeScale(0.0f);
    audio.PlayNamed("coin");
    // The two runs end at 0.45 s and 0.55 s, either side of the 0.5 s delay. The margins keep the
    // result from depending on where a frame boundary falls.
    engine.RunFor(0.45);
    EXPECT_EQ(backend.PlayCount("coin"), 0);
    engine.RunFor(0.1);
    EXPECT_EQ(backend.PlayCount("coin"), 1);
}

TEST_F(NamedSounds, DucksHoldTheMusicAtTheLowestGainWhileActiveAndANewBackEndKeepsIt) {
    SceneObject& window = engine.CreateObject("Window");
    AudioDuck& deep = window.AddBehaviour<AudioDuck>();
    deep.gain = 0.2f;
    SceneObject& other = engine.CreateObject("Other");
    other.AddBehaviour<AudioDuck>().gain = 0.5f;
    // The lowest gain wins and gains are not multiplied: 0.2 and 0.5 give 0.2, not 0.1. The
    // effects bus stays at 1.
    EXPECT_FLOAT_EQ(backend.BusGain(AudioBus::Music), 0.2f);
    EXPECT_FLOAT_EQ(backend.BusGain(AudioBus::Effects), 1.0f);
    // Switching the object off lifts its duck at once, with no frame in between.
    window.SetActive(false);
    EXPECT_FLOAT_EQ(backend.BusGain(AudioBus::Music), 0.5f);

    // From here on the test asks audio.Silent(), because `backend` still refers to the back end
    // that was just replaced.
    audio.SetBackend(std::make_unique<SilentAudioBackend>());
    EXPECT_FLOAT_EQ(audio.Silent()->BusGain(AudioBus::Music), 0.5f) << "carried over";
    other.Destroy();
    // Destroyed objects go at the end of the frame, so one has to run before the last duck is
    // lifted and the gain returns to 1.
    engine.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(audio.Silent()->BusGain(AudioBus::Music), 1.0f);
    EXPECT_FLOAT_EQ(audio.MusicGain(), 1.0f);
}

/// Collects a built tree's refusals.
struct RecordingCheck final : ContentCheck {
    std::vector<std::string> refused;
    void Refuse(std::string_view member, std::string_view message) override {
        // Joins member and message into one string, so a single comparison covers both as well as
        // their order.
        refused.push_back(std::string(member) + ": " + std::string(message));
    }
    // The remaining overrides are there because the base class demands them; this test reads
    // refusals alone.
    [[nodiscard]] int BuildCount() const override { return 0; }
    void Offer(std::string_view, int) override {}
    void Require(std::string_view, int, std::string_view, int) override {}
};

TEST_F(NamedSounds, ASetWithoutANameOrClipOrWithANameTwiceIsRefused) {
    SceneObject& base = engine.CreateObject("Base");
    // Entry 0 is valid and adds no refusal, while entries 1 and 2 fail once each. Entry 3 fails
    // twice, first for its volume of 1.5 and then for its name. The repeat is charged to the later
    // entry and points back to the first, and the expected list fixes this order.
    SoundSet& set = Set(base, {{"kill", Clip("crunch"), 1.0f},
                               {"", Clip("coin"), 1.0f},
                               {"coin", {}, 1.0f},
                               {"kill", Clip("crunch"), 1.5f}});
    RecordingCheck check;
    set.CheckBuilt(check);
    EXPECT_EQ(
        check.refused,
        (std::vector<std::string>{
            "sounds/1/name: expected the sound's name", "sounds/2/clip: expected the clip it plays",
            "sounds/3/volume: expected a volume from 0 to 1",
            "sounds/3/name: expected each name once; 'kill' is also sounds/0"}));
}

} // namespace
} // namespace engine
