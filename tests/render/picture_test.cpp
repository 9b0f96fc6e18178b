// Renders a small scene, and the shipped game, under a private virtual display and looks at the
// picture as a player would: the sky at the top, the box (or an enemy) where the camera sees it,
// the voxel cubes, the label's words, and nothing of a widget whose canvas group is transparent.
// Regions, not exact pixels.
#include "app/app_paths.h"
#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/game_view.h"
#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/directional_light.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/scene_look.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"
#include "game/ads/ads_manager.h"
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
#include "render/window_ad_presenter.h"
#include "tests/render/virtual_window.h"

#include <SDL2/SDL.h>
#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr int Width = 270, Height = 480;

using tapstrike::testing_support::Rgb;
using tapstrike::testing_support::RgbAt;
using tapstrike::testing_support::VirtualWindowSuite;

/// Pixels in [x0, x1) x [y0, y1) (top-left origin, clipped to the picture) that pass `test`.
template <typename Test>
int CountPixels(const render::Picture& p, int x0, int y0, int x1, int y1, Test test) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x)
            count += test(RgbAt(p, x, y)) ? 1 : 0;
    }
    return count;
}

class PictureTest : public VirtualWindowSuite {
protected:
    static void SetUpTestSuite() { OpenWindow("picture test", Width, Height); }

    /// Sky, sun, a camera at (0, 1, -6) looking along +z, a red box in front of it, a label at
    /// the top of the screen and a green square under a transparent canvas group.
    void BuildFixture(Engine& engine) {
        Scene& scene = engine.ActiveScene();
        SceneObject& world = engine.CreateObjectIn(scene, "World");
        world.AddBehaviour<SceneLook>().skyColour = Colour{0.20f, 0.50f, 0.95f, 1.0f};
        SceneObject& sun = engine.CreateObject("Sun", &world);
        sun.SetEulerAngles({50.0f, 30.0f, 0.0f});
        sun.AddBehaviour<DirectionalLight>();
        SceneObject& eye = engine.CreateObject("Camera", &world);
        eye.SetPosition({0.0f, 1.0f, -6.0f});
        eye.AddBehaviour<Camera>();
        SceneObject& box = engine.CreateObject("Box", &world);
        box.SetPosition({0.0f, 1.0f, 0.0f});
        box.SetLocalScale(Vec3(2.0f));
        box.AddBehaviour<MeshRenderer>().SetMaterials({AssetRef<Material>(red)});

        SceneObject& ui = engine.CreateObjectIn(scene, "Canvas");
        ui.AddBehaviour<Canvas>();
        SceneObject& label = engine.CreateObject("Level", &ui);
        auto& labelRect = label.AddBehaviour<RectLayout>();
        labelRect.anchorMin = labelRect.anchorMax = {0.5f, 1.0f};
        labelRect.pivot = {0.5f, 1.0f};
        labelRect.offset = {0.0f, -60.0f};
        labelRect.size = {800.0f, 160.0f};
        auto& text = label.AddBehaviour<TextLabel>();
        text.text = "LEVEL 12";
        text.fontSize = 120.0f;
        text.colour = Colour{1.0f, 1.0f, 1.0f, 1.0f};

        SceneObject& hidden = engine.CreateObject("Hidden", &ui);
        hidden.AddBehaviour<CanvasGroup>().alpha = 0.0f;
        auto& hiddenRect = hidden.AddBehaviour<RectLayout>();
        hiddenRect.anchorMin = hiddenRect.anchorMax = hiddenRect.pivot = Vec2(0.0f);
        hiddenRect.size = {300.0f, 300.0f};
        hidden.AddBehaviour<Image>().colour = Colour{0.0f, 1.0f, 0.0f, 1.0f};
    }

    render::Picture RenderFrame(Engine& engine, render::ViewDef def = {}) {
        render::View& view = engine.AddModule<render::View>(*window, std::move(def));
        std::string error;
        EXPECT_TRUE(view.Initialise(error)) << error;
        engine.Frame(1.0f / 60.0f);
        return TakePicture();
    }

    /// The frame just drawn, kept as `<test name><suffix>.png` in $TAPSTRIKE_PICTURE_DIR when
    /// set (for a look by eye).
    static render::Picture TakePicture(const std::string& suffix = "") {
        render::Picture picture =
            render::ReadFramebuffer(window->DrawableWidth(), window->DrawableHeight());
        window->Present();
        if (const char* keep = std::getenv("TAPSTRIKE_PICTURE_DIR"); keep && *keep) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string ignored;
            static_cast<void>(render::WritePng(picture,
                                               std::filesystem::path(keep) /
                                                   (std::string(test->name()) + suffix + ".png"),
                                               ignored));
        }
        return picture;
    }

    StoredAsset<Material> red{"Red"};
};

