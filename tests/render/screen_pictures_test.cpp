// The screens of the shipped game as a player sees them, judged on rendered frames under a
// private virtual display: each screen has its title, and every word on it stands out from
// what is around it by at least 4.5:1 (measured on the pixels drawn about each letter); the
// second chance names its cause and rings the struck character with its countdown clear of it;
// the finish screen throws confetti and counts the coins up; the new weapon is named and turns;
// the failed screen's retry control stands out; the roulette says what it is and that its
// button plays an advert; a new player's finger taps the first enemy's head until the first
// throw; and the top-left sound button is the preferences' sound switch.
#include "app/app_paths.h"
#include "app/game_session.h"
#include "app/game_view.h"
#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/storage.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"
#include "game/ads/ads_manager.h"
#include "game/ads/bonus_by_ads.h"
#include "game/ads/second_chance.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/flow/game_core.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/save/save_manager.h"
#include "game/ui/control_binding.h"
#include "game/ui/failed_menu.h"
#include "game/ui/finish_menu.h"
#include "game/ui/first_throw_hint.h"
#include "game/ui/main_menu.h"
#include "game/ui/new_weapon_menu.h"
#include "game/ui/preferences_manager.h"
#include "game/ui/screen_motion.h"
#include "game/ui/ui_controller.h"
#include "render/screenshot.h"
#include "render/view.h"
#include "tests/render/shipped_game_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int Width = 540, Height = 960;
constexpr float Dt = 1.0f / 60.0f;

using tapstrike::testing_support::Rgb;
using tapstrike::testing_support::RgbAt;
using tapstrike::testing_support::ShippedGameWindowSuite;

float Luminance(const Rgb& c) {
    auto linear = [](int v) {
        const float s = static_cast<float>(v) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float ContrastRatio(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

/// How one label reads on the picture: the pixels drawn in its colour inside its box, and the
/// contrast between that colour and the median of the pixels right round those letters (within
/// two pixels of a letter's edge) — what the eye sees each letter against.
struct Legibility {
    int letterPixels = 0;
    float contrast = 0.0f;
};

Legibility Measure(const render::Picture& p, const TextLabel& label) {
    const UiRect box = ScreenRectOf(label.Object());
    const int x0 = std::max(0, static_cast<int>(std::floor(box.min.x)));
    const int x1 = std::min(p.width, static_cast<int>(std::ceil(box.max.x)));
    const int y0 = std::max(0, p.height - static_cast<int>(std::ceil(box.max.y)));
    const int y1 = std::min(p.height, p.height - static_cast<int>(std::floor(box.min.y)));
    if (x1 <= x0 || y1 <= y0) return {};
    const Colour c = label.EffectiveColour();
    const Rgb ink{static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)),
                  static_cast<int>(std::lround(c.b * 255))};
    const int w = x1 - x0, h = y1 - y0;
    std::vector<char> letter(static_cast<std::size_t>(w * h), 0);
    Legibility result;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb px = RgbAt(p, x, y);
            const int d =
                std::max({std::abs(px.r - ink.r), std::abs(px.g - ink.g), std::abs(px.b - ink.b)});
            if (d <= 28) {
                letter[static_cast<std::size_t>((y - y0) * w + (x - x0))] = 1;
                ++result.letterPixels;
            }
        }
    }
    std::vector<float> around;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (letter[static_cast<std::size_t>(y * w + x)]) continue;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy) {
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h &&
                           letter[static_cast<std::size_t>(ny * w + nx)];
                }
            }
            if (near) around.push_back(Luminance(RgbAt(p, x0 + x, y0 + y)));
        }
    }
    if (around.empty()) return result;
    std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2),
                     around.end());
    result.contrast = ContrastRatio(Luminance(ink), around[around.size() / 2]);
    return result;
}

