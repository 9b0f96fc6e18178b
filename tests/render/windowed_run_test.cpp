// The built tapstrike in its window, on a private virtual display, played by the bot through the
// window's own mouse events (the path a person's clicks take): one level won, one lost by
// declining the second chance. SDL's file audio driver stands in for the speakers, so the test
// also hears whether the mixer played anything.
#include "render/screenshot.h"
#include "render/virtual_display.h"
#include "tests/app/app_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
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

/// For each half second of `raw` (16-bit stereo at 44.1 kHz, as the mixer opens the device),
/// the share of its samples that are not silence; a last, shorter piece is left out.
std::vector<double> SoundingShares(const std::string& raw) {
    constexpr std::size_t HalfSecond = 44100; // samples: 22,050 frames of two channels
    std::vector<double> shares;
    const std::size_t count = raw.size() / sizeof(std::int16_t);
    for (std::size_t start = 0; start + HalfSecond <= count; start += HalfSecond) {
        std::size_t sounding = 0;
        for (std::size_t i = start; i < start + HalfSecond; ++i) {
            std::int16_t sample = 0;
            std::memcpy(&sample, raw.data() + i * sizeof sample, sizeof sample);
            if (sample > 64 || sample < -64) ++sounding;
        }
        shares.push_back(static_cast<double>(sounding) / static_cast<double>(HalfSecond));
    }
    return shares;
}

struct WindowedPlay {
    const char* name;
    const char* botOptions;
    const char* result; ///< the level's "result" in the analytics events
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
    const std::string environment = "-u WAYLAND_DISPLAY DISPLAY=" + display->Name() +
                                    " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + sound.string() +
                                    "'";
    // (--max-frames ends a bot that got stuck instead of hanging the suite.)
    const auto ran = RunTapstrike(std::string("--autoplay --levels 1 --seed 3 --max-frames 6000 ") +
                                      GetParam().botOptions + " --data-dir '" + data.string() + "'",
                                  dir.path, environment);
    ASSERT_EQ(ran.status, 0) << ran.errors << ran.output;
    EXPECT_EQ(LevelResults(data / "events.jsonl"), std::vector<std::string>{GetParam().result})
        << ReadFile(data / "events.jsonl");
    // The music plays from the first frame to the last, whichever screen is up; throws and hits
    // sound over it.
    const std::vector<double> shares = SoundingShares(ReadFile(sound));
    ASSERT_GE(shares.size(), 4u) << "less than two seconds of sound";
    for (std::size_t i = 0; i < shares.size(); ++i)
        EXPECT_GT(shares[i], 0.5) << "silence " << i * 0.5 << " s into the run";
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
                         ::testing::Values(WindowedPlay{"Won", "", "win"},
                                           WindowedPlay{"LostByDecliningTheSecondChance",
                                                        "--bot-accuracy 0 --bot-rescue no",
                                                        "lose"}),
                         [](const ::testing::TestParamInfo<WindowedPlay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
