// The shipped game's look, judged on rendered frames under a private virtual display: in every
// world a moment of play shows no large patch of clipped colour, a floor that stands apart from
// the sky and colours from the world's own palette; and an enemy and a hostage, side by side,
// are told apart by their outlines' shape alone.
#include "app/app_paths.h"
#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/game_view.h"
#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/scene_look.h"
#include "engine/scene/scene_object.h"
#include "game/characters/human.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level.h"
#include "game/level/level_controller.h"
#include "game/ui/main_menu.h"
#include "game/ui/ui_controller.h"
#include "render/screenshot.h"
#include "render/view.h"
#include "render/virtual_display.h"
#include "render/window.h"
#include "tests/render/shipped_game_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int Width = 540, Height = 960;
constexpr float Dt = 1.0f / 60.0f;

using tapstrike::testing_support::Rgb;
using tapstrike::testing_support::RgbAt;
using tapstrike::testing_support::ShippedGameWindowSuite;

/// Hue in degrees and saturation and value in 0..1.
struct Hsv {
    float h, s, v;
};
Hsv ToHsv(const Rgb& c) {
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
    float h = 0.0f;
    if (range > 1e-6f) {
        if (high == r)
            h = 60.0f * std::fmod((g - b) / range + 6.0f, 6.0f);
        else if (high == g)
            h = 60.0f * ((b - r) / range + 2.0f);
        else
            h = 60.0f * ((r - g) / range + 4.0f);
    }
    return {h, high > 0.0f ? range / high : 0.0f, high};
}
Rgb FromColour(const Colour& c) {
    return {static_cast<int>(std::lround(c.r * 255.0f)),
            static_cast<int>(std::lround(c.g * 255.0f)),
            static_cast<int>(std::lround(c.b * 255.0f))};
}
float HueDistance(float a, float b) {
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

/// The median of each channel over the pixels of a region (top-left origin).
Rgb MedianOf(const render::Picture& p, int x0, int y0, int x1, int y1) {
    std::vector<int> r, g, b;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = RgbAt(p, x, y);
            r.push_back(c.r);
            g.push_back(c.g);
            b.push_back(c.b);
        }
    }
    auto median = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(r), median(g), median(b)};
}

class ArtDirection : public ShippedGameWindowSuite {
protected:
    static void SetUpTestSuite() { OpenWindow("art direction", Width, Height); }

    /// The shipped game opened at the first level of `world` (0-based), its main menu up.
    void OpenAtWorld(int world) {
        std::map<std::string, app::StoredValue> stored;
        stored["GameData"].text =
            R"({"playerInfo":{"money":0,"currentWeaponName":"Knife",)"
            R"("currentWorldFromPool":)" +
            std::to_string(world) +
            R"(,"currentLevelInWorld":0,"levelProgress":0,"firstLaunch":false}})";
        ASSERT_NO_FATAL_FAILURE(OpenGame(std::move(stored)));
        ASSERT_NE(game::LevelController::instance, nullptr);
    }
};

// --- every world in play ---

class ArtDirectionWorld : public ArtDirection, public ::testing::WithParamInterface<int> {};

