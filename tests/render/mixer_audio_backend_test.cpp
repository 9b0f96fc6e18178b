// The sound log against what the device was given: SDL's file audio driver, asked to write
// without waiting, runs its device thread flat out, so many blocks reach the file between the
// device opening and the engine's mixer being hooked in. The log's frames still count from the
// file's first frame.
#include "engine/audio/audio_clip.h"
#include "render/mixer_audio_backend.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace render {
namespace {

using tapstrike::testing_support::TemporaryDirectory;

TEST(MixerAudioBackend, TheSoundLogCountsFramesFromTheDevicesFirst) {
    TemporaryDirectory dir;
    const std::string raw = (dir.path / "sound.raw").string();
    const std::string log = (dir.path / "sound.log").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("TAPSTRIKE_SOUND_LOG", log.c_str(), 1);
    engine::AudioClip click;
    click.name = "click";
    click.sampleRate = 44100;
    click.samples.assign(441, 0.5f);
    {
        std::string error;
        std::unique_ptr<MixerAudioBackend> device = MixerAudioBackend::Open(error);
        for (const char* name :
             {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY", "TAPSTRIKE_SOUND_LOG"})
            unsetenv(name);
        ASSERT_NE(device, nullptr) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device->Play(click, 1.0f, false, engine::AudioBus::Effects);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device->Advance(0.0);
    }
    std::ifstream logFile(log);
    std::int64_t loggedAt = -1;
    std::string what;
    ASSERT_TRUE(logFile >> loggedAt >> what) << "nothing logged";
    EXPECT_EQ(what, "click");

    std::ifstream file(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    const auto first =
        std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    ASSERT_NE(first, samples.end()) << "the click never reached the file";
    EXPECT_EQ((first - samples.begin()) / 2, loggedAt) << "of " << samples.size() / 2 << " frames";
}

} // namespace
} // namespace render
