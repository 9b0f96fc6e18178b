// The thrown weapon: flight, contacts, sticking and the hit effect.
#include "game/weapons/weapon_logic.h"

#include "engine/assets/content.h"
#include "engine/assets/content_check.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render_data/presentation.h"
#include "engine/scene/scene_object.h"
#include "game/records/character.h"
#include "game/records/links.h"
#include "game/weapons/death_blow.h"
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_double.h"
#include "sdk/services/platform_services.h"

namespace game {

namespace {

/// The player's character of the loaded level, if any.
const Character* LevelPlayer() {
    const LevelEvents* level = LevelEvents::current;
    return level ? level->PlayerCharacter() : nullptr;
}

/// A hostage on `object` or its nearest parent that has one.
const Character* FindHostage(const engine::SceneObject& object) {
    return FindCharacterInParents(object, [](const Character& c) { return c.IsHostage(); });
}

} // namespace

// ---------------------------------------------------------------- hooks

void WeaponLogic::StartStep() {
    Object().SetLocalScale(engine::Vec3(1.0f));
    child = Object().ChildCount() > 0 ? &Object().Child(0) : nullptr;
}

void WeaponLogic::FrameStep() {
    if (ended || !throwRequired) return;
    Throw();
    // Looks only: the view draws a trail behind a weapon in flight.
    if (!ended) GetEngine().Module<engine::Presentation>().Trail(Object(), Object().Position());
}

void WeaponLogic::Fields(engine::FieldVisitor& v) {
    v.Field("particle", particle);
    v.Field("speed", speed);
    v.Field("weaponDouble", weaponDouble);
    v.Field("throwSpeed", throwSpeed);
    v.Field("pierce", pierce);
    v.Field("spinSpeed", spinSpeed);
    v.Field("spinAxis", spinAxis);
}

void WeaponLogic::CheckBuilt(engine::ContentCheck& check) const {
    if (!(throwSpeed > 0.0f))
        check.Refuse("throwSpeed", "expected a speed above 0 units per second: a weapon thrown "
                                   "at 0 would hang in front of the hand");
    if (pierce < 0) check.Refuse("pierce", "expected 0 or more enemies to pass through");
    if (spinSpeed != 0.0f && glm::length(spinAxis) < 1e-6f)
        check.Refuse("spinAxis", "expected an axis of some length to spin about (or a "
                                 "spinSpeed of 0 for a weapon that does not turn)");
}

// ---------------------------------------------------------------- targets

void WeaponLogic::SetSpecificTarget(engine::SceneObject& tg, const engine::Vec3& hitPoint) {
    specificTarget = &tg;
    hit = hitPoint;
    // The weapon flies at the struck spot of the part and follows it there: a bone's origin is
    // its joint, where the weapon would meet the neighbouring part as often as the struck one.
    hitOnPart = tg.InverseTransformPoint(hitPoint);
    isSpecific = true;
    aimPoint = hitPoint;
}

void WeaponLogic::UnsetSpecific() {
    specificTarget.Reset();
    isSpecific = false;
}

void WeaponLogic::DelayedScaleSet(const engine::Vec3& setScale) {
    StartRoutine(DelayScaleRoutine(setScale));
}

engine::Routine WeaponLogic::DelayScaleRoutine(engine::Vec3 setScale) {
    co_await engine::EndOfFrame{};
    Object().SetLocalScale(setScale);
}

// ---------------------------------------------------------------- flight

void WeaponLogic::Throw() {
    engine::SceneObject& self = Object();
    if (isSpecific && specificTarget.IsGone() && !ended) {
        // The body part went with its character (killed by an earlier throw, say). Left in the
        // air the weapon would strike whoever walked into it for the rest of the level: it goes
        // on to the point it was flying at, as a point throw, and goes as any arrived weapon.
        isSpecific = false;
        target = aimPoint;
    }
    if (isSpecific) {
        engine::SceneObject* part = specificTarget.Get();
        if (ended || !part) return;
        aimPoint = part->TransformPoint(hitOnPart);
        // The flight normally ends at the first trigger contact with the character. Without
        // one it ends at the struck spot, where the part is now (a part that walked away from
        // where it was struck would otherwise hold the weapon in the air for good). The struck
        // spot lies on the part's collider, so the weapon waits there through one physics step:
        // arriving in the same frame as it enters the collider must not take the contact's
        // place.
        const engine::Vec3 here = self.Position();
        const bool near = glm::distance(here, aimPoint) <= ArrivalDistance;
        if (!near) {
            reachedAtStep = 0;
            MoveToPos(aimPoint);
            return;
        }
        const std::uint64_t step = GetEngine().PhysicsStepCount();
        if (reachedAtStep == 0) reachedAtStep = step + 1; // +1: zero means "not there yet"
        if (step + 1 <= reachedAtStep) {
            MoveToPos(aimPoint);
            return;
        }
        self.SetParent(part, true);
        FinishFlight();
        return;
    }
    if (engine::ApproximatelyEqual(target, engine::Vec3(0.0f)) || ended) return;
    if (glm::distance(self.Position(), target) > ArrivalDistance) {
        MoveToPos(target);
        return;
    }
    self.Translate(engine::WorldUp);
    FinishFlight();
}

void WeaponLogic::FinishFlight() {
    Object().Destroy(RemoveAfterSeconds);
    if (TNTGrenade* grenade = Object().FindBehaviour<TNTGrenade>()) grenade->Blow();
    ended = true;
}

void WeaponLogic::MoveToPos(const engine::Vec3& pos) {
    const float dt = GetTime().DeltaTime();
    if (engine::SceneObject* model = child.Get()) {
        // A turn about the parent's axis: by default its vertical one, which the release's
        // quarter turn lays across the flight, so a blade tumbles end over end.
        model->SetLocalRotation(engine::AngleAxis(spinSpeed * dt, spinAxis) *
                                model->LocalRotation());
    }
    Object().SetPosition(engine::MoveTowards(Object().Position(), pos, speed * dt));
}

// ---------------------------------------------------------------- contacts

void WeaponLogic::WhenTriggerEntered(engine::Collider& other) {
    // The weapon in the hand is carried past pits, charges and hostages; it touches only once
    // released.
    if (!throwRequired) return;
    engine::SceneObject& self = Object();
    engine::SceneObject& touched = other.Object();
    // Nor is it touched: a follow-up blade leaving the hand after the hand has refilled would
    // otherwise strike the player's character through the weapon held there, and stick in it.
    if (const WeaponLogic* held = touched.FindBehaviour<WeaponLogic>();
        held && !held->throwRequired)
        return;

    // Explosives first; the blast destroys this weapon at the end of the frame.
    if (TNTLogic* charge = touched.FindBehaviour<TNTLogic>()) {
        charge->Blow();
        self.Destroy();
        return;
    }
    if (TNTGrenade* grenade = self.FindBehaviour<TNTGrenade>()) grenade->Blow();
    if (TNTLogic* own = self.FindBehaviour<TNTLogic>(); own && !FindHostage(touched)) {
        own->Blow();
        self.Destroy();
        return;
    }
    if (ended) return;

    if (Character* hitted = FindCharacter(touched)) {
        // Another part of an enemy this blade has just passed through is no second blow.
        for (const engine::Ref<Character>& passed : struck) {
            if (passed.Get() == hitted) return;
        }
        const Character* player = LevelPlayer();
        const engine::Vec3 back = player ? player->Object().Forward() / 10.0f : engine::Vec3(0.0f);
        SpawnHitParticle(self.Position() - back);
        if (GameRecords::current) // haptics belong to the whole game, not a level run alone
            GetEngine().Module<sdk::PlatformServices>().GetHaptics().PulseMediumImpact();
        const SavedGame* save = SavedGame::current;
        if (!save || save->SoundOn()) {
            if (engine::AudioSource* sound = self.FindBehaviour<engine::AudioSource>())
                sound->Play();
        }
        if (LevelEvents* level = LevelEvents::current) level->HumanWeaponHitEmoji(*hitted);
        if (hitted->Kind() != HumanType::Player) {
            if (touched.FindBehaviour<DeathBlow>()) {
                hitted->GetDamageAndCheckAlive(Character::InstantKillDamage, nullptr, true,
                                               self.Position() - touched.Position());
            } else {
                hitted->GetDamageAndCheckAlive(damage, nullptr, false, engine::Vec3(0.0f));
            }
        }
        // A piercing blade goes on through enemies; a hostage or the player's character stops
        // it, as a plain blade.
        if (hitted->Kind() == HumanType::Enemy && Pierced() < pierce) {
            FlyOnThrough(*hitted);
            return;
        }
        EndLogic(touched);
        return;
    }

    // A loose object with a body of its own is knocked away; anything else is flown through.
    if (!touched.HasTag("Active")) return;
    engine::RigidBody* body = touched.FindBehaviour<engine::RigidBody>();
    if (!body) return;
    body->AddImpulse(KnockImpulse * self.Forward());
    EndLogic(touched);
}

void WeaponLogic::WhenCollided(engine::SceneObject& other) {
    if (!throwRequired || FindHostage(other)) return; // held in the hand: touches nothing
    engine::SceneObject& self = Object();
    if (TNTLogic* own = self.FindBehaviour<TNTLogic>()) {
        own->Blow();
        self.Destroy();
    }
    if (TNTGrenade* grenade = self.FindBehaviour<TNTGrenade>()) grenade->Blow();
    if (TNTLogic* charge = other.FindBehaviour<TNTLogic>()) {
        charge->Blow();
        self.Destroy();
    }
}

void WeaponLogic::EndLogic(engine::SceneObject& g) {
    engine::SceneObject& self = Object();
    for (const auto& behaviour : self.Behaviours()) {
        if (auto* collider = dynamic_cast<engine::Collider*>(behaviour.get()))
            collider->SetEnabled(false);
    }
    self.SetParent(&g, true);
    ended = true;
}

void WeaponLogic::FlyOnThrough(Character& passed) {
    struck.emplace_back(passed);
    // Released looking at its point, the weapon's forward axis is its line of flight.
    const engine::SceneObject& self = Object();
    target = self.Position() + PierceReach * self.Forward();
    UnsetSpecific();
    reachedAtStep = 0;
}

void WeaponLogic::SpawnHitParticle(const engine::Vec3& hitPos) {
    if (particle.IsEmpty()) return;
    const Character* player = LevelPlayer();
    const engine::Quat facing =
        player ? engine::LookRotation(hitPos - player->Object().Position(), engine::WorldUp)
               : engine::IdentityRotation;
    GetEngine().Module<engine::Content>().CreateCopy(particle, hitPos, facing);
}

} // namespace game