TEST_F(PictureTest, ShowsTheSkyTheBoxTheCubesAndTheLabel) {
    red.value.colour = Colour{0.90f, 0.15f, 0.10f, 1.0f};
    Engine engine;
    BuildFixture(engine);
    render::ViewDef def;
    def.cubes = [](std::vector<render::CubeInstance>& out) { // a column of blue cubes on the left
        for (int i = 0; i < 3; ++i) {
            const Mat4 model = glm::scale(
                glm::translate(Mat4(1.0f), Vec3(-0.72f, 0.0f + 0.45f * i, -3.0f)), Vec3(0.4f));
            out.push_back({model, Colour{0.10f, 0.30f, 0.95f, 1.0f}});
        }
    };
    const render::Picture picture = RenderFrame(engine, std::move(def));
    const int w = picture.width, h = picture.height;
    ASSERT_GT(w, 0);

    // The sky's colour at the top corners (the label sits in the middle).
    for (int x : {4, w - 5}) {
        const Rgb sky = RgbAt(picture, x, 2);
        EXPECT_NEAR(sky.r, 51, 12) << "x " << x;
        EXPECT_NEAR(sky.g, 128, 12) << "x " << x;
        EXPECT_NEAR(sky.b, 242, 12) << "x " << x;
    }
    // The box straight ahead: red, lit but recognisably red.
    const Rgb box = RgbAt(picture, w / 2, h / 2 + h / 20);
    EXPECT_GT(box.r, 120);
    EXPECT_LT(box.g, box.r / 2);
    EXPECT_LT(box.b, box.r / 2);
    // The voxel cubes to the left of it: blue.
    int bluePixels = 0;
    for (int y = h / 3; y < h * 2 / 3; ++y) {
        for (int x = 0; x < w / 3; ++x) {
            const Rgb c = RgbAt(picture, x, y);
            if (c.b > 110 && c.b > c.r * 2 && c.b > c.g + 40 && c.g < 140) ++bluePixels;
        }
    }
    EXPECT_GT(bluePixels, 150);
    // The label's words: bright pixels in its box at the top.
    int bright = 0;
    for (int y = 0; y < h / 8; ++y) {
        for (int x = w / 4; x < w * 3 / 4; ++x) {
            const Rgb c = RgbAt(picture, x, y);
            if (c.r > 230 && c.g > 230 && c.b > 230) ++bright;
        }
    }
    EXPECT_GT(bright, 60);
    // Nothing of the square under the transparent group in the bottom-left corner.
    const Rgb corner = RgbAt(picture, 10, h - 10);
    EXPECT_FALSE(corner.g > 200 && corner.r < 80 && corner.b < 80)
        << corner.r << "," << corner.g << "," << corner.b;

    const render::SceneFrameStats& stats = engine.FindModule<render::View>()->SceneStats();
    EXPECT_EQ(stats.cubes, 3);
    EXPECT_EQ(stats.meshes, 1);
}

