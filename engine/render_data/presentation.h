#pragma once
// How a moment of play is shown, apart from what happens in it: the presentation clock (hit-stop
// and slow motion), the screen shake, flashes and tints on struck characters, a raised arm while
// an enemy winds up, the red screen edge while a blow is coming, floating texts and the trails of
// thrown weapons. The game reports events here; the view draws them.
//
// Nothing here touches the game: no scene object is made or moved, the game's clocks and its
// random source are never read for an effect's own chance (the presentation has its own
// generator), and game time is slowed only where the window paces its frames through Pace().
// A headless run never paces, so its game runs exactly as without any effect.

#include "engine/assets/colour.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

#include <string>
#include <vector>

namespace engine {

class SceneObject;

/// The sizes of the effects; each figure says its unit.
struct PresentationDef {
    float shakeOffsetUnits = 0.36f;      ///< most the camera moves, at full shake
    float shakeDecayPerSecond = 1.9f;    ///< shake strength lost per real second
    float shakeWobblesPerSecond = 19.f;  ///< how fast the camera jitters
    float flashSeconds = 0.12f;          ///< a struck character's white flash
    float windUpHoldSeconds = 0.12f;     ///< a wind-up not reported again fades after this
    float textSeconds = 1.0f;            ///< a floating text's life
    float textRiseUnits = 1.4f;          ///< how far it rises over its life
    float trailSeconds = 0.09f;          ///< how long a point of a trail lasts
    float slowMotionEaseSeconds = 0.15f; ///< back from slow motion to full speed
};

/// One floating text (the money of a kill).
struct FloatingText {
    Vec3 position{0.0f}; ///< world units, where it started
    std::string text;
    double born = 0.0; ///< presentation seconds
};

/// One point of a weapon's trail.
struct TrailPoint {
    Vec3 position{0.0f}; ///< world units
    double at = 0.0;     ///< presentation seconds
};

/// What the view lays over one scene object's colour.
struct ObjectLook {
    Colour overlay{1.0f, 1.0f, 1.0f, 0.0f}; ///< blended over the material by its alpha
};

class Presentation final : public EngineModule {
public:
    explicit Presentation(Engine& engine, PresentationDef def = {});

    // --- the switch ---
    /// Off: every report is dropped and Pace() gives the frame time back unchanged.
    void SetEnabled(bool value) noexcept;
    [[nodiscard]] bool IsEnabled() const noexcept { return enabled; }
    [[nodiscard]] const PresentationDef& Def() const noexcept { return def; }

    // --- the presentation clock ---
    /// Real seconds of presentation since the start (paced, or the engine's unscaled frames).
    [[nodiscard]] double Now() const noexcept { return now; }
    /// The window calls this before each frame with the wall-clock seconds since the last one:
    /// advances the presentation clock and gives back the seconds the game runs this frame — 0
    /// while a hit-stop holds the picture, a share of them in slow motion.
    [[nodiscard]] float Pace(float realSeconds) noexcept;
    /// Holds the picture for `seconds` of real time (a kill's impact); a longer hold stands.
    void HitStop(float seconds) noexcept;
    /// Runs the game at `rate` (0..1) for `seconds` of real time, then eases back to full speed.
    void SlowMotion(float rate, float seconds) noexcept;
    /// The game's speed at this moment of presentation: 0 in a hit-stop, 1 at full speed.
    [[nodiscard]] float GameRate() const noexcept;
    /// How deep in slow motion the presentation is, 0 (none) to 1 (at its slowest).
    [[nodiscard]] float SlowMotionShare() const noexcept;

    // --- the camera ---
    /// Adds to the shake: 0.3 a kill, 0.6 a blast, 1 a blow on the player's character.
    void Shake(float strength) noexcept;
    /// Shake strength now, 0..1.
    [[nodiscard]] float ShakeStrength() const noexcept { return shake; }
    /// The camera's offset in its own space (units) at this moment.
    [[nodiscard]] Vec3 ShakeOffset() const noexcept;