/// Every word shown under `screen` reads at 4.5:1 or better; returns the texts checked.
std::vector<std::string> ExpectEveryWordReads(const render::Picture& p, const SceneObject& screen) {
    std::vector<std::string> shown;
    for (const TextLabel* label : screen.FindBehavioursInChildren<TextLabel>()) {
        if (!label->Object().ActiveInHierarchy() || label->text.empty()) continue;
        if (label->EffectiveColour().a < 0.99f) continue; // mid-fade: judged once shown
        shown.push_back(label->text);
        const Legibility read = Measure(p, *label);
        EXPECT_GT(read.letterPixels, 30) << "\"" << label->text << "\" is not drawn";
        EXPECT_GE(read.contrast, 4.5f) << "\"" << label->text << "\" (" << label->Object().Path()
                                       << ") reads at " << read.contrast << ":1";
    }
    return shown;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

/// Pixels of a world point as the gameplay camera sees it.
Vec2 OnScreen(const Vec3& world) {
    const Vec3 p = game::GameplayCamera::main()->WorldToScreenPoint(world);
    return {p.x, p.y};
}

float Overlap(const UiRect& a, const UiRect& b) {
    const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

class ScreenPictures : public ShippedGameWindowSuite {
protected:
    static void SetUpTestSuite() { OpenWindow("screens", Width, Height); }

    /// The shipped game at world 1, level 1, with `levelsWon` levels won before, its main menu
    /// up; `rouletteOffers` offers of the roulette already skipped.
    void Open(int levelsWon, int rouletteOffers = 0) {
        std::map<std::string, app::StoredValue> stored;
        stored["GameData"].text =
            R"({"playerInfo":{"money":1200,"currentWeaponName":"Knife","currentWorldFromPool":0,)"
            R"("currentLevelInWorld":0,"levelProgress":)" +
            std::to_string(levelsWon) + R"(,"firstLaunch":false}})";
        stored["bonusShowTries"].integer = rouletteOffers;
        ASSERT_NO_FATAL_FAILURE(OpenGame(std::move(stored)));
        Frames(0.6f); // the aim hint comes 0.3 s after the level scene
    }

    void Frames(float seconds) {
        for (long i = 0; i < std::lround(seconds / Dt); ++i)
            session->GetEngine().Frame(Dt);
    }

    /// The level's end as the evacuation leaves it: the level stopped, then the win's books.
    static void WinTheLevel() {
        game::LevelController::instance->startGame = false;
        game::GameCore::instance->LevelWasWin();
    }

    void StartLevel() {
        ui()->mainMenu->StartGame();
        Frames(1.2f); // the screen's fade is over and the first wave is in view
    }

    static game::UIController* ui() { return game::UIController::instance; }
};

// --- the second chance ---

struct CauseCase {
    const char* name;
    bool player; ///< the player's character is struck; else the first hostage
    const char* cause;
};

void PrintTo(const CauseCase& c, std::ostream* os) {
    *os << c.name;
}

class SecondChanceCause : public ScreenPictures, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(SecondChanceCause, NamesTheCauseAndRingsTheStruckCharacterWithTheCountdownClearOfIt) {
    const CauseCase& c = GetParam();
    Open(3);
    if (HasFatalFailure()) return;
    StartLevel();
    game::Human* struck = nullptr;
    if (c.player) {
        struck = game::Player::Current;
    } else {
        // The hostage of the wave in front, nearest the player: where a stray throw lands.
        float nearest = 1e9f;
        const Vec3 eye = game::Player::Current->Object().Position();
        for (game::Human* human : game::LevelController::instance->HumansOnLevel()) {
            const float d = glm::length(human->Object().Position() - eye);
            if (human->humanType == game::HumanType::Hostage && d < nearest) {
                nearest = d;
                struck = human;
            }
        }
    }
    ASSERT_NE(struck, nullptr) << "the first level has a hostage and the player";
    struck->GetDamageAndCheckAlive(1.0f, nullptr, false, Vec3(0.0f));
    Frames(0.8f); // the window counts real time; a struck player falls meanwhile
    game::SecondChance* window = game::SecondChance::Current();
    ASSERT_TRUE(window && window->IsCounting()) << "the fatal hit opened the window";
    const render::Picture picture = DrawnFrame(std::string("second_chance_") + c.name);

    const std::vector<std::string> words =
        ExpectEveryWordReads(picture, *window->loseParentWindow.Get());
    EXPECT_TRUE(Contains(words, c.cause)) << "the window says why it opened";
    EXPECT_TRUE(Contains(words, "SECOND CHANCE"));

    // The marker rings the character: its chest is inside the ring, which is drawn bright.
    const Vec2 chest = OnScreen(struck->Object().Position() + Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(window->struckMarker->Object().ActiveInHierarchy());
    const UiRect marker = window->struckMarker->ScreenRect();
    EXPECT_TRUE(marker.Contains(chest)) << "chest at " << chest.x << "," << chest.y;
    int ringPixels = 0;
    for (int x = static_cast<int>(marker.min.x); x < static_cast<int>(marker.max.x); ++x) {
        const int y = picture.height - static_cast<int>(marker.Centre().y);
        if (x < 0 || x >= picture.width || y < 0 || y >= picture.height) continue;
        const Rgb px = RgbAt(picture, x, y);
        ringPixels += px.r > 220 && px.g > 180 && px.b < 120 ? 1 : 0; // the ring's yellow
    }
    EXPECT_GE(ringPixels, 4) << "the ring is drawn across its middle row";
    // And the countdown's ring stays off it.
    for (const auto& part : window->ringParts)
        EXPECT_EQ(Overlap(part->ScreenRect(), window->StruckRect()), 0.0f) << part->Object().Path();
}

INSTANTIATE_TEST_SUITE_P(EachCause, SecondChanceCause,
                         ::testing::Values(CauseCase{"hostage", false, "HOSTAGE HIT"},
                                           CauseCase{"player", true, "YOU GOT HIT"}),
                         [](const ::testing::TestParamInfo<CauseCase>& info) {
                             return std::string(info.param.name);
                         });

/// Wherever the struck hostage stands on the screen, its ring, its label and the countdown keep
/// clear of each other. The hostage is put on the floor under a point of the screen (fractions
/// of its width and height from the bottom left) before it is hit; nothing is drawn.
TEST_F(ScreenPictures, TheCountdownRingFindsAPlaceClearOfTheStruckHostageWhereverItStands) {
    Open(3);
    if (HasFatalFailure()) return;
    StartLevel();
    const Camera& camera = *game::GameplayCamera::main();
    game::Human* hostage = nullptr;
    for (game::Human* human : game::LevelController::instance->HumansOnLevel())
        if (human->humanType == game::HumanType::Hostage && !hostage) hostage = human;
    ASSERT_NE(hostage, nullptr);
    const Vec2 spots[] = {{0.5f, 0.62f},  // under the ring as authored
                          {0.78f, 0.63f}, // where it would go first instead
                          {0.22f, 0.63f},
                          {0.5f, 0.5f},
                          {0.7f, 0.45f}};
    game::SecondChance& window = *game::SecondChance::Current();
    for (const Vec2& spot : spots) {
        const Vec2 pixel{spot.x * Width, spot.y * Height};
        const Vec3 nearPoint = camera.ScreenToWorldPoint({pixel.x, pixel.y, 1.0f});
        const Vec3 farPoint = camera.ScreenToWorldPoint({pixel.x, pixel.y, 30.0f});
        const float t = nearPoint.y / (nearPoint.y - farPoint.y); // down to the floor
        hostage->Object().SetPosition(nearPoint + (farPoint - nearPoint) * t);
        session->GetEngine().Frame(Dt);
        hostage->GetDamageAndCheckAlive(1.0f, nullptr, false, Vec3(0.0f));
        Frames(0.1f);
        ASSERT_TRUE(window.IsCounting());
        const UiRect struck = window.StruckRect();
        const UiRect cause = ScreenRectOf(window.causeText->Object());
        ASSERT_GT(struck.Size().x, 0.0f)
            << "the hostage at " << spot.x << "," << spot.y << " is in sight";
        EXPECT_EQ(Overlap(cause, window.struckMarker->ScreenRect()), 0.0f)
            << "the label clear of the ring, hostage at " << spot.x << "," << spot.y;
        for (const auto& part : window.ringParts) {
            EXPECT_EQ(Overlap(part->ScreenRect(), struck), 0.0f)
                << part->Object().Name() << ", hostage at " << spot.x << "," << spot.y;
            EXPECT_EQ(Overlap(part->ScreenRect(), cause), 0.0f)
                << part->Object().Name() << " on the label, hostage at " << spot.x << "," << spot.y;
            for (const Button* control : {window.continueButton.Get(), window.closeButton.Get()})
                EXPECT_EQ(Overlap(part->ScreenRect(), ScreenRectOf(control->Object())), 0.0f)
                    << part->Object().Name() << " on a control, hostage at " << spot.x << ","
                    << spot.y;
        }
        window.CloseWindow(); // as the next level would; the hostage lives on
        session->GetEngine().GetTime().SetTimeScale(1.0f);
    }
}

// --- the end of a level ---

TEST_F(ScreenPictures, TheFinishScreenCelebratesWithATitleConfettiAndCoinsCountingUp) {
    Open(4);
    if (HasFatalFailure()) return;
    StartLevel();
    WinTheLevel();
    game::FinishMenu& finish = *ui()->finishMenu.Get();
    const int paid = game::GameCore::instance->playerData->currentMoney;
    ASSERT_GT(paid, 1200) << "the win paid its money";
    Frames(0.7f);
    ASSERT_TRUE(finish.confetti->IsPlaying());
    EXPECT_GT(finish.confetti->PiecesShown(), 60);
    const render::Picture picture = DrawnFrame("finish");
    const std::vector<std::string> words = ExpectEveryWordReads(picture, finish.Object());
    EXPECT_TRUE(Contains(words, "VICTORY!"));
    EXPECT_TRUE(Contains(words, "LEVEL 5 COMPLETED"));

    // Confetti: many small spots of its colours over the top half of the screen.
    int confetti = 0;
    for (int y = 0; y < picture.height / 2; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb px = RgbAt(picture, x, y);
            confetti += (px.r > 230 && px.g < 120 && px.b > 100) ||      // pink
                                (px.r < 120 && px.g > 150 && px.b > 220) // blue
                            ? 1
                            : 0;
        }
    }
    EXPECT_GT(confetti, 300) << "confetti pixels in the top half";

    // The coins count from what the player had up to what it has now, and end there exactly.
    const int shownMidway = std::stoi(finish.coinTotal->Object().FindBehaviour<TextLabel>()->text);
    EXPECT_GT(shownMidway, 1200);
    EXPECT_LT(shownMidway, paid);
    Frames(2.4f);
    EXPECT_EQ(finish.coinTotal->Object().FindBehaviour<TextLabel>()->text, std::to_string(paid));
    EXPECT_FALSE(finish.confetti->IsPlaying());
    EXPECT_EQ(finish.confetti->PiecesShown(), 0) << "the pieces are gone once the burst is over";
}

TEST_F(ScreenPictures, TheNewWeaponScreenNamesTheWeaponAndTurnsIt) {
    Open(4);
    if (HasFatalFailure()) return;
    // As in play: the last level of the last world won, Next hands the weapon out.
    StartLevel();
    WinTheLevel();
    Frames(3.0f);
    game::GameCore::instance->DropNewWeaponOpenMenuAndEquip();
    game::NewWeaponMenu& screen = *ui()->newWeaponMenu.Get();
    ASSERT_TRUE(screen.Object().ActiveInHierarchy());
    Frames(0.3f);
    const game::WeaponData* weapon = game::GameCore::instance->playerData->currentWeapon.Get();
    ASSERT_NE(weapon, nullptr);
    std::string name = weapon->weaponName;
    for (char& ch : name)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const render::Picture picture = DrawnFrame("new_weapon");
    const std::vector<std::string> words = ExpectEveryWordReads(picture, screen.Object());
    EXPECT_TRUE(Contains(words, "NEW WEAPON!"));
    EXPECT_TRUE(Contains(words, name)) << "the weapon handed out is named";

    // Turning: the icon's drawn width swings, narrow edge-on and full face-on, within a turn.
    const auto* turning = screen.weaponIcon->Object().FindBehaviour<game::TurningIcon>();
    ASSERT_NE(turning, nullptr);
    float narrowest = 1.0f, widest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        session->GetEngine().Frame(Dt);
        const float share =
            screen.weaponIcon->Object().FindBehaviour<RectLayout>()->ScreenRect().Size().x /
            (440.0f * Width / 1080.0f);
        narrowest = std::min(narrowest, share);
        widest = std::max(widest, share);
    }
    EXPECT_LT(narrowest, 0.2f);
    EXPECT_GT(widest, 0.95f);
}

TEST_F(ScreenPictures, TheFailedScreenReadsWellAndItsRetryControlStandsOut) {
    Open(0);
    if (HasFatalFailure()) return;
    StartLevel();
    game::LevelController::instance->Lose();
    Frames(0.5f); // the fade-in is over
    game::FailedMenu& failed = *ui()->failedMenu.Get();
    const render::Picture picture = DrawnFrame("failed");
    const std::vector<std::string> words = ExpectEveryWordReads(picture, failed.Object());
    EXPECT_TRUE(Contains(words, "LEVEL 1 FAILED"));
    EXPECT_TRUE(Contains(words, "TRY AGAIN"));

    // The retry control: a large target whose face stands out from the panel at 3:1 or more.
    engine::Button* retry = nullptr;
    for (game::ControlBinding* b : failed.Object().FindBehavioursInChildren<game::ControlBinding>())
        if (b->operation == "ReturnToMenu") retry = b->Object().FindBehaviour<engine::Button>();
    ASSERT_NE(retry, nullptr);
    const UiRect face = ScreenRectOf(retry->Object());
    EXPECT_GE(std::min(face.Size().x, face.Size().y), 0.12f * Width) << "a thumb-sized control";
    const Rgb faceColour = RgbAt(picture, static_cast<int>(face.min.x + 0.12f * face.Size().x),
                                 picture.height - static_cast<int>(face.Centre().y));
    const Rgb panel = RgbAt(picture, static_cast<int>(face.min.x) - 40,
                            picture.height - static_cast<int>(face.Centre().y));
    EXPECT_GE(ContrastRatio(Luminance(faceColour), Luminance(panel)), 3.0f);
}

TEST_F(ScreenPictures, TheRouletteSaysWhatItIsAndThatItsButtonPlaysAnAdvert) {
    Open(4, 2);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 600 && !game::AdsManager::Current()->CanShowRewarded(); ++i)
        session->GetEngine().Frame(Dt);
    ASSERT_TRUE(game::AdsManager::Current()->CanShowRewarded()) << "a rewarded advert loaded";
    StartLevel();
    WinTheLevel();
    Frames(2.0f);
    ui()->finishMenu->Next(); // the finish screen offers the roulette
    game::BonusByAds& roulette = *game::BonusByAds::Current();
    ASSERT_TRUE(roulette.IsOpen());
    Frames(0.4f);
    const render::Picture picture = DrawnFrame("roulette");
    const std::vector<std::string> words =
        ExpectEveryWordReads(picture, *roulette.bonusesWindow.Get());
    EXPECT_TRUE(Contains(words, "BONUS ROULETTE"));
    EXPECT_TRUE(Contains(words, "WATCH AN AD TO SPIN"));
}

