// The bot's deliberate misses: where the level sends a tap's weapon, and whether that flight
// keeps clear of every character and explosive. A tiny scene: the thrower with a knife in hand,
// a camera above and behind it, one enemy ahead, a floor.
#include "app/autoplay_bot.h"
#include "engine/input/pointer_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render_data/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/characters/enemy.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/flow/game_test_engine.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace app {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

using engine::Vec3;

class MissCheck : public ::testing::Test {
protected:
    static constexpr Vec3 Camera{-2.0f, 2.4f, 0.0f};
    static constexpr Vec3 EnemyAt{12.0f, 0.0f, 0.0f};
    static constexpr float HeadTop = 1.84f + 0.22f; ///< height of the enemy's head sphere's top

    void SetUp() override {
        engine::SceneObject& floor = Make("Floor", {0, -0.5f, 0});
        floor.AddBehaviour<engine::BoxCollider>().size = {100, 1, 100};

        thrower = &Make("Player", {0, 0, 0});
        thrower->AddBehaviour<game::Human>().humanType = game::HumanType::Player;
        Body(*thrower);
        Capsule(*thrower);
        // The knife in the hand, as the shipped one: a trigger box on a kinematic body.
        knife = &Make("Knife", {0.3f, 1.0f, 0}, thrower);
        Body(*knife);
        auto& blade = knife->AddBehaviour<engine::BoxCollider>();
        blade.size = {0.12f, 0.2f, 0.7f};
        blade.center = {0, 0, 0.05f};
        blade.isTrigger = true;

        enemy = &Make("Enemy", EnemyAt);
        enemy->AddBehaviour<game::Human>().humanType = game::HumanType::Enemy;
        Body(*enemy);
        Capsule(*enemy);
        engine::SceneObject& head = Make("HeadHit", EnemyAt + Vec3(0, 1.84f, 0), enemy);
        auto& ball = head.AddBehaviour<engine::SphereCollider>();
        ball.radius = 0.22f;
        ball.isTrigger = true;
    }

    engine::SceneObject& Make(const std::string& name, const Vec3& position,
                              engine::SceneObject* parent = nullptr) {
        engine::SceneObject& object = engine.CreateObject(name, parent);
        object.SetPosition(position);
        return object;
    }
    static void Body(engine::SceneObject& object) {
        auto& body = object.AddBehaviour<engine::RigidBody>();
        body.isKinematic = true;
        body.useGravity = false;
    }
    static void Capsule(engine::SceneObject& object) {
        auto& capsule = object.AddBehaviour<engine::CapsuleCollider>();
        capsule.center = {0, 0.9f, 0};
        capsule.radius = 0.32f;
        capsule.height = 1.8f;
        capsule.isTrigger = true;
    }

    /// A tap whose ray meets nothing and whose sky throw sends the knife through `through`.
    [[nodiscard]] engine::Ray SkyTapThrough(const Vec3& through) const {
        const Vec3 from = knife->Position();
        const Vec3 far = from + glm::normalize(through - from) * 1000.0f;
        return {Camera, glm::normalize(far - Camera)};
    }
    [[nodiscard]] static engine::Ray TapAt(const Vec3& point) {
        return {Camera, glm::normalize(point - Camera)};
    }

    [[nodiscard]] ThrowPath Path(const engine::Ray& tap) {
        return PathOfTap(physics, tap, knife->Position());
    }
    [[nodiscard]] bool Clear(const engine::Ray& tap) {
        return PathIsClear(physics, Path(tap), *knife, *thrower);
    }

    engine::Engine engine{QuietEngineConfig()};
    engine::PhysicsWorld& physics = engine.Module<engine::PhysicsWorld>();
    engine::SceneObject* thrower = nullptr;
    engine::SceneObject* knife = nullptr;
    engine::SceneObject* enemy = nullptr;
};

TEST_F(MissCheck, ATapGoesWhereTheLevelThrowsIt) {
    // Into the sky: towards the point 1000 units along the ray, flying on.
    const engine::Ray sky = TapAt({10, 30, 0});
    const ThrowPath up = Path(sky);
    EXPECT_FALSE(up.rests);
    EXPECT_EQ(up.struck, nullptr);
    EXPECT_LT(glm::distance(up.to, sky.PointAt(1000.0f)), 1e-3f);
    EXPECT_EQ(up.from, knife->Position());

    // Onto the floor: to the struck point, where it comes to rest.
    const ThrowPath down = Path(TapAt({8, 0, 0}));
    EXPECT_TRUE(down.rests);
    ASSERT_NE(down.struck, nullptr);
    EXPECT_EQ(down.struck->Object().Name(), "Floor");
    EXPECT_LT(glm::distance(down.to, Vec3(8, 0, 0)), 1e-3f);
}

