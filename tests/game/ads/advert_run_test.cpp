// Adverts in the shipped game on the local advert network, with analytics written to the events
// file of a data directory: a hostage hit is rescued by a rewarded advert and the level goes on;
// the finish screen's Next after more than 30 s of game time shows an interstitial; the file
// holds the level and advert events with their parameters, in order and with their kinds.
#include "game/ads/ads_manager.h"
#include "game/ads/advert_settings.h"
#include "game/ads/second_chance.h"
#include "game/ui/finish_menu.h"
#include "game/ui/main_menu.h"
#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/local_ad_network.h"
#include "sdk/analytics/local_analytics_reporter.h"
#include "sdk/services/platform_services.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace game::testing {
namespace {

/// `name{a=1, b="text", c=true}` for one events-file line: integers bare, texts quoted, booleans
/// as true/false, parameters in the file's order.
std::string LineText(const std::string& line) {
    const nlohmann::ordered_json event = nlohmann::ordered_json::parse(line);
    std::string text = event.at("event").get<std::string>() + "{";
    bool first = true;
    for (const auto& [name, value] : event.at("params").items()) {
        if (!first) text += ", ";
        first = false;
        text += name + "=";
        if (value.is_number_integer())
            text += std::to_string(value.get<std::int64_t>());
        else if (value.is_string())
            text += "\"" + value.get<std::string>() + "\"";
        else if (value.is_boolean())
            text += value.get<bool>() ? "true" : "false";
        else
            text += "?" + value.dump();
    }
    return text + "}";
}

std::vector<std::string> EventLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) texts.push_back(LineText(line));
    return texts;
}

struct AdvertRun {
    AdvertRun() { std::filesystem::remove_all(directory); }
    ~AdvertRun() { std::filesystem::remove_all(directory); }

    void Install(engine::Engine& engine) {
        sdk::PlatformServices& services = engine.Module<sdk::PlatformServices>();
        sdk::AnalyticsOpenResult analytics =
            sdk::LocalAnalyticsReporter::Open(directory, services.EngineLogSink());
        ASSERT_EQ(analytics.error, "");
        eventsFile = analytics.reporter->FilePath();
        services.SetAnalytics(std::move(analytics.reporter));

        sdk::AdSettingsResult settings = engine.Module<AdvertSettings>().Current();
        ASSERT_EQ(settings.error, "");
        settings.settings.localNetwork.advertDurationSeconds = 1.0; // short views keep the run fast
        auto headless = std::make_unique<sdk::HeadlessAdPresenter>();
        presenter = headless.get();
        services.SetAds(std::make_unique<sdk::LocalAdNetwork>(
            settings.settings, 7, std::move(headless), services.EngineLogSink()));
    }

    std::filesystem::path directory =
        std::filesystem::path(::testing::TempDir()) / ("advert_run_" + std::to_string(::getpid()));
    std::filesystem::path eventsFile;
    const sdk::HeadlessAdPresenter* presenter = nullptr; ///< owned by the network
};

/// The first living hostage of the level's waves, or nullptr.
Human* FirstHostage() {
    for (Human* human : LevelController::instance->HumansOnLevel())
        if (human && human->humanType == HumanType::Hostage && human->alive) return human;
    return nullptr;
}

