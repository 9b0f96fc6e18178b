#pragma once
// The clocks of one Engine: game time (scaled by the time scale), real time (unscaled), the frame
// time and the fixed physics step. Only the Engine advances them.

#include <cstdint>

namespace engine {

class Time {
public:
    // --- this frame ---
    /// Seconds of game time this frame; inside the physics phase, the fixed step.
    [[nodiscard]] float DeltaTime() const noexcept { return inPhysicsStep ? fixedStep : deltaTime; }
    /// Seconds of real time this frame, unaffected by the time scale.
    [[nodiscard]] float UnscaledDeltaTime() const noexcept { return unscaledDeltaTime; }
    /// Number of frames begun since the engine started (the first frame is 1).
    [[nodiscard]] std::uint64_t FrameCount() const noexcept { return frameCount; }

    // --- since start ---
    /// Game seconds since start at the beginning of this frame; inside the physics phase, the
    /// game time of the step being run.
    [[nodiscard]] double GameTime() const noexcept {
        return inPhysicsStep ? physicsTime : gameTime;
    }
    /// Real seconds since start at the beginning of this frame.
    [[nodiscard]] double RealTime() const noexcept { return realTime; }

    // --- settings ---
    [[nodiscard]] float FixedStep() const noexcept { return fixedStep; }
    [[nodiscard]] float TimeScale() const noexcept { return timeScale; }
    /// Scales game time; 0 freezes it (no physics steps, game-second waits stand still).
    void SetTimeScale(float scale) noexcept { timeScale = scale < 0.0f ? 0.0f : scale; }
    [[nodiscard]] bool InPhysicsStep() const noexcept { return inPhysicsStep; }

private:
    friend class Engine;

    float deltaTime = 0.0f; // scaled
    float unscaledDeltaTime = 0.0f;
    float fixedStep = 0.02f;
    float timeScale = 1.0f;
    double gameTime = 0.0;
    double realTime = 0.0;
    double physicsTime = 0.0;        // game time of the last physics step begun
    double physicsAccumulator = 0.0; // game time not yet covered by physics steps
    std::uint64_t frameCount = 0;
    bool inPhysicsStep = false;
};

} // namespace engine