struct ClearCase {
    const char* name;
    std::function<engine::Ray()> tap;
    bool clear;
};

TEST_F(MissCheck, AMissKeepsTheWholeFlightClearOfCharactersAndExplosives) {
    // Scenery the knife flies through, knee-high between the thrower and the enemy.
    engine::SceneObject& fence = Make("Fence", {6, 0.6f, 0});
    fence.AddBehaviour<engine::BoxCollider>().size = {0.2f, 1.2f, 4};
    // A charge a little above the floor point (8, 0, 6), where a throw would come to rest.
    engine::SceneObject& charge = Make("Charge", {8, 1.2f, 6});
    charge.AddBehaviour<game::TNTLogic>();
    auto& chargeBox = charge.AddBehaviour<engine::BoxCollider>();
    chargeBox.size = Vec3(0.4f);
    chargeBox.isTrigger = true;

    const ClearCase cases[] = {
        {"well over the head", [this] { return SkyTapThrough(EnemyAt + Vec3(0, 4.5f, 0)); }, true},
        {"well to the side", [this] { return SkyTapThrough(EnemyAt + Vec3(0, 1.2f, 2.5f)); }, true},
        {"on the floor short of the fence",
         [] {
             return TapAt({4, 0, -1});
         },
         true},
        {"at the head itself", [] { return TapAt(EnemyAt + Vec3(0, 1.84f, 0)); }, false},
        // The knife's centre passes 0.03 over the head: a thin line misses it, the knife's
        // 0.12-unit-high box does not.
        {"over the head by less than the knife's size",
         [this] { return SkyTapThrough(EnemyAt + Vec3(0, HeadTop + 0.03f, 0)); }, false},
        // The tap's ray passes over the fence and the enemy; the knife, released lower, meets
        // the fence first, flies through it and on into the enemy's body.
        {"behind scenery the knife flies through",
         [this] { return SkyTapThrough(EnemyAt + Vec3(0, 1.2f, 0)); }, false},
        // Coming to rest, the knife hops 1 unit up into the charge's reach.
        {"under a charge where the knife comes to rest",
         [] {
             return TapAt({8, 0, 6});
         },
         false},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Clear(c.tap()), c.clear);
    }
}

} // namespace
} // namespace app

// ---------------------------------------------------------------- a person's limits

namespace app {
namespace {

using engine::Vec2;

// A range: the player (who never walks) faces an enemy 10 units ahead, a hostage standing just
// behind it to its right, another enemy far off the screen. Thrown knives have no blade collider,
// so nothing ever dies and the bot throws again and again.

struct Range : game::testing::GameTestEngine {
    explicit Range(const HumanLimits& limits, std::uint64_t seed = 7, Vec2 screen = {1080, 1920})
        : GameTestEngine(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "app" / "bot_range") {
        engine.Module<engine::Screen>().SetSize(static_cast<int>(screen.x),
                                                static_cast<int>(screen.y));
        scene = &LoadScene(0);
        engine.Frame(game::testing::FrameSeconds); // the knife is made in the hand
        game::LevelController::instance->startGame = true;
        BotSettings settings;
        settings.seed = seed;
        settings.limits = limits;
        bot.emplace(engine, Pointer(), settings);
    }
    [[nodiscard]] game::Human& Named(const std::string& name) {
        for (game::Human* human : scene->FindBehaviours<game::Human>()) {
            if (human->Object().Name() == name) return *human;
        }
        ADD_FAILURE() << "no " << name;
        std::abort();
    }
    [[nodiscard]] game::Enemy& EnemyNamed(const std::string& name) {
        return dynamic_cast<game::Enemy&>(Named(name));
    }
    [[nodiscard]] static Vec2 OnScreen(const engine::Vec3& point) {
        const engine::Vec3 p = game::GameplayCamera::main()->WorldToScreenPoint(point);
        return {p.x, p.y};
    }
    /// The middle of the enemy's body, between its feet and its head's centre, on the screen.
    [[nodiscard]] static Vec2 MiddleOf(const game::Human& enemy) {
        return OnScreen(enemy.Object().Position() + engine::Vec3(0, 0.5f, 0));
    }
    /// One frame with the bot at the controls; where the finger came down in it, if it did.
    std::optional<Vec2> Step() {
        bot->BeforeFrame();
        engine.Frame(game::testing::FrameSeconds);
        // Knives that left the hand go at once: they never land anywhere that matters here.
        for (game::WeaponLogic* weapon : scene->FindBehaviours<game::WeaponLogic>()) {
            if (!weapon->Object().Parent()) engine.Destroy(weapon->Object());
        }
        const auto& input = engine.Module<engine::PointerInput>();
        if (!input.WentDown()) return std::nullopt;
        return input.Position();
    }
    /// The finger's first `count` presses (or fewer, after `maxSeconds`).
    std::vector<Vec2> Presses(int count, double maxSeconds = 400.0) {
        std::vector<Vec2> presses;
        for (double t = 0.0; t < maxSeconds && static_cast<int>(presses.size()) < count;
             t += game::testing::FrameSeconds) {
            if (const std::optional<Vec2> press = Step()) presses.push_back(*press);
        }
        return presses;
    }
    [[nodiscard]] double Now() const { return engine.GetTime().RealTime(); }