// A dressed arena's still scenery is drawn merged, one draw call for all of it; a mesh that
// moves leaves the merged mesh and is drawn where it is now, and the picture stays the same.
TEST_F(PictureTest, StillSceneryIsDrawnMergedAndAMovedMeshOnItsOwn) {
    red.value.colour = Colour{0.90f, 0.15f, 0.10f, 1.0f};
    StoredAsset<Material> grey{"Grey"};
    grey.value.colour = Colour{0.5f, 0.5f, 0.5f, 1.0f};
    Engine engine;
    BuildFixture(engine);
    for (int i = 0; i < 20; ++i) { // a row of posts along the floor line, low in the view
        SceneObject& post = engine.CreateObjectIn(engine.ActiveScene(), "Post");
        post.SetPosition({-4.0f + 0.4f * static_cast<float>(i), -1.2f, 2.0f});
        post.SetLocalScale(Vec3(0.2f));
        post.AddBehaviour<MeshRenderer>().SetMaterials({AssetRef<Material>(grey)});
    }
    render::View& view = engine.AddModule<render::View>(*window, render::ViewDef{});
    std::string error;
    ASSERT_TRUE(view.Initialise(error)) << error;
    engine.Frame(1.0f / 60.0f);
    const render::Picture still = TakePicture("_still");
    const render::SceneFrameStats merged = view.SceneStats();
    EXPECT_EQ(merged.meshes, 21);
    EXPECT_EQ(merged.batched, 21) << "the box and the posts, all still";
    const int w = still.width, h = still.height;
    EXPECT_GT(RgbAt(still, w / 2, h / 2 + h / 20).r, 120)
        << "the box is drawn from the merged mesh";

    // The box moves to the right: drawn on its own, where it now is.
    SceneObject* box = engine.ActiveScene().FindObject("World/Box");
    ASSERT_NE(box, nullptr);
    box->SetPosition({1.6f, 1.0f, 0.0f});
    engine.Frame(1.0f / 60.0f);
    const render::Picture moved = TakePicture("_moved");
    const render::SceneFrameStats apart = view.SceneStats();
    EXPECT_EQ(apart.meshes, 21);
    EXPECT_EQ(apart.batched, 20);
    EXPECT_GT(apart.drawCalls, merged.drawCalls) << "one more, and one more in the shadow pass";
    const Rgb left = RgbAt(moved, w / 2 - w / 6, h / 2 + h / 20);
    const Rgb right = RgbAt(moved, w / 2 + w / 3, h / 2 + h / 20);
    auto isRed = [](const Rgb& c) { return c.r > 120 && c.g < c.r / 2 && c.b < c.r / 2; };
    EXPECT_FALSE(isRed(left)) << "not where it was";
    EXPECT_TRUE(isRed(right)) << "where it is";
}

