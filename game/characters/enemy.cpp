// The enemy: approach, blow, the fall and side checks, death with the gun drop and the voxel
// burst.
#include "game/characters/enemy.h"

#include "engine/anim/animation_controller.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/characters/hit_feel.h"
#include "game/characters/player.h"
#include "game/records/links.h"
#include "game/voxel/explosion_components.h"

#include <algorithm>

namespace game {

namespace {

/// The object whose height is watched: the main collider's, or the enemy's own without one.
const engine::SceneObject& Watched(const Enemy& enemy) {
    return enemy.mainCollider ? enemy.mainCollider->Object() : enemy.Object();
}

} // namespace

// ---------------------------------------------------------------- hooks

void Enemy::StartStep() {
    alive = true;
    health = maxHealth;
    humanType = HumanType::Enemy;
    myDefaultY = Watched(*this).Position().y;
}

void Enemy::FrameStep() {
    AnimationSpeedControl(anim.Get());
    HeightControl();
    MoveToPlayerAndAttack();
}

void Enemy::Fields(engine::FieldVisitor& v) {
    Human::Fields(v);
    v.Field("attackDamage", attackDamage);
    v.Field("attackSpeed", attackSpeed);
    v.Field("mainCollider", mainCollider);
    v.Field("entityCubeDeathModel", entityCubeDeathModel);
    v.Field("offset", offset);
    v.Field("myGun", myGun);
    v.Field("bodyExplodeScript", bodyExplodeScript);
    v.Field("windUpArm", windUpArm);
    v.Field("dodgeWidth", dodgeWidth);
    v.Field("dodgePeriod", dodgePeriod);
    if (dodgeWidth < 0.0f) v.Refuse("dodgeWidth", "expected units of 0 (walking straight) or more");
    if (dodgePeriod <= 0.0f) v.Refuse("dodgePeriod", "expected seconds above 0");
}

// ---------------------------------------------------------------- each frame

void Enemy::HeightControl() {
    if (alive && Watched(*this).Position().y + FallDepth < myDefaultY) {
        GetDamageAndCheckAlive(InstantKillDamage, nullptr, false, engine::Vec3(0.0f));
    }
}

void Enemy::MoveToPlayerAndAttack() {
    if (!alive || wasHit) {
        inMove = false;
        return;
    }
    LevelEvents* level = LevelEvents::current;
    Player* player = LevelPlayer();
    if (level && playerInRange && player) {
        // The enemy walks on its own ground level.
        engine::Vec3 goal = player->Object().Position();
        goal.y = Object().Position().y;
        if (StepTowards(goal)) {
            inMove = false;
            SetAnimationSpeed(0.0f);
            AttackPlayer();
        } else {
            inMove = true;
            SetAnimationSpeed(0.5f);
        }
    }
    // An enemy that got past the player (higher x) dies at once; the level hears of it twice.
    if (level && player && player->Object().Position().x < Object().Position().x) {
        GetLog().Info("height");
        GetDamageAndCheckAlive(InstantKillDamage, nullptr, false, engine::Vec3(0.0f));
        level->CalculateKills(this);
    }
}

bool Enemy::StepTowards(const engine::Vec3& goal) {
    if (dodgeWidth <= 0.0f) return MoveToPosition(goal, speed, distanceRangeMove);
    // The walk itself runs on the straight line; the sidestep is laid over it each frame.
    engine::SceneObject& self = Object();
    const engine::Vec3 base = self.Position() - dodgeShift;
    self.SetPosition(base);
    const engine::Vec3 toGoal = goal - base;
    const float distance = glm::length(toGoal);
    // Full width until a few units short of reach, none at reach: the blow still lands.
    constexpr float FadeUnits = 3.0f;
    const float share = std::clamp((distance - distanceRangeMove) / FadeUnits, 0.0f, 1.0f);
    const bool reached = MoveToPosition(goal, speed, distanceRangeMove);
    dodgeShift = engine::Vec3(0.0f);
    if (share > 0.0f) {
        dodgeClock += GetTime().DeltaTime();
        constexpr float TwoPi = 6.2831853f;
        const engine::Vec3 aside = engine::Vec3(-toGoal.z, 0.0f, toGoal.x) / distance;
        dodgeShift = aside * (engine::Sin(TwoPi * dodgeClock / dodgePeriod) * dodgeWidth * share);
    }
    self.SetPosition(self.Position() + dodgeShift);
    return reached;
}

void Enemy::AttackPlayer() {
    Player* player = LevelPlayer();
    if (!player || !player->alive) return;
    // Behind the finish or failed screen a blow would freeze time and ask for a second chance
    // in a level that is over.
    if (const LevelEvents* level = LevelEvents::current; level && level->LevelHasEnded()) return;
    // The wind-up's length is the time to the blow as the level set it up (a wave may set it).
    if (strikeSeconds <= 0.0f) strikeSeconds = attackSpeed;
    attackSpeed -= GetTime().DeltaTime();
    ShowWindUp(Object(), windUpArm.Get(),
               strikeSeconds > 0.0f ? 1.0f - attackSpeed / strikeSeconds : 1.0f);
    if (attackSpeed <= 0.0f)
        player->GetDamageAndCheckAlive(InstantKillDamage, nullptr, false, engine::Vec3(0.0f));
}

// ---------------------------------------------------------------- death

void Enemy::GetDamageAndCheckAlive(float damage, engine::SceneObject* weaponObj, bool headshot,
                                   const engine::Vec3& forceDirection) {
    // The base version ends the life on every call, so no hit is survived.
    Human::GetDamageAndCheckAlive(damage, weaponObj, headshot, forceDirection);
    if (wasDead) return;
    ReleaseGun();
    wasDead = true;
    ++GameplayAnalytics::Instance(GetEngine()).enemiesKilledOnLevel;
    GetEngine().Module<engine::AudioModule>().PlayNamed("kill");
    const engine::Vec3 blow = BlowDirection(headshot, forceDirection);
    Explode(blow);
    ShowKill(Object());
    Object().Destroy(); // with everything attached, weapons stuck in it included
}

void Enemy::ReleaseGun() {
    engine::RigidBody* gun = myGun.Get();
    if (!gun) return;
    gun->Object().SetParent(nullptr, true);
    gun->SetKinematic(false);
}

engine::Vec3 Enemy::BlowDirection(bool headshot, const engine::Vec3& forceDirection) const {
    // A headshot's force points from the struck spot back to the weapon: the blow went the other
    // way.
    engine::Vec3 blow = -forceDirection;
    if (!headshot || glm::dot(blow, blow) < 1e-8f) {
        const Player* player = LevelPlayer();
        blow = player ? Object().Position() - player->Object().Position() : engine::Vec3(0.0f);
    }
    blow.y = 0.0f;
    return engine::NormalizedOrZero(blow);
}

void Enemy::Explode(const engine::Vec3& blow) {
    // The voxel figure takes the animated body's heading and height.
    const engine::SceneObject& body = anim ? anim->Object() : Object();
    ExplosionEvent request;
    request.IsCivilian = false;
    request.Position = Object().Position() + offset;
    request.RotationY = body.EulerAngles().y + VoxelHeadingTurn;
    request.Scale = body.LossyScale().y;
    request.BlowDirection = blow;
    RequestExplosion(GetEngine().Module<engine::EntityWorldModule>().GetWorld(), request);
}

} // namespace game