    engine::Scene* scene = nullptr;
    std::optional<AutoplayBot> bot;
};

struct Spread {
    double meanX = 0, meanY = 0, sdX = 0, sdY = 0;
};
Spread SpreadOf(const std::vector<Vec2>& offsets) {
    Spread s;
    const double n = static_cast<double>(offsets.size());
    for (const Vec2& o : offsets) {
        s.meanX += o.x / n;
        s.meanY += o.y / n;
    }
    for (const Vec2& o : offsets) {
        s.sdX += (o.x - s.meanX) * (o.x - s.meanX) / (n - 1);
        s.sdY += (o.y - s.meanY) * (o.y - s.meanY) / (n - 1);
    }
    s.sdX = std::sqrt(s.sdX);
    s.sdY = std::sqrt(s.sdY);
    return s;
}

TEST(BotLimits, NoTapComesSoonerThanTheReactionAfterAnEnemyComesIntoSight) {
    for (const BotSkill skill : {BotSkill::Novice, BotSkill::Casual, BotSkill::Expert}) {
        SCOPED_TRACE(std::string(NameOf(skill)));
        const HumanLimits limits = LimitsOf(skill);
        Range range(limits);
        game::Human& enemy = range.Named("Enemy");
        const engine::Vec3 inSight = enemy.Object().Position();
        const engine::Vec3 outOfSight = inSight + engine::Vec3(0, 0, 40);
        std::vector<double> delays;
        for (int appearance = 0; appearance < 40; ++appearance) {
            // Out of sight long enough for the hand to refill and the last throw to be over.
            enemy.Object().SetPosition(outOfSight);
            for (int i = 0; i < 60; ++i)
                ASSERT_FALSE(range.Step()) << "a tap at an enemy off the screen";
            enemy.Object().SetPosition(inSight);
            const double cameInto = range.Now();
            while (!range.Step())
                ASSERT_LT(range.Now() - cameInto, 5.0) << "no tap at an enemy in plain sight";
            // The press is sampled in the frame after the bot's decision.
            delays.push_back(range.Now() - cameInto - game::testing::FrameSeconds);
        }
        double mean = 0.0, variance = 0.0;
        for (const double d : delays)
            mean += d / static_cast<double>(delays.size());
        for (const double d : delays)
            variance += (d - mean) * (d - mean) / static_cast<double>(delays.size() - 1);
        const double shortest = *std::min_element(delays.begin(), delays.end());
        EXPECT_GE(shortest, 0.5 * limits.reactionSeconds - 1e-9);
        // A frame's wait on top of the reaction, at most.
        EXPECT_NEAR(mean, limits.reactionSeconds + 0.5 * game::testing::FrameSeconds,
                    0.25 * limits.reactionSeconds);
        EXPECT_GT(std::sqrt(variance), 0.5 * limits.reactionSpreadSeconds) << "no spread";
        EXPECT_LT(std::sqrt(variance), 1.6 * limits.reactionSpreadSeconds + 0.01);
    }
}

TEST(BotLimits, TapsScatterAroundTheMiddleOfTheBodyWithTheSetSpreadScaledWithTheScreen) {
    struct Case {
        BotSkill skill;
        Vec2 screen;
        float sigma; ///< pixels along each axis
    };
    const Case cases[] = {
        {BotSkill::Novice, {1080, 1920}, 80.0f},
        {BotSkill::Casual, {540, 960}, 25.0f},
        {BotSkill::Expert, {540, 960}, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.skill)) + " at " + std::to_string(int(c.screen.y)));
        Range range(LimitsOf(c.skill), 11, c.screen);
        const Vec2 middle = range.MiddleOf(range.Named("Enemy"));
        std::vector<Vec2> offsets;
        for (const Vec2& press : range.Presses(200))
            offsets.push_back(press - middle);
        ASSERT_EQ(offsets.size(), 200u);
        const Spread s = SpreadOf(offsets);
        EXPECT_NEAR(s.meanX, 0.0, 0.25 * c.sigma);
        EXPECT_NEAR(s.meanY, 0.0, 0.25 * c.sigma);
        EXPECT_NEAR(s.sdX, c.sigma, 0.15 * c.sigma);
        EXPECT_NEAR(s.sdY, c.sigma, 0.15 * c.sigma);
    }
}