// The shipped game as the windowed run shows it: the first level's main menu, then a moment of
// play with the bot at the controls, on the fixed frame clock of screenshot runs.
TEST_F(PictureTest, TheShippedGameShowsTheMenuAndPlay) {
    app::SessionSettings settings;
    settings.contentFolder = TAPSTRIKE_CONTENT_DIR;
    settings.adSettingsFile = app::AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
    app::GameSession::OpenResult opened = app::GameSession::Open(settings);
    ASSERT_TRUE(opened.session) << opened.error;
    Engine& engine = opened.session->GetEngine();
    auto finger = std::make_unique<ScriptedPointerSource>();
    ScriptedPointerSource& scripted = *finger;
    engine.Module<PointerInput>().SetSource(std::move(finger));
    render::View& view = app::AddGameView(engine, *window, TAPSTRIKE_CONTENT_DIR);
    std::string error;
    ASSERT_TRUE(view.Initialise(error)) << error;
    view.SetDrawing(false); // only the frames looked at are drawn (the rasteriser is slow)

    constexpr float Dt = 1.0f / 60.0f;
    auto mainMenu = [] {
        const game::UIController* ui = game::UIController::instance;
        game::MainMenu* menu = ui ? ui->mainMenu.Get() : nullptr;
        return menu && menu->Object().ActiveInHierarchy() && !menu->Object().IsBeingDestroyed()
                   ? menu
                   : nullptr;
    };
    // --- the main menu, a second after the base scene is up ---
    int frames = 0;
    for (; frames < 600 && !mainMenu(); ++frames) {
        ASSERT_EQ(opened.session->BaseSceneError(), "");
        engine.Frame(Dt);
    }
    ASSERT_NE(mainMenu(), nullptr) << "no main menu after " << frames << " frames";
    for (int i = 0; i < 60; ++i)
        engine.Frame(Dt);
    view.SetDrawing(true);
    engine.Frame(Dt);
    const render::Picture menu = TakePicture("_menu");
    const int w = menu.width, h = menu.height;
    ASSERT_GT(w, 0);

    // The first level's sky along the top edge (its gradient reaches the sky colour there).
    const SceneLook* look = FindSceneLook(engine.ActiveScene());
    ASSERT_NE(look, nullptr);
    const Rgb top{static_cast<int>(look->skyColour.r * 255.0f),
                  static_cast<int>(look->skyColour.g * 255.0f),
                  static_cast<int>(look->skyColour.b * 255.0f)};
    auto sky = [top](const Rgb& c) {
        return std::abs(c.r - top.r) < 25 && std::abs(c.g - top.g) < 25 &&
               std::abs(c.b - top.b) < 25;
    };
    const int topStrip = CountPixels(menu, 0, 0, w, 4, sky);
    EXPECT_GT(topStrip, w * 4 * 6 / 10) << "of " << w * 4 << " pixels";
    // "LEVEL 1" in white in the level label's box.
    game::MainMenu* shown = mainMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->currentLevelText.IsAlive());
    EXPECT_EQ(shown->currentLevelText->text, "LEVEL 1");
    const UiRect label = ScreenRectOf(shown->currentLevelText->Object());
    const int white =
        CountPixels(menu, static_cast<int>(label.min.x), h - static_cast<int>(label.max.y),
                    static_cast<int>(label.max.x), h - static_cast<int>(label.min.y),
                    [](const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 220; });
    EXPECT_GT(white, 150) << "label box " << label.min.x << "," << label.min.y << " to "
                          << label.max.x << "," << label.max.y;

    // --- play: the bot starts the level; a moment after, an enemy in sight ---
    view.SetDrawing(false);
    app::AutoplayBot bot(engine, scripted, app::BotSettings{});
    double startedAt = -1.0;
    const game::Human* inSight = nullptr;
    UiRect enemyBox;
    for (frames = 0; frames < 60 * 20 && !inSight; ++frames) {
        bot.BeforeFrame();
        const game::LevelController* level = game::LevelController::instance;
        const double now = engine.GetTime().GameTime();
        if (startedAt < 0.0 && level && level->startGame) startedAt = now;
        const Camera* camera = game::GameplayCamera::main();
        game::LevelInfo* wave = level ? game::LevelController::instance->CurrentWave() : nullptr;
        if (startedAt >= 0.0 && now >= startedAt + 1.5 && camera && wave) {
            for (const Ref<game::Human>& ref : wave->humans) {
                const game::Human* human = ref.Get();
                if (!human || human->humanType != game::HumanType::Enemy || !human->alive) continue;
                // Feet to head, about two units up, as the camera sees them.
                const Vec3 feet = camera->WorldToScreenPoint(human->Object().Position());
                const Vec3 head =
                    camera->WorldToScreenPoint(human->Object().Position() + Vec3(0.0f, 2.0f, 0.0f));
                if (feet.z <= 0.0f || head.y - feet.y < 10.0f) continue;
                const float half = (head.y - feet.y) * 0.3f;
                enemyBox = {{feet.x - half, feet.y}, {feet.x + half, head.y}};
                if (enemyBox.min.x >= 0.0f && enemyBox.max.x <= static_cast<float>(w) &&
                    enemyBox.max.y <= static_cast<float>(h)) {
                    inSight = human;
                    break;
                }
            }
        }
        if (inSight) view.SetDrawing(true);
        engine.Frame(Dt);
    }
    ASSERT_NE(inSight, nullptr) << "no enemy in sight within 20 s of play (started: "
                                << (startedAt >= 0.0) << ")";
    const render::Picture play = TakePicture("_play");
    // The enemy's red shirt where the camera sees it.
    const int red = CountPixels(
        play, static_cast<int>(enemyBox.min.x), h - static_cast<int>(enemyBox.max.y),
        static_cast<int>(enemyBox.max.x), h - static_cast<int>(enemyBox.min.y),
        [](const Rgb& c) { return c.r > 140 && c.g < c.r * 6 / 10 && c.b < c.r * 6 / 10; });
    // (A standing enemy's shirt fills about a fifth of its box; a tenth is the least that counts.)
    const float area = enemyBox.Size().x * enemyBox.Size().y;
    EXPECT_GT(red, static_cast<int>(area / 10.0f))
        << "enemy box " << enemyBox.min.x << "," << enemyBox.min.y << " to " << enemyBox.max.x
        << "," << enemyBox.max.y;
    // Out of the menu, the sky still tops the picture.
    EXPECT_GT(CountPixels(play, 0, 0, w, 4, sky), w * 4 / 2);
    EXPECT_EQ(mainMenu(), nullptr) << "the bot never left the main menu";
}

