#pragma once
// The autoplay bot: plays the game through the same input path as a person. Before every frame
// it looks at what is on the screen and, when there is something to do, queues one tap on the
// scripted pointer: the control of the screen that is up (start, next, return, close, the second
// chance's and the roulette's), or, in play, the screen point of a living enemy's vital spot in
// the current wave that the camera sees without a hostage in the way, once the hand holds a
// weapon again. Chance (its misses) comes from its own generator, seeded from the run's seed,
// so a run is the same every time. With a person's limits (--bot-skill) it taps like one: only a
// reaction time after an enemy comes into sight, at the enemy closest to striking, with a finger's
// scatter around the point aimed at, and never faster than a finger repeats; a scattered tap is
// thrown wherever it lands.

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/math/math.h"
#include "engine/math/ray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class SceneObject;
} // namespace engine

namespace game {
class Human;
}

namespace engine {
class Collider;
class PhysicsWorld;
} // namespace engine

namespace app {

/// The button bound to `operation` among the active controls of `screen`; null when none is.
[[nodiscard]] engine::Button* ControlOf(const engine::SceneObject& screen,
                                        std::string_view operation);

/// Where the level sends the weapon in hand for a tap: to the point the tap's ray struck, where
/// it comes to rest, or, when the ray struck nothing, towards the point 1000 units along the ray,
/// flying through whatever does not stop it on the way.
struct ThrowPath {
    engine::Vec3 from{0.0f};                  ///< the weapon's world position at release
    engine::Vec3 to{0.0f};                    ///< where it flies
    bool rests = false;                       ///< it stops at `to` (and hops 1 unit up there)
    const engine::Collider* struck = nullptr; ///< what the tap's ray struck, or nullptr
};

/// The flight of a weapon released at `from` for a tap whose ray is `tap`, as the level throws it.
[[nodiscard]] ThrowPath PathOfTap(engine::PhysicsWorld& physics, const engine::Ray& tap,
                                  const engine::Vec3& from);

/// True when `weapon`, thrown by `thrower` along `path`, keeps clear of every part of every other
/// character and of every explosive: the space its colliders sweep, widened by a safety margin,
/// meets none of them, and the tap struck none of them.
[[nodiscard]] bool PathIsClear(engine::PhysicsWorld& physics, const ThrowPath& path,
                               const engine::SceneObject& weapon,
                               const engine::SceneObject& thrower);

/// What a person's eye and finger allow. Times are real seconds, so a slow motion in the game does
/// not make the person faster.
struct HumanLimits {
    double reactionSeconds = 0.4;       ///< mean time from an enemy coming into sight to a tap
    double reactionSpreadSeconds = 0.1; ///< standard deviation of it (kept within half to twice)
    /// Standard deviation of a tap's offset from the point aimed at, along each screen axis, in
    /// pixels of a screen 960 pixels high (scaled with the screen's height).
    float scatterPixels = 25.0f;
    double tapIntervalSeconds = 0.3; ///< the shortest time from one throw's tap to the next
};

/// The players the bot can stand for (--bot-skill).
enum class BotSkill : std::uint8_t { Novice, Casual, Expert };

/// The limits of a player of `skill`: reaction 600, 400 or 250 ms, scatter 40, 25 or 10 pixels.
[[nodiscard]] HumanLimits LimitsOf(BotSkill skill) noexcept;
/// "novice", "casual", "expert".
[[nodiscard]] std::string_view NameOf(BotSkill skill) noexcept;
/// The skill of that name, if there is one.
[[nodiscard]] std::optional<BotSkill> SkillNamed(std::string_view name) noexcept;

/// A draw from the normal distribution with mean 0 and standard deviation 1 (Box-Muller, in
/// double precision so that every platform draws the same).
[[nodiscard]] double NormalDraw(engine::Random& random) noexcept;

struct BotSettings {
    double accuracy = 1.0;  ///< chance that a throw is aimed at its target (else a near miss)
    bool rescue = true;     ///< press the second chance's continue control (else decline)
    std::uint64_t seed = 1; ///< of the bot's own generator
    /// Real seconds a screen must have been up before its control is pressed, as a person takes.
    double settleSeconds = 0.4;
    /// Real seconds between two presses of screen controls.
    double pressIntervalSeconds = 0.5;
    /// A person's limits in play; empty: the bot taps at once and exactly (the runs of before).
    std::optional<HumanLimits> limits;
};

/// What the bot has done, for the run's report.
struct BotCounts {
    int throws = 0;  ///< taps aimed at an enemy
    int misses = 0;  ///< taps placed beside one on purpose
    int presses = 0; ///< taps on screen controls
};

/// A throw's tap as a person made it (with limits): where it was aimed and where it landed.
struct BotThrow {
    engine::Ref<game::Human> enemy; ///< the enemy aimed at
    engine::Vec2 aimed{0.0f};       ///< screen point aimed at (beside the enemy for a miss)
    engine::Vec2 tapped{0.0f};      ///< where the finger came down: `aimed` plus the scatter
    double realTime = 0.0;          ///< when, in real seconds
    bool besideOnPurpose = false;   ///< a deliberate miss (--bot-accuracy)
};

class AutoplayBot {
public:
    /// `pointer` must be the source the engine's PointerInput samples (directly or wrapped).
    AutoplayBot(engine::Engine& engine, engine::ScriptedPointerSource& pointer,
                const BotSettings& settings);