    // --- looks on characters ---
    /// A white flash on `object` and everything below it.
    void Flash(SceneObject& object);
    /// A white flash on whatever stands within `radius` units of `centre` (a burst's cubes).
    void FlashAt(const Vec3& centre, float radius);
    /// `body` is about to strike, `share` (0..1) of its strike time gone: it reddens and
    /// `arm` (may be null) is raised. Reported every frame while it lasts.
    void WindUp(SceneObject& body, SceneObject* arm, float share);
    /// The overlay on `object`: its own and its parents' flashes and wind-ups.
    [[nodiscard]] ObjectLook LookOf(const SceneObject& object) const;
    /// The flash over a point in the world (the cubes of a fresh burst): white's share, 0..1.
    [[nodiscard]] float FlashAtPoint(const Vec3& point) const noexcept;
    /// The extra turn of a raised arm about its own origin, in its parent's space; identity when
    /// `object` is not a winding-up arm.
    [[nodiscard]] Quat RaiseOf(const SceneObject& object) const;
    /// The red screen edge: 0 with no blow coming, up to 1, pulsing faster as a blow nears.
    [[nodiscard]] float Threat() const noexcept;

    // --- floating texts ---
    /// A text rising from `position` (world units).
    void FloatText(const Vec3& position, std::string text);
    [[nodiscard]] const std::vector<FloatingText>& Texts() const noexcept { return texts; }
    /// Life gone, 0..1, of `text`.
    [[nodiscard]] float AgeOf(const FloatingText& text) const noexcept;
    /// The money a kill shows in its floating text ("+N"); 0 shows none.
    void SetKillReward(int money) noexcept { killReward = money; }
    [[nodiscard]] int KillReward() const noexcept { return killReward; }

    // --- trails ---
    /// `object` (a thrown weapon) is at `position` now; its trail follows it.
    void Trail(SceneObject& object, const Vec3& position);
    /// Calls `each(points)` with every trail's points, oldest first.
    template <typename Each> void ForEachTrail(Each each) const {
        for (const TrailEntry& entry : trails)
            each(entry.points);
    }
    /// Life gone, 0..1, of a trail point.
    [[nodiscard]] float AgeOf(const TrailPoint& point) const noexcept;

    // --- the presentation's own chance ---
    /// Never the engine's random source: drawing here cannot shift the game's sequence.
    [[nodiscard]] Random& Chance() noexcept { return chance; }

    // --- figures (tests) ---
    /// How many reports were taken since the start (every kind counted).
    [[nodiscard]] int ReportsTaken() const noexcept { return reports; }

    // --- hook ---
    /// Phase 8: a frame nobody paced (a headless run) moves the clock by the engine's unscaled
    /// frame time; old effects are let go.
    void Render() override;

private:
    struct FlashEntry {
        Ref<SceneObject> object; ///< empty for a flash at a point
        Vec3 centre{0.0f};
        float radius = 0.0f;
        double until = 0.0;
    };
    struct WindUpEntry {
        Ref<SceneObject> body;
        Ref<SceneObject> arm;
        float share = 0.0f;
        double seen = 0.0; ///< presentation seconds of the last report
    };
    struct TrailEntry {
        Ref<SceneObject> object;
        std::vector<TrailPoint> points;
    };

    void Advance(double seconds);
    void Forget();
    [[nodiscard]] float WindUpFade(const WindUpEntry& entry) const noexcept;
    [[nodiscard]] float FlashShare(double until) const noexcept;

    Engine& engine;
    PresentationDef def;
    Random chance{0x7a95f1c3u};
    bool enabled = true;
    bool paced = false; // Pace() ran since the last render

    double now = 0.0;
    double stopUntil = 0.0; // the picture holds until then
    double slowUntil = -1.0;
    float slowRate = 1.0f;

    float shake = 0.0f;
    Vec3 shakePhase{0.0f}; // radians, drawn at each shake

    std::vector<FlashEntry> flashes;
    std::vector<WindUpEntry> windUps;
    std::vector<FloatingText> texts;
    std::vector<TrailEntry> trails;
    int killReward = 0;
    int reports = 0;
};

} // namespace engine