// The windowed run's advert stand-in, as a player meets it: a rewarded advert covers the game,
// a tap on its close control does nothing while it plays, and once it has played the tap closes
// it and the reward comes. Taps go through the window's own mouse events.
TEST_F(PictureTest, ARewardedAdvertCoversTheGameUntilItHasPlayedAndIsClosed) {
    render::WindowAdPresenter* advert = nullptr;
    app::SessionSettings settings;
    settings.contentFolder = TAPSTRIKE_CONTENT_DIR;
    settings.adSettingsFile = app::AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
    settings.makePresenter = [&advert] {
        auto made = std::make_unique<render::WindowAdPresenter>();
        advert = made.get();
        return made;
    };
    app::GameSession::OpenResult opened = app::GameSession::Open(settings);
    ASSERT_TRUE(opened.session) << opened.error;
    ASSERT_NE(advert, nullptr);
    Engine& engine = opened.session->GetEngine();
    engine.Module<PointerInput>().SetSource(window->MakePointerSource());
    render::View& view = app::AddGameView(engine, *window, TAPSTRIKE_CONTENT_DIR, advert);
    std::string error;
    ASSERT_TRUE(view.Initialise(error)) << error;
    view.SetDrawing(false);

    constexpr float Dt = 1.0f / 60.0f;
    auto frame = [&] {
        window->PumpEvents(view.EventFilter());
        engine.Frame(Dt);
    };
    auto tapAt = [&](const Vec2& pixels) {
        window->PostMouse({true, true, false, pixels});
        frame();
        window->PostMouse({false, false, true, pixels});
        frame();
    };
    int frames = 0;
    for (; frames < 900 &&
           !(game::AdsManager::Current() && game::AdsManager::Current()->CanShowRewarded());
         ++frames)
        frame();
    ASSERT_TRUE(game::AdsManager::Current() && game::AdsManager::Current()->CanShowRewarded())
        << "no rewarded advert loaded";

    bool rewarded = false;
    game::AdsManager::Current()->TryShowRewardedVideo([&rewarded] { rewarded = true; }, "", 1,
                                                      "level_1", 1, "", false, "");
    for (frames = 0; frames < 60 && !advert->IsPresenting(); ++frames)
        frame();
    ASSERT_TRUE(advert->IsPresenting());
    view.SetDrawing(true);
    frame();
    const render::Picture shown = TakePicture("_advert");
    view.SetDrawing(false);
    const int w = shown.width, h = shown.height;
    // Its backdrop over the whole screen: orange at the top left, blue at the bottom right, where
    // the game shows sky and sand.
    const Rgb topLeft = RgbAt(shown, 3, 3), bottomRight = RgbAt(shown, w - 4, h - 4);
    EXPECT_GT(topLeft.r, 200);
    EXPECT_LT(topLeft.b, 140) << topLeft.r << "," << topLeft.g << "," << topLeft.b;
    EXPECT_GT(bottomRight.b, 200);
    EXPECT_LT(bottomRight.r, 130) << bottomRight.r << "," << bottomRight.g << "," << bottomRight.b;

    const Vec2 screen(static_cast<float>(window->DrawableWidth()),
                      static_cast<float>(window->DrawableHeight()));
    const Vec2 close = render::WindowAdPresenter::CloseControlRect(screen).Centre();
    tapAt(close);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_TRUE(advert->IsPresenting()) << "a rewarded advert cannot be closed while it plays";
    for (frames = 0; frames < 60 * 60 && !advert->IsClosable(); ++frames)
        frame();
    ASSERT_TRUE(advert->IsClosable()) << "the advert never played to its end";
    EXPECT_TRUE(advert->IsPresenting()) << "nobody closed it yet";
    tapAt(close);
    for (frames = 0; frames < 60 && (advert->IsPresenting() || !rewarded); ++frames)
        frame();
    EXPECT_FALSE(advert->IsPresenting());
    EXPECT_TRUE(rewarded);
}

// The window's events as the engine's pointer: the mouse's left button (window points, y down)
// and the first finger (fractions of the window) become samples in drawable pixels from the
// bottom-left corner; other buttons, a second finger and mouse events SDL makes from touches
// are not the pointer.
TEST_F(PictureTest, MouseClicksAndTouchesBecomePointerSamples) {
    const std::unique_ptr<PointerSource> pointer = window->MakePointerSource();
    const float w = static_cast<float>(window->DrawableWidth()),
                h = static_cast<float>(window->DrawableHeight());
    auto mouse = [](Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        PointerSample expected;
    };
    const std::vector<Step> steps = {
        {"left button down",
         {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)},
         {true, true, false, {10.0f, h - 20.0f}}},
        {"left button up",
         {mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22)},
         {false, false, true, {12.0f, h - 22.0f}}},
        {"right button",
         {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 50)},
         {false, false, false, {12.0f, h - 22.0f}}},
        {"mouse made from a touch",
         {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 60, 60, SDL_TOUCH_MOUSEID)},
         {false, false, false, {12.0f, h - 22.0f}}},
        {"first finger down",
         {finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f)},
         {true, true, false, {0.25f * w, 0.25f * h}}},
        {"a second finger",
         {finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f), finger(SDL_FINGERUP, 8, 0.9f, 0.1f)},
         {true, false, false, {0.25f * w, 0.25f * h}}},
        {"first finger moves and lifts",
         {finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), finger(SDL_FINGERUP, 7, 0.5f, 0.5f)},
         {false, false, true, {0.5f * w, 0.5f * h}}},
    };
    window->PumpEvents(); // what the display sent before (the X pointer entering the window)
    static_cast<void>(pointer->Sample(0));
    std::uint64_t frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (SDL_Event event : step.events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        window->PumpEvents();
        const PointerSample sample = pointer->Sample(++frame);
        EXPECT_EQ(sample.pressed, step.expected.pressed);
        EXPECT_EQ(sample.wentDown, step.expected.wentDown);
        EXPECT_EQ(sample.wentUp, step.expected.wentUp);
        EXPECT_NEAR(sample.position.x, step.expected.position.x, 0.5f);
        EXPECT_NEAR(sample.position.y, step.expected.position.y, 0.5f);
    }
}

