// The player's character: the hand, the throws, the fatal blow and the win effects.
#include "game/characters/player.h"

#include "engine/anim/animation_controller.h"
#include "engine/assets/content.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/particle_system.h"
#include "engine/scene/scene_object.h"
#include "game/characters/hit_feel.h"
#include "game/characters/second_chance_request.h"
#include "game/records/bonuses_loader_config.h"
#include "game/records/character.h"
#include "game/records/links.h"
#include "game/weapons/weapon_double.h"
#include "game/weapons/weapon_logic.h"

namespace game {

namespace {

/// Throws are heard only when the saved preferences have the sound on.
bool SoundOn() {
    const SavedGame* save = SavedGame::current;
    return save && save->SoundOn();
}

/// The weapon the roulette's bonus hands out for this level, or nullptr.
WeaponData* BonusWeapon(engine::Engine& engine) {
    return WeaponOfBonus(engine, CurrentRouletteBonus());
}

} // namespace

Player* LevelPlayer() {
    const LevelEvents* level = LevelEvents::current;
    return level ? dynamic_cast<Player*>(level->PlayerCharacter()) : nullptr;
}

// ---------------------------------------------------------------- hooks

void Player::WhenCreated() {
    Current.Take(*this, GetEngine());
    restPose.clear();
    for (engine::RigidBody* body : Object().FindBehavioursInChildren<engine::RigidBody>(true)) {
        engine::SceneObject& part = body->Object();
        restPose.push_back(
            {engine::Ref<engine::SceneObject>(part), part.LocalPosition(), part.LocalRotation()});
    }
}

void Player::WhenDestroyed() {
    Current.Release(*this);
}

void Player::StartStep() {
    Human::StartStep();
    cam = Object().FindBehaviourInChildren<engine::Camera>();
    humanType = HumanType::Player;
    throwSource = Object().FindBehaviour<engine::AudioSource>();
}

void Player::FrameStep() {
    Human::FrameStep();
    // The second controller works on the same two values, so the player's value moves twice as
    // fast and the second controller sees it one step further on.
    AnimationSpeedControl(secondAnim.Get());
    SpawnWeapon();
}

void Player::Fields(engine::FieldVisitor& v) {
    Human::Fields(v);
    v.Field("secondAnim", secondAnim);
    v.Field("currentWeapon", currentWeapon);
    v.Field("weaponPosition", weaponPosition);
    v.Field("particlesWin", particlesWin);
}

WeaponDouble* Player::CurrentDoubleWeapon() const noexcept {
    return currentDoubleWeapon.Get();
}

// ---------------------------------------------------------------- the hand

namespace {

/// A fresh copy of `weapon`'s template in `hand` with the catalog's offset; nullptr (and an
/// error line) when the catalog entry or its template is unusable.
WeaponLogic* CreateInHand(engine::Engine& engine, const WeaponData* weapon,
                          engine::SceneObject* hand) {
    if (!weapon) {
        engine.GetLog().Error(
            "Player: no weapon to create; set currentWeapon or the progress record's weapon");
        return nullptr;
    }
    engine::SceneObject* copy =
        engine.Module<engine::Content>().CreateCopy(weapon->weaponPrefab, hand);
    if (!copy) return nullptr; // the error log says what was wrong with the template
    auto* logic = copy->FindBehaviour<WeaponLogic>();
    if (!logic) {
        engine.GetLog().Error("Player: weapon template '{}' of '{}' has no WeaponLogic on its root",
                              weapon->weaponPrefab.name, weapon->weaponName);
        copy->Destroy();
        return nullptr;
    }
    copy->SetLocalPosition(weapon->offset);
    copy->SetLocalRotation(engine::IdentityRotation); // the catalog's eulers are not applied
    return logic;
}

} // namespace

void Player::SpawnWeapon() {
    if (WeaponLogic* held = weaponInHands.Get()) {
        if (currentWeapon) held->Object().SetLocalPosition(currentWeapon->offset);
        return;
    }
    timer -= GetTime().DeltaTime();
    if (timer > 0.0f) return;

    if (WeaponData* bonus = BonusWeapon(GetEngine())) {
        currentWeapon.Set(bonus->weaponName, bonus); // a roulette bonus serves this level
    } else if (const GameRecords* core = GameRecords::current; core && core->Progress()) {
        currentWeapon = core->Progress()->currentWeapon;
    }
    WeaponLogic* created = CreateInHand(GetEngine(), currentWeapon.Get(), weaponPosition.Get());
    if (!created) {
        timer = 1.0f; // bad content: retry now and then rather than every frame
        return;
    }
    weaponInHands = created;
    timer = currentWeapon->timeBetweenShoots;
    if (LevelEvents* level = LevelEvents::current) level->PlayerWeaponJustSpawned();
}

void Player::ThrowWeapon(const engine::Vec3& pos, engine::SceneObject* hitTransform) {
    WeaponLogic* held = weaponInHands.Get();
    if (!held) return;
    if (anim) anim->SetTrigger("knife");
    held->target = pos;
    if (hitTransform)
        held->specificTarget = hitTransform; // recorded only: it still flies to the point
    throwPos = pos;
    throwWeaponPrepared = true;
    ThrowWeaponAnimationRequired();
}

void Player::ThrowWeaponSpecific(engine::SceneObject* pos, const engine::Vec3& hitPoint) {
    WeaponLogic* held = weaponInHands.Get();
    if (!pos || !held) return;
    if (anim) anim->SetTrigger("knife");
    held->SetSpecificTarget(*pos, hitPoint);
    throwPos = pos->Position();
    throwWeaponPrepared = true;
    ThrowWeaponAnimationRequired();
}

void Player::ThrowWeaponAnimationRequired() {
    GetLog().Info("{}", throwWeaponPrepared);
    if (!throwWeaponPrepared) return;
    if (WeaponLogic* held = weaponInHands.Get()) {
        held->throwRequired = true;
        Throw(throwPos);
    }
    throwWeaponPrepared = false;
}

void Player::Throw(const engine::Vec3& pos) {
    WeaponLogic& weapon = *weaponInHands;
    if (SoundOn() && throwSource) throwSource->Play();

    engine::SceneObject& thrown = weapon.Object();
    currentDoubleWeapon = weapon.weaponDouble;
    if (WeaponDouble* pair = currentDoubleWeapon.Get()) {
        if (engine::SceneObject* hand = thrown.Parent()) pair->ThrowFirstWeapon(*hand);
    }
    thrown.SetParent(nullptr, true);
    if (currentWeapon) weapon.damage = currentWeapon->damage;
    weapon.speed = weapon.throwSpeed; // the template's: 85 unless it is a quicker throw
    // The weapon models are authored for this quarter turn about their forward axis.
    thrown.SetRotation(engine::LookRotation(pos - thrown.Position(), engine::WorldUp) *
                       engine::EulerDegrees(engine::Vec3(0.0f, 0.0f, -90.0f)));
    currentDoubleWeapon = weapon.weaponDouble;
    weaponInHands.Reset();

    StartRoutine(DoubleThrowKnife(engine::Ref<WeaponLogic>(weapon), pos));
}

engine::Routine Player::DoubleThrowKnife(engine::Ref<WeaponLogic> firstWeaponLogic,
                                         engine::Vec3 targetPos) {
    const WeaponLogic* first = firstWeaponLogic.Get();
    if (!first) co_return;
    // A pair always sends its second blade after the first; the roulette's dual-knife bonus
    // gives a single weapon the same follow-up.
    const WeaponDouble* pair = first->weaponDouble.Get();
    if (!pair && CurrentRouletteBonus() != BonusType::dualKnife) co_return;
    // The blade the pair left in the hand, held here rather than through the pair: the first
    // blade (and the pair on it) may be gone by the follow-up, and a quicker throw replaces
    // currentDoubleWeapon.
    const engine::Ref<engine::SceneObject> bladeInHand = pair ? pair->SecondWeapon() : nullptr;
    const engine::Vec3 position = first->Object().Position();
    const engine::Vec3 scale = first->Object().LocalScale();
    const float flightSpeed = first->speed;
    const engine::Quat rotation = first->Object().Rotation();
    // A pair that seeks sends its second blade at another enemy near the first's point; the
    // one the first flies at is left to it.
    const float seekRadius = pair ? pair->seekRadius : 0.0f;
    const engine::SceneObject* firstAt = first->specificTarget.Get();
    const engine::Ref<Character> firstEnemy(firstAt ? FindCharacter(*firstAt) : nullptr);

    co_await engine::GameSeconds{pair ? pair->followUpDelay : DoubleThrowDelay};

    if (engine::SceneObject* blade = bladeInHand.Get()) WeaponDouble::Remove(*blade);
    if (!currentWeapon) co_return;
    engine::SceneObject* copy =
        GetEngine().Module<engine::Content>().CreateCopy(currentWeapon->weaponPrefab);
    WeaponLogic* second = copy ? copy->FindBehaviour<WeaponLogic>() : nullptr;
    if (!second) co_return;
    // A copy of a pair brings a second blade of its own: one blade flies per follow-up.
    if (WeaponDouble* own = second->weaponDouble.Get()) own->ThrowSecondWeapon();
    second->UnsetSpecific();
    const engine::Vec3 from = weaponPosition ? weaponPosition->Position() : Object().Position();
    second->target = targetPos + DoubleThrowReach * engine::NormalizedOrZero(targetPos - from);
    second->speed = flightSpeed;
    engine::Quat heading = rotation;
    if (engine::Collider* neighbour =
            NearestOtherEnemyPart(GetEngine(), targetPos, seekRadius, firstEnemy.Get())) {
        const engine::Vec3 at = neighbour->WorldCenter();
        second->SetSpecificTarget(neighbour->Object(), at);
        // Turned towards it as a release turns a blade towards its point.
        heading = engine::LookRotation(at - position, engine::WorldUp) *
                  engine::EulerDegrees(engine::Vec3(0.0f, 0.0f, -90.0f));
    }
    copy->SetPositionAndRotation(position, heading);
    second->DelayedScaleSet(scale);
    second->throwRequired = true; // its damage stays the template's
}

void Player::UpdateWeaponInHands() {
    if (WeaponData* bonus = BonusWeapon(GetEngine())) currentWeapon.Set(bonus->weaponName, bonus);
    WeaponLogic* held = weaponInHands.Get();
    if (!held) {
        // An empty hand (just after a throw) gets the new weapon at once.
        weaponInHands = CreateInHand(GetEngine(), currentWeapon.Get(), weaponPosition.Get());
        return;
    }
    engine::SceneObject& old = held->Object();
    engine::SceneObject* parent = old.Parent();
    const engine::Vec3 position = old.Position();
    const engine::Quat rotation = old.Rotation();
    old.Destroy();

    WeaponLogic* rebuilt = CreateInHand(GetEngine(), currentWeapon.Get(), weaponPosition.Get());
    weaponInHands = rebuilt;
    if (!rebuilt) return;
    rebuilt->Object().SetParent(parent, true);
    rebuilt->Object().SetPositionAndRotation(position, rotation);
}

// ---------------------------------------------------------------- life and win

void Player::GetDamageAndCheckAlive(float /*damage*/, engine::SceneObject* weaponObj,
                                    bool /*headshot*/, const engine::Vec3& /*forceDirection*/) {
    if (!alive) return;
    // A late blast after the level's end (a charge set off by a weapon still in flight) must not
    // freeze time behind the finish or failed screen.
    if (const LevelEvents* level = LevelEvents::current; level && level->LevelHasEnded()) return;
    engine::Engine& engine = GetEngine();
    engine.GetTime().SetTimeScale(0.0f);
    const engine::Ref<Player> self(this);
    const engine::Ref<engine::SceneObject> weapon(weaponObj);
    if (!down) ShowStruck(Object(), PlayerBlowShake); // not again for the blows that follow
    FallBack();
    AskForSecondChance(
        FatalHit{true, engine::Ref<engine::SceneObject>(Object())},
        [self, &engine] {
            engine.GetTime().SetTimeScale(1.0f);
            if (LevelEvents* level = LevelEvents::current) level->Lose();
            if (Player* player = self.Get()) player->alive = false;
        },
        [self, weapon, &engine] {
            if (engine::SceneObject* hit = weapon.Get()) hit->Destroy();
            engine.GetTime().SetTimeScale(1.0f);
            if (Player* player = self.Get()) player->StandUp();
        });
}

// ---------------------------------------------------------------- struck down

void Player::PartsTakePart(bool value) {
    for (const RestPlacement& rest : restPose) {
        engine::SceneObject* part = rest.part.Get();
        if (!part) continue;
        for (const auto& behaviour : part->Behaviours()) {
            if (auto* collider = dynamic_cast<engine::Collider*>(behaviour.get()))
                collider->SetEnabled(value);
        }
    }
}

void Player::FallBack() {
    if (down) return; // the blows that follow while the window is open
    down = true;
    PartsTakePart(true);
    if (anim) anim->SetEnabled(false);
    engine::SceneObject& self = Object();
    if (engine::RigidBody* torso = self.FindBehaviourInChildren<engine::RigidBody>()) {
        torso->AddImpulse(FallUpwardImpulse * self.Up() - FallBackImpulse * self.Forward());
    }
    StartRoutine(FallWhileFrozen());
}

engine::Routine Player::FallWhileFrozen() {
    engine::PhysicsWorld& physics = GetEngine().Module<engine::PhysicsWorld>();
    double owed = 0.0; // real seconds not yet stepped
    while (down) {
        co_await engine::NextFrame{};
        const engine::Time& time = GetTime();
        if (time.TimeScale() > 0.0f) { // the game's own steps move the parts
            owed = 0.0;
            continue;
        }
        std::vector<engine::RigidBody*> parts;
        for (const RestPlacement& rest : restPose) {
            if (engine::SceneObject* part = rest.part.Get())
                parts.push_back(part->FindBehaviour<engine::RigidBody>());
        }
        owed += time.UnscaledDeltaTime();
        for (; owed >= time.FixedStep(); owed -= time.FixedStep())
            physics.StepAlone(parts, time.FixedStep());
    }
}

void Player::StandUp() {
    if (!down) return;
    down = false;
    for (const RestPlacement& rest : restPose) {
        engine::SceneObject* part = rest.part.Get();
        if (!part) continue;
        part->SetLocalPosition(rest.position);
        part->SetLocalRotation(rest.rotation);
        if (auto* body = part->FindBehaviour<engine::RigidBody>()) {
            body->SetVelocity(engine::Vec3(0.0f));
            body->SetAngularVelocity(engine::Vec3(0.0f));
        }
    }
    PartsTakePart(false);
    if (anim) anim->SetEnabled(true);
}

void Player::InitParticleShoot() {
    for (const engine::Ref<engine::ParticleSystem>& effect : particlesWin) {
        if (engine::ParticleSystem* system = effect.Get()) system->Play();
    }
}

} // namespace game