TEST(AdvertRun, AHostageHitIsRescuedByARewardedAdvertAndNextShowsAnInterstitialAfterThirtySeconds) {
    AdvertRun run;
    double playedSeconds = 0.0; // game time from the level's start to its win
    {
        ShippedGame game([&](engine::Engine& engine) { run.Install(engine); });
        ASSERT_NE(run.presenter, nullptr);
        ASSERT_TRUE(game.WaitForMainMenu());
        SecondChance* chance = SecondChance::Current();
        ASSERT_NE(chance, nullptr);
        ASSERT_NE(AdsManager::Current(), nullptr);
        engine::Time& time = game.engine.GetTime();
        // The network starts and fills both units in real seconds; the hit may come at once.
        ASSERT_TRUE(game.RunUntil([] { return AdsManager::Current()->CanShowRewarded(); }, 10.0));

        UIController::instance->mainMenu->StartGame();
        const double startedAt = time.GameTime();
        Human* hostage = FirstHostage();
        ASSERT_NE(hostage, nullptr) << "the first level keeps a hostage";
        const engine::Ref<Human> hostageRef(*hostage);
        bool tapped = false; // one knife only: a second one in flight would hit the rescued hostage
        ASSERT_TRUE(game.RunUntil(
            [&] {
                LevelController* level = LevelController::instance;
                // The bot clears the way to the hostage's wave, then the hostage is hit.
                if (!tapped && level->startGame && level->player->weaponInHands &&
                    game.Pointer().IsIdle()) {
                    if (const auto pixels = game.AimAt(*hostage, hostage->Object().Position() +
                                                                     engine::Vec3(0, 1, 0))) {
                        game.Pointer().Tap(*pixels);
                        tapped = true;
                    } else {
                        game.TapAnEnemy();
                    }
                }
                return chance->IsOpen();
            },
            60.0))
            << "the hit on the hostage opens the second chance";
        EXPECT_TRUE(chance->IsCounting());
        EXPECT_EQ(time.TimeScale(), 0.0f);

        ASSERT_TRUE(AdsManager::Current()->CanShowRewarded());
        chance->RestoreGame();
        EXPECT_FALSE(chance->IsCounting());
        EXPECT_EQ(run.presenter->PresentationCount(), 1) << "the rewarded advert plays";
        ASSERT_TRUE(game.RunUntil([&] { return !chance->IsOpen(); }, 5.0))
            << "rewarded within its second";
        EXPECT_EQ(time.TimeScale(), 1.0f);
        ASSERT_FALSE(hostageRef.IsGone());
        EXPECT_TRUE(hostage->alive) << "the hit was undone";
        const double rewardedAt = game.engine.GetTime().GameTime();

        ASSERT_TRUE(game.Play(
            [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0))
            << "the level goes on and is won";
        EXPECT_TRUE(hostageRef.IsGone()) << "the rescued hostage lived to be flown out";
        playedSeconds = time.GameTime() - startedAt;
        ASSERT_TRUE(game.RunUntil([&] { return time.GameTime() - rewardedAt > 31.0; }, 40.0));
        EXPECT_TRUE(AdsManager::Current()->CanShowInterstitial());
        UIController::instance->finishMenu->Next();
        EXPECT_EQ(run.presenter->PresentationCount(), 2) << "Next shows the interstitial";
        EXPECT_TRUE(run.presenter->IsPresenting());
        EXPECT_TRUE(game.RunUntil([&] { return !run.presenter->IsPresenting(); }, 5.0));
        game.RunUntil([] { return false; }, 1.0);
    }

    const char* tail = R"(connection=true, level_random="False"})";
    const auto advert = [&](const char* event, const char* type, const char* result) {
        return std::string(event) + "{ad_type=\"" + type + "\", placement=\"\", result=\"" +
               result + "\", " + tail;
    };
    std::vector<std::string> lines = EventLines(run.eventsFile);
    // The level's time is whole seconds of game time, the frozen second chance not counted.
    const std::string finishHead = R"(level_finish{level_count=1, result="win", time=)";
    const std::string finishTail =
        R"(, progress=100, level_number=1, level_name="level_1", level_loop=1})";
    for (std::string& line : lines) {
        if (!line.starts_with(finishHead) || !line.ends_with(finishTail)) continue;
        const std::string seconds =
            line.substr(finishHead.size(), line.size() - finishHead.size() - finishTail.size());
        EXPECT_NEAR(std::stod(seconds), playedSeconds, 1.0) << line;
        line = finishHead + "T" + finishTail;
    }
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"(level_start{level_count=1, level_number=1, level_name="level_1", level_loop=1})",
            advert("video_ads_available", "rewarded", "success"),
            advert("video_ads_started", "rewarded", "success"),
            advert("video_ads_watch", "rewarded", "watched"),
            finishHead + "T" + finishTail,
            advert("video_ads_available", "interstitial", "success"),
            advert("video_ads_watch", "interstitial", "watched"),
        }));
}

} // namespace
} // namespace game::testing