// With the developer panel open, a click on it is the panel's and a click beside it the game's,
// also when the click comes with the move that brought the mouse there (a quick click, before a
// frame has seen the mouse's new place).
TEST_F(PictureTest, TheDeveloperPanelKeepsItsClicksAndLeavesTheOthersToTheGame) {
    red.value.colour = Colour{0.90f, 0.15f, 0.10f, 1.0f};
    Engine engine;
    BuildFixture(engine);
    engine.Module<PointerInput>().SetSource(window->MakePointerSource());
    render::View& view = engine.AddModule<render::View>(*window, render::ViewDef{});
    std::string error;
    ASSERT_TRUE(view.Initialise(error)) << error;
    view.Panel().SetOpen(true);
    const float w = static_cast<float>(window->DrawableWidth()),
                h = static_cast<float>(window->DrawableHeight());
    auto frame = [&] {
        window->PumpEvents(view.EventFilter());
        engine.Frame(1.0f / 60.0f);
    };
    frame();
    frame(); // drawn: the panel knows its place
    // Top-left-origin pixels: inside the panel (it opens at the top left), and below it.
    const Vec2 onPanel(w * 0.3f, h * 0.1f), beside(w * 0.5f, h * 0.9f);
    ASSERT_TRUE(view.Panel().Covers(onPanel.x, onPanel.y));
    ASSERT_FALSE(view.Panel().Covers(beside.x, beside.y));

    struct Click {
        const char* where;
        Vec2 at;
        bool gameSeesIt;
    };
    for (const Click& click :
         {Click{"on the panel", onPanel, false}, Click{"beside it", beside, true},
          Click{"on the panel again", onPanel, false}}) {
        SCOPED_TRACE(click.where);
        const Vec2 pixels(click.at.x, h - click.at.y); // the pointer's bottom-left origin
        window->PostMouse({true, true, false, pixels});
        window->PostMouse({false, false, true, pixels});
        frame();
        EXPECT_EQ(engine.Module<PointerInput>().WentDown(), click.gameSeesIt);
        frame();
    }
}

TEST_F(PictureTest, WithoutACameraTheSkyFillsTheScreen) {
    Engine engine;
    engine.CreateObjectIn(engine.ActiveScene(), "Look").AddBehaviour<SceneLook>().skyColour =
        Colour{0.9f, 0.4f, 0.1f, 1.0f};
    const render::Picture picture = RenderFrame(engine);
    const Rgb top = RgbAt(picture, picture.width / 2, 1);
    EXPECT_NEAR(top.r, 230, 12);
    EXPECT_NEAR(top.g, 102, 12);
    // Towards the bottom the sky pales towards white.
    const Rgb bottom = RgbAt(picture, picture.width / 2, picture.height - 2);
    EXPECT_GT(bottom.g, top.g + 40);
}

TEST_F(PictureTest, AScreenshotIsAPngOfTheFrame) {
    Engine engine;
    engine.CreateObjectIn(engine.ActiveScene(), "Look").AddBehaviour<SceneLook>();
    const render::Picture picture = RenderFrame(engine);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "tapstrike-picture-test.png";
    std::string error;
    ASSERT_TRUE(render::WritePng(picture, file, error)) << error;
    // The PNG signature, then the header chunk with the width and height (big-endian).
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    auto bigEndian = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(bigEndian(16), picture.width);
    EXPECT_EQ(bigEndian(20), picture.height);
    std::filesystem::remove(file);

    EXPECT_FALSE(render::WritePng(picture, "/no/such/folder/shot.png", error));
    EXPECT_NE(error.find("/no/such/folder"), std::string::npos) << error;
}

} // namespace