TEST(BotLimits, AScatteredTapIsThrownWhereverItLandsEvenOnAHostage) {
    Range range(LimitsOf(BotSkill::Novice), 5);
    auto& physics = range.engine.Module<engine::PhysicsWorld>();
    int onTheHostage = 0;
    const std::vector<Vec2> presses = range.Presses(150);
    ASSERT_EQ(presses.size(), 150u);
    for (const Vec2& press : presses) {
        const auto hit = physics.RayCast(game::GameplayCamera::main()->ScreenPointToRay(press));
        const game::Human* struck =
            hit && hit->collider ? game::FindHuman(hit->collider->Object()) : nullptr;
        if (struck && struck->humanType == game::HumanType::Hostage) ++onTheHostage;
    }
    // The hostage covers about a fifth of the finger's spread: a bot that tried again, or held
    // back, when a tap would strike it would never press there.
    EXPECT_GE(onTheHostage, 12) << "of " << presses.size() << " presses";
    EXPECT_LE(onTheHostage, 60);
}

TEST(BotLimits, TheEnemyClosestToStrikingIsTappedFirst) {
    struct Case {
        const char* story;
        engine::Vec3 near, far;
        float farSpeed; ///< the far enemy walks at this speed, on its way to the player
        const char* first;
    };
    const Case cases[] = {
        {"two standing: the nearer", {-8, 0, -1.5f}, {-12, 0, 1.5f}, 0.0f, "Enemy"},
        {"one on its way: it, though farther", {-8, 0, -1.5f}, {-14, 0, 1.5f}, 4.0f, "Other enemy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Range range(LimitsOf(BotSkill::Expert));
        game::Enemy& near = range.EnemyNamed("Enemy");
        game::Enemy& far = range.EnemyNamed("Other enemy");
        range.Named("Hostage").Object().SetPosition({-20, 0, 30}); // out of the way
        near.Object().SetPosition(c.near);
        far.Object().SetPosition(c.far);
        far.speed = c.farSpeed;
        far.playerInRange = c.farSpeed > 0.0f;
        const std::vector<Vec2> presses = range.Presses(1);
        ASSERT_EQ(presses.size(), 1u);
        const float toNear = glm::distance(presses[0], range.MiddleOf(near));
        const float toFar = glm::distance(presses[0], range.MiddleOf(far));
        EXPECT_EQ(toNear < toFar ? "Enemy" : "Other enemy", std::string(c.first));
    }
}

TEST(BotLimits, ThrowsComeNoFasterThanTheShortestIntervalAndTheBotsOwnSeedDecides) {
    HumanLimits quick = LimitsOf(BotSkill::Expert);
    quick.tapIntervalSeconds = 0.8; // longer than the refill and the knife's flight
    {
        Range range(quick, 3);
        double last = -1.0;
        for (int taps = 0, frames = 0; taps < 10; ++frames) {
            ASSERT_LT(frames, 60 * 60) << "ten throws take a minute at most";
            if (!range.Step()) continue;
            if (last >= 0.0) {
                EXPECT_GE(range.Now() - last, quick.tapIntervalSeconds - 1e-9);
            }
            last = range.Now();
            ++taps;
        }
    }
    // The same seed taps the same points; another seed others.
    const auto pressesWith = [](std::uint64_t seed) {
        return Range(LimitsOf(BotSkill::Casual), seed).Presses(5);
    };
    EXPECT_EQ(pressesWith(21), pressesWith(21));
    EXPECT_NE(pressesWith(21), pressesWith(22));
}

} // namespace
} // namespace app
