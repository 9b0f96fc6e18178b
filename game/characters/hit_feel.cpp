// The game's side of the hit feel: which effect each event gets, and how strong.
#include "game/characters/hit_feel.h"

#include "engine/core/engine.h"
#include "engine/render_data/presentation.h"
#include "engine/scene/scene_object.h"

#include <string>

namespace game {

namespace {
// Turns kills, wave ends, hits, wind-ups and blasts into requests to the engine's presentation
// module, looked up through the given object's engine on each call. No state is kept here between
// calls.
engine::Presentation& PresentationOf(const engine::SceneObject& object) {
    return object.GetEngine().Module<engine::Presentation>();
}
} // namespace

// Needs the body still in place, since its position and its flash are used; the enemy calls this
// before destroying its object.
void ShowKill(engine::SceneObject& body) {
    engine::Presentation& presentation = PresentationOf(body);
    const engine::Vec3 at = body.Position();
    presentation.HitStop(KillHitStopSeconds);
    presentation.Flash(body); // drawn once more, white, in the frame it bursts
    // Centred 0.9 above the origin with radius 1.4, the flash reaches from 0.5 below it to 2.3
    // above.
    presentation.FlashAt(at + engine::Vec3(0.0f, 0.9f, 0.0f), BurstFlashRadius);
    presentation.Shake(KillShake);
    // A reward of 25 floats "+25"; zero or less shows no text.
    if (const int money = presentation.KillReward(); money > 0)
        presentation.FloatText(at + engine::Vec3(0.0f, MoneyTextHeight, 0.0f),
                               "+" + std::to_string(money));
}

void ShowWaveCleared(engine::SceneObject& anyObject) {
    // The object only leads to the engine.
    PresentationOf(anyObject).SlowMotion(WaveEndSlowRate, WaveEndSlowSeconds);
}

void ShowStruck(engine::SceneObject& body, float shake) {
    engine::Presentation& presentation = PresentationOf(body);
    presentation.Flash(body);
    presentation.Shake(shake);
}

void ShowWindUp(engine::SceneObject& body, engine::SceneObject* arm, float share) {
    PresentationOf(body).WindUp(body, arm, share);
}

void ShowBlast(engine::SceneObject& anyObject) {
    PresentationOf(anyObject).Shake(BlastShake);
}

} // namespace game