    /// Looks at the screen and queues at most one tap; call before each Frame.
    void BeforeFrame();

    [[nodiscard]] const BotCounts& Counts() const noexcept { return counts; }
    /// What the bot sees now, one line (for a stalled run's message).
    [[nodiscard]] std::string Describe() const;
    /// Screen points (pixels from the bottom-left) of the enemies it could throw at now.
    [[nodiscard]] std::vector<engine::Vec2> TargetPoints() const;
    /// A screen's control that takes a tap now, with its centre (pixels from the bottom-left).
    struct ScreenControl {
        std::string key; ///< "main menu: start", "finish: next", ...
        engine::Vec2 point{0.0f};
    };
    /// The control the bot would press on the screen that is up, if it takes taps now.
    [[nodiscard]] std::optional<ScreenControl> ControlOnTop() const;
    /// The last throw tapped with a person's limits, if any.
    [[nodiscard]] const std::optional<BotThrow>& LastThrow() const noexcept { return lastThrow; }

private:
    /// An enemy the bot may throw at, with where to tap.
    struct Target {
        engine::Ref<game::Human> enemy;
        engine::Vec2 screenPoint{0.0f};
        float distance = 0.0f; ///< units from the hand to the vital spot
    };
    /// A weapon on its way to an enemy: no second throw at it until it has had time to land.
    struct InFlight {
        engine::Ref<game::Human> enemy;
        double landsBy = 0.0; ///< game seconds
    };

    /// An enemy of the wave in play on the screen, as a person with limits sees it.
    struct InSight {
        engine::Ref<game::Human> enemy;
        std::optional<engine::Vec2> aim; ///< where to tap for a clear shot, if there is one
        float distance = 0.0f;           ///< units from the hand to where the tap lands
        float threatSeconds = 0.0f;      ///< about how soon it strikes
    };
    /// An enemy the person has seen, and from when they may tap it.
    struct Sighting {
        engine::Ref<game::Human> enemy;
        double tappableFrom = 0.0; ///< real seconds
    };

    /// The control of the screen that is up (which may be missing), with its key.
    struct ScreenChoice {
        engine::Button* button = nullptr;
        std::string key;
    };
    [[nodiscard]] std::optional<ScreenChoice> ChooseScreenControl() const;
    [[nodiscard]] bool TakesTaps(const engine::Button& button) const;
    bool HandleScreens();
    bool PressButton(engine::Button* button, const std::string& key);
    void Play();
    /// Play within a person's limits (settings.limits is set).
    void PlayAsAPerson(const HumanLimits& limits);
    [[nodiscard]] std::vector<InSight> EnemiesInSight() const;
    /// Keeps a sighting for every enemy in sight (new ones after a reaction time), drops the rest.
    void UpdateSightings(const std::vector<InSight>& seen, const HumanLimits& limits, double now);
    [[nodiscard]] double TappableFrom(const game::Human& enemy) const;
    /// A finger's offset from where it aims, in pixels of the screen that is `screen` big.
    [[nodiscard]] engine::Vec2 Scatter(const HumanLimits& limits, const engine::Vec2& screen);
    [[nodiscard]] std::vector<Target> Targets() const;
    /// A weapon thrown at `enemy` has not had time to land yet.
    [[nodiscard]] bool IsInFlightTo(const game::Human& enemy) const;
    /// A tap beside `point` whose throw touches no character and no explosive, if one is found.
    [[nodiscard]] std::optional<engine::Vec2> MissBeside(const engine::Vec2& point);
    /// True when the weapon in hand, thrown for a tap at `point`, touches no character and no
    /// explosive.
    [[nodiscard]] bool ThrowAtMisses(const engine::Vec2& point) const;
    [[nodiscard]] double RealNow() const;

    engine::Engine& engine;
    engine::ScriptedPointerSource& pointer;
    BotSettings settings;
    engine::Random random;
    BotCounts counts;

    std::string seenScreen;  // the control the bot waits to press, "" for none
    double seenSince = 0.0;  // real seconds
    double lastPress = -1e9; // real seconds
    std::vector<InFlight> inFlight;
    // --- a person's limits ---
    std::vector<Sighting> sightings;
    double lastThrowTap = -1e9; // real seconds
    std::optional<BotThrow> lastThrow;
};

} // namespace app
