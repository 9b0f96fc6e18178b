// Sound while the audio device is still being looked for: a looping voice started before the
// device is found goes on there once it is, a one-shot half played is let go, and without a
// device the looping voice is kept silently until it is stopped. SDL's dummy driver stands in
// for a sound card; an unknown driver name for a machine without one.
#include "engine/audio/audio_clip.h"
#include "render/probing_audio_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace render {
namespace {

engine::AudioClip Tone(double seconds) {
    engine::AudioClip clip;
    clip.sampleRate = 22050;
    clip.samples.assign(static_cast<std::size_t>(seconds * clip.sampleRate), 0.25f);
    return clip;
}

struct DeviceCase {
    const char* driver;
    bool deviceOpens;
};

TEST(ProbingAudioBackend, VoicesStartedWhileTheDeviceIsSoughtGoOnThereOrStaySilent) {
    const engine::AudioClip music = Tone(0.5);
    const engine::AudioClip shot = Tone(10.0);
    for (const DeviceCase& c : {DeviceCase{"dummy", true}, DeviceCase{"no-such-driver", false}}) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        std::optional<std::string> told;
        ProbingAudioBackend sound([&told](const std::string& error) { told = error; });
        const engine::VoiceId loop = sound.Play(music, 0.5f, true, engine::AudioBus::Music);
        const engine::VoiceId once = sound.Play(shot, 1.0f, false, engine::AudioBus::Effects);
        EXPECT_TRUE(sound.IsPlaying(loop));
        EXPECT_TRUE(sound.IsPlaying(once));
        for (int i = 0; i < 500 && !sound.Settled(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sound.Advance(0.01);
        }
        ASSERT_TRUE(sound.Settled()) << "the device look never ended";
        ASSERT_TRUE(told.has_value()) << "the outcome is told once the look ends";
        EXPECT_EQ(told->empty(), c.deviceOpens) << *told;
        EXPECT_TRUE(sound.IsPlaying(loop)) << "the music goes on";
        EXPECT_EQ(sound.IsPlaying(once), !c.deviceOpens)
            << "a one-shot half played is let go on the device, kept out its time without one";
        const engine::VoiceId later = sound.Play(music, 1.0f, false, engine::AudioBus::Effects);
        EXPECT_EQ(sound.IsPlaying(later), c.deviceOpens);
        sound.Stop(loop);
        EXPECT_FALSE(sound.IsPlaying(loop));
    }
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace render