TEST_P(ArtDirectionWorld, PlayShowsNoClippedPatchAFloorApartFromTheSkyAndTheWorldsPalette) {
    const int world = GetParam();
    OpenAtWorld(world);
    if (HasFatalFailure()) return;
    Engine& engine = session->GetEngine();
    const SceneLook* look = FindSceneLook(engine.ActiveScene());
    ASSERT_NE(look, nullptr);
    ASSERT_GE(look->palette.size(), 5u) << "a world's palette has five or six colours";
    ASSERT_LE(look->palette.size(), 6u);

    // The bot starts the level; a second and a half later, before much has burst, a look.
    app::AutoplayBot bot(engine, *pointer, app::BotSettings{});
    double startedAt = -1.0;
    for (int frames = 0; frames < 60 * 20; ++frames) {
        bot.BeforeFrame();
        const game::LevelController* level = game::LevelController::instance;
        const double now = engine.GetTime().GameTime();
        if (startedAt < 0.0 && level && level->startGame) startedAt = now;
        if (startedAt >= 0.0 && now >= startedAt + 1.5) break;
        engine.Frame(Dt);
    }
    ASSERT_GE(startedAt, 0.0) << "the bot never started the level";
    const render::Picture play = DrawnFrame("world" + std::to_string(world + 1));
    const int w = play.width, h = play.height;
    const int all = w * h;

    // No large patch of clipped colour: pixels with two or three channels at the top.
    int clipped = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = RgbAt(play, x, y);
            clipped += (c.r >= 253) + (c.g >= 253) + (c.b >= 253) >= 2 ? 1 : 0;
        }
    }
    EXPECT_LT(clipped, all / 50) << clipped << " of " << all << " pixels clipped";

    // The floor (below the player's figure, to its right) stands apart from the sky (the top
    // corners, clear of the level bar).
    const Rgb sky = MedianOf(play, 0, 0, w / 8, h / 30);
    const Rgb floor = MedianOf(play, w * 6 / 10, h * 88 / 100, w * 95 / 100, h * 98 / 100);
    const float apart = std::sqrt(static_cast<float>((sky.r - floor.r) * (sky.r - floor.r) +
                                                     (sky.g - floor.g) * (sky.g - floor.g) +
                                                     (sky.b - floor.b) * (sky.b - floor.b)));
    EXPECT_GT(apart, 60.0f) << "sky " << sky.r << "," << sky.g << "," << sky.b << ", floor "
                            << floor.r << "," << floor.g << "," << floor.b;

    // Colour: of the clearly coloured pixels, most take a hue of the world's palette or of the
    // cast every world shares (the characters and the screens); and the world's own palette
    // takes the largest share. A hue counts within 25° of the palette's: the warm sun and the
    // cool fill turn a surface's hue by about that much between its faces.
    std::vector<float> worldHues, castHues;
    for (const Colour& c : look->palette) {
        const Hsv hsv = ToHsv(FromColour(c));
        if (hsv.s >= 0.1f) worldHues.push_back(hsv.h); // greys have no hue to hold to
    }
    for (const char* hex : {"#e5383b", "#3a86ff", "#f4c7a1", "#ffc233", "#ffd23f"}) {
        const int v = std::stoi(std::string(hex + 1), nullptr, 16);
        castHues.push_back(ToHsv({v >> 16, (v >> 8) & 0xff, v & 0xff}).h);
    }
    ASSERT_FALSE(worldHues.empty());
    int coloured = 0, inWorld = 0, inCast = 0;
    std::vector<int> strayHues(36, 0); // in 10° steps, for the failure's message
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Hsv c = ToHsv(RgbAt(play, x, y));
            if (c.s < 0.3f || c.v < 0.25f) continue;
            ++coloured;
            auto near = [&c](const std::vector<float>& hues) {
                return std::any_of(hues.begin(), hues.end(),
                                   [&c](float hue) { return HueDistance(hue, c.h) <= 25.0f; });
            };
            if (near(worldHues))
                ++inWorld;
            else if (near(castHues))
                ++inCast;
            else
                ++strayHues[static_cast<std::size_t>(c.h / 10.0f) % 36];
        }
    }
    ASSERT_GT(coloured, all / 10) << "a bright, coloured world";
    const auto stray = std::max_element(strayHues.begin(), strayHues.end());
    EXPECT_GT(inWorld + inCast, coloured * 85 / 100)
        << inWorld << " in the palette, " << inCast << " in the cast, of " << coloured
        << "; most of the rest near hue " << (stray - strayHues.begin()) * 10 << "° (" << *stray
        << " pixels)";
    EXPECT_GT(inWorld, coloured / 2) << inWorld << " in the palette of " << coloured;
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, ArtDirectionWorld, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "World" + std::to_string(info.param + 1);
                         });

// --- silhouettes ---

/// The width of a character's dark outline, row by row, in two bands of its height: about the
/// head and about the hips. Hands raised widen the first; arms hanging and a gun widen the second.
struct Silhouette {
    int headBand = 0, hipBand = 0;
    [[nodiscard]] float Ratio() const {
        return hipBand > 0 ? static_cast<float>(headBand) / hipBand : 0.0f;
    }
};

