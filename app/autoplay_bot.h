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

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace game {
class Human;
}

namespace app {

struct BotSettings {
    double accuracy = 1.0;   ///< chance that a throw is aimed at its target (else a near miss)
    bool rescue = true;      ///< press the second chance's continue control (else decline)
    std::uint64_t seed = 1;  ///< of the bot's own generator
    /// Real seconds a screen must have been up before its control is pressed, as a person takes.
    double settleSeconds = 0.4;
    /// Real seconds between two presses of screen controls.
    double pressIntervalSeconds = 0.5;
};

/// What the bot has done, for the run's report.
struct BotCounts {
    int throws = 0;   ///< taps aimed at an enemy
    int misses = 0;   ///< taps placed beside one on purpose
    int presses = 0;  ///< taps on screen controls
};

class AutoplayBot {
public:
    /// `pointer` must be the source the engine's PointerInput samples (directly or wrapped).
    AutoplayBot(engine::Engine& engine, engine::ScriptedPointerSource& pointer, const BotSettings& settings);

    /// Looks at the screen and queues at most one tap; call before each Frame.
    void BeforeFrame();

    [[nodiscard]] const BotCounts& Counts() const noexcept { return counts; }
    /// What the bot sees now, one line (for a stalled run's message).
    [[nodiscard]] std::string Describe() const;

private:
    /// An enemy the bot may throw at, with where to tap.
    struct Target {
        engine::Ref<game::Human> enemy;
        engine::Vec2 screenPoint{0.0f};
        float distance = 0.0f;  ///< units from the hand to the vital spot
    };
    /// A weapon on its way to an enemy: no second throw at it until it has had time to land.
    struct InFlight {
        engine::Ref<game::Human> enemy;
        double landsBy = 0.0;  ///< game seconds
    };

    bool HandleScreens();
    bool PressControl(engine::SceneObject* screen, const std::string& key, const char* operation);
    bool PressButton(engine::Button* button, const std::string& key);
    void Play();
    [[nodiscard]] std::vector<Target> Targets() const;
    [[nodiscard]] engine::Vec2 MissBeside(const engine::Vec2& point);
    /// True when a tap at `point` would hit no character.
    [[nodiscard]] bool HitsNoCharacter(const engine::Vec2& point) const;
    [[nodiscard]] double RealNow() const;

    engine::Engine& engine;
    engine::ScriptedPointerSource& pointer;
    BotSettings settings;
    engine::Random random;
    BotCounts counts;

    std::string seenScreen;          // the control the bot waits to press, "" for none
    double seenSince = 0.0;          // real seconds
    double lastPress = -1e9;         // real seconds
    std::vector<InFlight> inFlight;
};

}  // namespace app
