#pragma once
// What a player sees when a blow lands or is coming: the game's characters report here, and the
// engine's presentation (engine/render_data/presentation.h) shows it. Looks only: nothing here
// changes the game, its clocks or its random sequence.

namespace engine {
class SceneObject;
}

namespace game {

// --- the sizes of the feel ---
inline constexpr float KillHitStopSeconds = 0.065f; ///< the picture holds on each kill
inline constexpr float KillShake = 0.3f;            ///< of the presentation's full shake
inline constexpr float BlastShake = 0.6f;
inline constexpr float PlayerBlowShake = 1.0f;
inline constexpr float HostageHitShake = 0.35f;
inline constexpr float WaveEndSlowRate = 0.3f;    ///< the game's speed on a wave's last kill
inline constexpr float WaveEndSlowSeconds = 0.6f; ///< real seconds of it
inline constexpr float BurstFlashRadius = 1.4f;   ///< units around the body: its cubes flash
inline constexpr float MoneyTextHeight = 2.1f;    ///< units above the body's origin

/// An enemy was killed at `body`: the impact hold, the white flash on it and its cubes, the
/// shake and the kill's money rising.
void ShowKill(engine::SceneObject& body);
/// The last enemy of a wave was killed: slow motion.
void ShowWaveCleared(engine::SceneObject& anyObject);
/// A character that lives on was struck (a hostage, the player's character): flash and shake.
void ShowStruck(engine::SceneObject& body, float shake);
/// `body` stands within reach, `share` of its strike time gone; `arm` (may be null) is raised.
void ShowWindUp(engine::SceneObject& body, engine::SceneObject* arm, float share);
/// A blast went off.
void ShowBlast(engine::SceneObject& anyObject);

} // namespace game