Silhouette MeasureSilhouette(const render::Picture& p, const Camera& camera, const Vec3& feet,
                             const Vec3& right) {
    // Looked for within 0.6 units either side of the character's middle, clear of its neighbours.
    const float unit = glm::length(Vec3(camera.WorldToScreenPoint(feet + right)) -
                                   Vec3(camera.WorldToScreenPoint(feet)));
    const int halfBox = static_cast<int>(unit * 0.6f);
    auto bandWidth = [&](float from, float to) {
        const Vec3 low = camera.WorldToScreenPoint(feet + Vec3(0.0f, from, 0.0f));
        const Vec3 high = camera.WorldToScreenPoint(feet + Vec3(0.0f, to, 0.0f));
        int widest = 0;
        for (int sy = static_cast<int>(low.y); sy <= static_cast<int>(high.y); ++sy) {
            const int y = p.height - 1 - sy;
            int left = -1, right = -1;
            for (int x = std::max(0, static_cast<int>(low.x) - halfBox);
                 x < std::min(p.width, static_cast<int>(low.x) + halfBox); ++x) {
                const Rgb c = RgbAt(p, x, y);
                if (c.r < 34 && c.g < 34 && c.b < 40) { // the outline's near-black
                    if (left < 0) left = x;
                    right = x;
                }
            }
            if (left >= 0) widest = std::max(widest, right - left + 1);
        }
        return widest;
    };
    return {bandWidth(1.5f, 1.8f), bandWidth(0.95f, 1.25f)};
}

TEST_F(ArtDirection, AnEnemyAndAHostageAreToldApartByTheirOutlinesShape) {
    OpenAtWorld(0);
    if (HasFatalFailure()) return;
    Engine& engine = session->GetEngine();
    game::MainMenu* menu = game::UIController::instance->mainMenu.Get();
    menu->StartGame();           // the menu's controls leave the middle of the screen
    for (int i = 0; i < 90; ++i) // and the screen's fade is over
        engine.Frame(Dt);
    engine.GetTime().SetTimeScale(0.0f);
    const Camera* camera = game::GameplayCamera::main();
    ASSERT_NE(camera, nullptr);

    // One of each, stood side by side on the path ahead, facing the camera.
    game::Human* enemy = nullptr;
    game::Human* hostage = nullptr;
    for (game::Human* human : game::LevelController::instance->HumansOnLevel()) {
        if (human->humanType == game::HumanType::Enemy && !enemy) enemy = human;
        if (human->humanType == game::HumanType::Hostage && !hostage) hostage = human;
    }
    ASSERT_TRUE(enemy && hostage) << "the first level has both";
    const SceneObject& eye = camera->Object();
    Vec3 ahead = eye.Forward();
    ahead.y = 0.0f;
    ahead = glm::normalize(ahead);
    const Vec3 right = glm::normalize(glm::cross(WorldUp, ahead));
    Vec3 spot = eye.Position() + ahead * 11.0f + right * 0.8f; // clear of the player's figure
    spot.y = 0.0f;
    for (auto [human, side] : {std::pair{enemy, -1.3f}, std::pair{hostage, 1.3f}}) {
        human->Object().SetPosition(spot + right * side);
        human->Object().SetRotation(LookRotation(-ahead));
    }
    engine.Frame(Dt);
    const render::Picture picture = DrawnFrame("silhouettes");

    const Silhouette enemyShape =
        MeasureSilhouette(picture, *camera, enemy->Object().Position(), right);
    const Silhouette hostageShape =
        MeasureSilhouette(picture, *camera, hostage->Object().Position(), right);
    ASSERT_GT(enemyShape.hipBand, 10) << "the enemy's outline is in the frame";
    ASSERT_GT(hostageShape.hipBand, 10) << "the hostage's outline is in the frame";
    // A hostage's raised hands make it widest about the head; an enemy is widest at the hips,
    // where its arms hang and its gun is held.
    EXPECT_GT(hostageShape.Ratio(), 1.0f)
        << "hostage head " << hostageShape.headBand << " px, hips " << hostageShape.hipBand;
    EXPECT_LT(enemyShape.Ratio(), 0.8f)
        << "enemy head " << enemyShape.headBand << " px, hips " << enemyShape.hipBand;
}

} // namespace