// --- the first launch ---

TEST_F(ScreenPictures, ANewPlayersFingerTapsTheFirstEnemysHeadUntilTheFirstThrow) {
    Open(0);
    if (HasFatalFailure()) return;
    // In the main menu the aim hint's fingertip is on the target's vital spot.
    const std::optional<Vec3> head = game::FirstThrowHint::Target();
    ASSERT_TRUE(head.has_value());
    game::MainMenu& menu = *ui()->mainMenu.Get();
    ASSERT_TRUE(menu.fingerAimHelper->ActiveInHierarchy());
    const Vec2 tip = ScreenRectOf(*menu.fingerAimHelper).Centre();
    EXPECT_LT(glm::length(tip - OnScreen(*head)), 6.0f) << "the hint sits on the head";
    const render::Picture atMenu = DrawnFrame("main_menu_hint");
    ExpectEveryWordReads(atMenu, menu.Object());

    // In play it keeps tapping the head as the enemy walks, until the player throws.
    StartLevel();
    auto* hint = ui()->inGameMenu->Object().FindBehaviourInChildren<game::FirstThrowHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->hint->Object().ActiveInHierarchy()) << "the finger is shown in play";
    Frames(0.5f); // the enemy walks on; the finger goes with it
    const Vec2 onHead = OnScreen(*game::FirstThrowHint::Target());
    EXPECT_LT(glm::length(hint->hint->ScreenRect().Centre() - onHead), 6.0f);
    const auto* tapping = hint->hint->Object().FindBehaviour<game::TapHint>();
    ASSERT_NE(tapping, nullptr);
    for (int i = 0; i < 120 && !(tapping->Phase() > 0.55f && tapping->Phase() < 0.7f); ++i)
        session->GetEngine().Frame(Dt); // the picture as the ring spreads from the tap
    const render::Picture inPlay = DrawnFrame("first_launch_finger");
    const std::vector<std::string> words = ExpectEveryWordReads(inPlay, ui()->inGameMenu->Object());
    EXPECT_TRUE(Contains(words, "TAP TO THROW"));

    pointer->Tap(onHead);
    Frames(0.5f);
    EXPECT_TRUE(hint->Thrown());
    EXPECT_FALSE(hint->hint->Object().ActiveInHierarchy()) << "gone after the first throw";
}

