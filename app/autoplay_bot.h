#pragma once
// The autoplay bot: plays the game through the same input path as a person. Before every frame
// it looks at what is on the screen and, when there is something to do, queues one tap on the
// scripted pointer: the control of the screen that is up (start, next, return, close, the second
// chance's and the roulette's), or, in play, the screen point of a living enemy's vital spot in
// the current wave that the camera sees without a hostage in the way, once the hand holds a
// weapon again. Chance (its misses) comes from its own generator, seeded from the run's seed,
// so a run is the same every time.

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

struct BotSettings {
    double accuracy = 1.0;  ///< chance that a throw is aimed at its target (else a near miss)
    bool rescue = true;     ///< press the second chance's continue control (else decline)
    std::uint64_t seed = 1; ///< of the bot's own generator
    /// Real seconds a screen must have been up before its control is pressed, as a person takes.
    double settleSeconds = 0.4;
    /// Real seconds between two presses of screen controls.
    double pressIntervalSeconds = 0.5;
};

/// What the bot has done, for the run's report.
struct BotCounts {
    int throws = 0;  ///< taps aimed at an enemy
    int misses = 0;  ///< taps placed beside one on purpose
    int presses = 0; ///< taps on screen controls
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
};

} // namespace app
