// The hostage: fear, relief and the fatal hit with its second chance.
#include "game/characters/hostage.h"

#include "engine/anim/animation_controller.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "game/characters/hit_feel.h"
#include "game/characters/second_chance_request.h"
#include "game/records/links.h"

namespace game {

void Hostage::StartStep() {
    alive = true;
    humanType = HumanType::Hostage;
    health = maxHealth;
    home = Object().Position();
}

void Hostage::FrameStep() {
    AnimationSpeedControl(anim.Get()); // a dead hostage's value settles too
    if (!alive) return;
    Pace();
    if (isFree) {
        FreeAction();
    } else {
        FearAction();
    }
}

void Hostage::Fields(engine::FieldVisitor& v) {
    Human::Fields(v);
    v.Field("runOutPosition", runOutPosition);
    v.Field("paceTo", paceTo);
    v.Field("paceSpeed", paceSpeed);
    if (paceSpeed <= 0.0f) v.Refuse("paceSpeed", "expected units per second above 0");
}

void Hostage::Pace() {
    const bool walks = paceTo && playerInRange && !isFree && !evacuation;
    if (!walks) {
        if (pacing) SetAnimationSpeed(0.0f);
        pacing = false;
        return;
    }
    pacing = true;
    SetAnimationSpeed(0.5f);
    constexpr float Arrived = 0.05f;
    if (MoveToPosition(pacingOut ? paceTo->Position() : home, paceSpeed, Arrived))
        pacingOut = !pacingOut;
}

void Hostage::FearAction() {
    if (playerInRange && !actEnded) {
        SpawnEmoji("abuse");
        actEnded = true;
    }
}

void Hostage::FreeAction() {
    if (!actEnded) {
        SpawnEmoji("free");
        actEnded = true;
    }
}

void Hostage::GetDamageAndCheckAlive(float /*damage*/, engine::SceneObject* weaponObj,
                                     bool /*headshot*/, const engine::Vec3& /*forceDirection*/) {
    // A weapon still in flight may reach a hostage that is being flown out, or one of a level
    // already lost; the level's result is settled, so the hit neither freezes nor kills.
    const LevelEvents* level = LevelEvents::current;
    if (!alive || evacuation || (level && level->LevelHasEnded())) return;
    engine::Engine& engine = GetEngine();
    engine.GetTime().SetTimeScale(0.0f);
    ShowStruck(Object(), HostageHitShake);
    engine.Module<engine::AudioModule>().PlayNamed("hostageHit");
    // The window may outlive this hostage (its scene unloaded): the outcomes check it is there.
    const engine::Ref<Hostage> self(this);
    const engine::Ref<engine::SceneObject> weapon(weaponObj);
    AskForSecondChance(
        FatalHit{false, engine::Ref<engine::SceneObject>(Object())},
        [self, &engine] {
            engine.GetTime().SetTimeScale(1.0f);
            if (Hostage* hostage = self.Get()) hostage->Die();
        },
        [weapon, &engine] {
            if (engine::SceneObject* hit = weapon.Get()) hit->Destroy();
            engine.GetTime().SetTimeScale(1.0f);
        });
}

void Hostage::Die() {
    DeathMaterialSet();
    LieDown();
    // The loss is reported while the hostage still counts as alive; the emoji and the flag follow.
    if (LevelEvents* level = LevelEvents::current) level->CalculateKills(this);
    SpawnEmoji("death");
    alive = false;
}

} // namespace game