TEST_F(ScreenPictures, APlayerWhoHasWonALevelIsNotShownTheFinger) {
    Open(1);
    if (HasFatalFailure()) return;
    StartLevel();
    auto* hint = ui()->inGameMenu->Object().FindBehaviourInChildren<game::FirstThrowHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->hint->Object().ActiveInHierarchy());
}

// --- the sound button ---

TEST_F(ScreenPictures, TheTopLeftSoundButtonAndThePreferencesSwitchAreOneSwitch) {
    Open(1);
    if (HasFatalFailure()) return;
    game::PreferencesManager& prefs = *ui()->prefsMenu.Get();
    engine::Button* topLeft = nullptr;
    engine::Button* inPrefs = nullptr;
    for (game::ControlBinding* b :
         ui()->Object().FindBehavioursInChildren<game::ControlBinding>(true)) {
        if (b->operation != "Sound") continue;
        (b->Object().FindBehaviourInParents<game::MainMenu>() ? topLeft : inPrefs) =
            b->Object().FindBehaviour<engine::Button>();
    }
    ASSERT_TRUE(topLeft && inPrefs) << "the main menu and the preferences each have the control";
    const UiRect corner = ScreenRectOf(topLeft->Object());
    EXPECT_LT(corner.max.x, Width * 0.3f);
    EXPECT_GT(corner.min.y, Height * 0.8f) << "in the top-left corner";
    const SceneObject& offMark = *topLeft->Object().FindChild("OffMark");
    auto savedSound = [this] {
        return session->GetEngine().Module<Storage>().Store().GetText("GameData").value_or("");
    };
    ASSERT_TRUE(prefs.sound.current);
    EXPECT_FALSE(offMark.FindBehaviour<Image>()->IsEnabled()) << "no mute mark while sound is on";

    topLeft->Click(); // mutes
    EXPECT_FALSE(prefs.sound.current);
    EXPECT_NE(savedSound().find(R"("sound":false)"), std::string::npos);
    EXPECT_TRUE(offMark.FindBehaviour<Image>()->IsEnabled()) << "the corner shows the mute";
    for (const auto& off : prefs.sound.off)
        EXPECT_TRUE(off->IsEnabled()) << "the preferences switch shows off too";

    inPrefs->Click(); // and the preferences' own control turns it on again
    EXPECT_TRUE(prefs.sound.current);
    EXPECT_FALSE(offMark.FindBehaviour<Image>()->IsEnabled());
    EXPECT_NE(savedSound().find(R"("sound":true)"), std::string::npos);
}

} // namespace
