// Runs one level scene: set-up, the per-frame level step, taps, death reports and the level end.
#include "game/level/level_controller.h"

#include "engine/anim/animation_controller.h"
#include "engine/assets/content.h"
#include "engine/assets/content_check.h"
#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/presentation.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_module.h"
#include "game/characters/enemy.h"
#include "game/characters/hit_feel.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/level/gameplay_camera.h"
#include "game/level/rescue_helicopter.h"

#include <algorithm>

namespace game {

namespace {

constexpr float MovePointRange = 1.0f;       ///< arrival distance at a move point, units
constexpr float TurnRate = 2.0f;             ///< blend factor per second towards the enemies
constexpr float SkyDistance = 1000.0f;       ///< a tap on the sky throws this far along the ray
constexpr float EvacuationWalkFactor = 6.0f; ///< hostages walk to the flight start this much faster
constexpr float EvacuationRange = 0.15f;     ///< arrival distance at the flight start, units
constexpr float EvacuationFlightSpeed = 1.5f; ///< growth of the flight parameter per second
constexpr float CenterShare = 0.7f;           ///< how far across the enemies' box the player looks
constexpr float ClimbReach = 1.4f; ///< a climbing hostage ends with its head and hands in the cabin
constexpr float ClimbGrip = 5.0f;  ///< how fast (in shares of the climb) it moves onto the rope
constexpr int KilledEmojiEvery = 3;
constexpr int HitEmojiEvery = 5;
constexpr int BullyEmojiEvery = 4;

} // namespace

// ---------------------------------------------------------------- set-up

void LevelController::WhenCreated() {
    instance.Take(*this, GetEngine());
    LevelEvents::current.Take(*this, GetEngine());
    startGame = false;
    // Kills before the start (set-up's side and fall checks) show no money: the game core sets
    // the level's share per kill as it starts.
    GetEngine().Module<engine::Presentation>().SetKillReward(0);
    if (const GameRecords* core = GameRecords::current; core && core->Progress())
        currentLevel = core->Progress()->currentLevelInWorld;
    CalculateEnemiesOnLevel();

    Level& pattern = CurrentPattern();
    if (player && pattern.startPosition) {
        player->Object().SetPosition(pattern.startPosition->Position());
        player->Object().SetRotation(pattern.startPosition->Rotation());
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (static_cast<int>(i) != currentLevel && levels[i].levelLand)
            levels[i].levelLand->Destroy();
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (static_cast<int>(i) != currentLevel) continue;
        if (levels[i].levelLand) levels[i].levelLand->SetActive(true);
        CreateEntityLand(levels[i]);
    }
    if (SecondChanceOffer* window = SecondChanceOffer::current) window->SaveHumanPoses();
    CalculateBasicLevelParameters();
}

void LevelController::CheckBuilt(engine::ContentCheck& check) const {
    check.Offer(LevelPatternKind, static_cast<int>(levels.size()));
}

void LevelController::StartStep() {
    StartRoutine(StartAimTargetWithTimepass());
}

void LevelController::WhenDestroyed() {
    instance.Release(*this);
    LevelEvents::current.Release(*this);
}

Level& LevelController::CurrentPattern() {
    ENGINE_ASSERT(currentLevel >= 0 && currentLevel < static_cast<int>(levels.size()),
                  "LevelController on '{}': pattern {} is not among its {} levels; author one "
                  "pattern per level of the world",
                  Object().Name(), currentLevel, levels.size());
    return levels[static_cast<std::size_t>(currentLevel)];
}

LevelInfo* LevelController::CurrentWave() {
    Level& pattern = CurrentPattern();
    if (currentIteration < 0 ||
        currentIteration >= static_cast<int>(pattern.levelIterations.size()))
        return nullptr;
    return &pattern.levelIterations[static_cast<std::size_t>(currentIteration)];
}

void LevelController::CalculateEnemiesOnLevel() {
    int count = 0;
    for (const LevelInfo& wave : CurrentPattern().levelIterations) {
        for (const engine::Ref<Human>& human : wave.humans) {
            if (human && human->humanType == HumanType::Enemy) ++count;
        }
    }
    levelKillCount = count;
}

void LevelController::CreateEntityLand(const Level& lvl) {
    if (lvl.entityPrefabLand.IsEmpty()) return;
    // Made under the controller so that it belongs to the level scene (the active scene is still
    // the base scene while a level scene loads) and goes with it.
    engine::SceneObject* copy =
        GetEngine().Module<engine::Content>().CreateCopy(lvl.entityPrefabLand, &Object());
    if (!copy) return;
    spawnFloorLevel = copy;
    if (lvl.levelLand) copy->SetPosition(lvl.levelLand->Position());
}

void LevelController::CalculateBasicLevelParameters() {
    for (LevelInfo& wave : CurrentPattern().levelIterations) {
        if (player && wave.playerSpeed <= 0.0f) wave.playerSpeed = player->speed;
        // The wave's difficulty, where authored, replaces what each enemy was placed with.
        for (const engine::Ref<Human>& human : wave.humans) {
            auto* enemy = dynamic_cast<Enemy*>(human.Get());
            if (!enemy) continue;
            if (wave.enemySpeed > 0.0f) enemy->speed = wave.enemySpeed;
            if (wave.strikeTime > 0.0f) enemy->attackSpeed = wave.strikeTime;
            if (wave.dodgeWidth > 0.0f) enemy->dodgeWidth = wave.dodgeWidth;
        }
    }
}

void LevelController::WakeEnemies(LevelInfo& wave) {
    int walking = 0;
    for (const engine::Ref<Human>& human : wave.humans) {
        if (human && human->humanType == HumanType::Enemy && human->alive && human->playerInRange)
            ++walking;
    }
    for (const engine::Ref<Human>& human : wave.humans) {
        if (!human || human->playerInRange) continue;
        if (human->humanType == HumanType::Enemy) {
            if (wave.comeAtOnce > 0 && walking >= wave.comeAtOnce) continue;
            if (human->alive) ++walking;
        }
        human->playerInRange = true;
    }
}

std::vector<Human*> LevelController::HumansOnLevel() const {
    std::vector<Human*> found;
    if (currentLevel < 0 || currentLevel >= static_cast<int>(levels.size())) return found;
    for (const LevelInfo& wave : levels[static_cast<std::size_t>(currentLevel)].levelIterations) {
        for (const engine::Ref<Human>& human : wave.humans) {
            if (Human* h = human.Get()) found.push_back(h);
        }
    }
    return found;
}

std::vector<engine::Ref<Human>> LevelController::EnemiesOnIteration() const {
    std::vector<engine::Ref<Human>> found;
    if (currentLevel < 0 || currentLevel >= static_cast<int>(levels.size())) return found;
    const Level& pattern = levels[static_cast<std::size_t>(currentLevel)];
    if (currentIteration < 0 ||
        currentIteration >= static_cast<int>(pattern.levelIterations.size()))
        return found;
    for (const engine::Ref<Human>& human :
         pattern.levelIterations[static_cast<std::size_t>(currentIteration)].humans) {
        // A destroyed character can no longer be asked its kind; in a wave only enemies are
        // destroyed during play (a dead hostage's body stays), so a gone entry is a dead enemy.
        if (human.IsGone() || (human && human->humanType == HumanType::Enemy))
            found.push_back(human);
    }
    return found;
}

// ---------------------------------------------------------------- the per-frame step

void LevelController::AfterFrameStep() {
    ControlOfGameplayUIProgress();
    // The level runs from the frame after the start control set startGame: the tap that pressed
    // it (down and up in one frame) must not also throw at the floor by the player's feet.
    if (!startGame || startGameFrame == GetTime().FrameCount()) return;
    AttackController();
    LevelProgressController();
    ControlOfWherePlayerLookingDuringMovementAndAttack();
}

void LevelController::ControlOfGameplayUIProgress() {
    if (!GameFlow::current) return;
    LevelScreens* ui = LevelScreens::current;
    if (!ui) return;
    const auto waves = static_cast<float>(CurrentPattern().levelIterations.size());
    if (waves <= 0.0f) return;
    ui->ShowLevelProgress(static_cast<float>(currentIteration + 1) / waves);
}

void LevelController::LevelProgressController() {
    if (!player) return;
    Player& walker = *player;
    Level& pattern = CurrentPattern();
    const int n = static_cast<int>(pattern.levelIterations.size());
    const int c = currentIteration;
    const float dt = GetTime().DeltaTime();

    // A. every wave done: on to the evacuation point
    if (c >= n) {
        if (!pattern.evacuationPoint) return;
        if (walker.MoveToPosition(pattern.evacuationPoint->Position(), walker.speed,
                                  walker.distanceRangeMove)) {
            walker.SetAnimationSpeed(0.0f);
            Win();
        } else {
            walker.SetAnimationSpeed(0.5f);
        }
        return;
    }

    LevelInfo& wave = pattern.levelIterations[static_cast<std::size_t>(c)];
    const auto pauseAfterNext = [&] {
        toTheNextPositionTimer = wave.noPauseBetweenMoves ? 0.0f : 1.0f;
    };

    // B. the wave is cleared: pause, move points, then walk or fly on
    if (wave.allEnemiesKilled && wave.playerReach) {
        // The rescue is sent for once only the last wave is left, so that it is over the pad by
        // the time the first hostage gets there (a level of one wave sends for it at once).
        if (c >= n - 2 && !helicopterCalled) CallInHelicopter();
        toTheNextPositionTimer -= dt;
        enemiesInRange = false;
        if (toTheNextPositionTimer > 0.0f) return;

        if (currentMovePoint < static_cast<int>(wave.movePoints.size())) {
            walker.SetAnimationSpeed(1.0f);
            const engine::Ref<engine::SceneObject>& point =
                wave.movePoints[static_cast<std::size_t>(currentMovePoint)];
            if (!point || walker.MoveToPosition(point->Position(), walker.speed, MovePointRange))
                currentMovePoint += 1;
            return;
        }
        if (!wave.flyToNextMovePoint || c + 1 >= n) {
            // A last wave marked to fly has no stop to fly to: it walks on to the evacuation point.
            pauseAfterNext();
            currentIteration = c + 1;
            currentMovePoint = 0;
            return;
        }
        walker.SetAnimationSpeed(0.0f);
        const LevelInfo& next = pattern.levelIterations[static_cast<std::size_t>(c + 1)];
        const engine::Vec3 start = wave.movePoints.empty() || !wave.movePoints.back()
                                       ? walker.Object().Position()
                                       : wave.movePoints.back()->Position();
        if (!next.reachPlayerPosition) return;
        if (FlyBYCurve(walker.Object(), wave.speed, start, *next.reachPlayerPosition,
                       wave.flyYCurve)) {
            walker.SetAnimationSpeed(1.0f);
            currentIteration = c + 1;
            currentMovePoint = 0;
            time = 0.0f;
            pauseAfterNext();
        }
        return;
    }

    // C. not cleared yet: walk to the stop, wake the wave, count the bullies
    if (c == n - 1 && !helicopterCalled) CallInHelicopter();
    if (!wave.reachPlayerPosition) return;
    if (!walker.MoveToPosition(wave.reachPlayerPosition->Position(), walker.speed,
                               walker.distanceRangeMove)) {
        walker.SetAnimationSpeed(1.0f);
        return;
    }
    walker.SetAnimationSpeed(0.0f);
    if (!wave.playerReach) {
        enemiesInRange = false;
        WakeEnemies(wave);
        wave.playerReach = true;
        CalculateKills(nullptr);
        return;
    }
    if (!enemiesInRange) {
        for (const engine::Ref<Human>& human : wave.humans) {
            if (!human || human->humanType != HumanType::Enemy) continue;
            iSeeYouEnemy += 1;
            if (iSeeYouEnemy == BullyEmojiEvery) {
                human->SpawnEmoji("bully");
                iSeeYouEnemy = 0;
            }
        }
    }
    enemiesInRange = true;
}

void LevelController::ControlOfWherePlayerLookingDuringMovementAndAttack() {
    if (!enemiesInRange || !player) return;
    engine::SceneObject& body = player->Object();
    const engine::Vec3 center = FindCenterOfObjects(EnemiesOnIteration());
    const engine::Quat look = engine::LookRotation(center - body.Position(), engine::WorldUp);
    body.SetRotation(engine::Nlerp(body.Rotation(), look, TurnRate * GetTime().DeltaTime()));
}

bool LevelController::FlyBYCurve(engine::SceneObject& current, float speed,
                                 const engine::Vec3& start, const engine::SceneObject& endTarget,
                                 const engine::AnimationCurve& curve) {
    time += GetTime().DeltaTime() * speed;
    engine::Vec3 p = engine::Lerp(start, endTarget.Position(), engine::Clamp01(time));
    p.y += curve.Evaluate(time);
    current.SetPosition(p);
    return time >= curve.LastKeyTime();
}

engine::Vec3
LevelController::FindCenterOfObjects(const std::vector<engine::Ref<Human>>& targets) const {
    const engine::Vec3 forward = player ? player->Object().Forward() : engine::WorldForward;
    engine::Vec3 low = forward;
    engine::Vec3 high = forward;
    bool reset = false;
    for (const engine::Ref<Human>& target : targets) {
        const Human* human = target.Get();
        if (!human || !human->alive) continue;
        if (!reset) {
            const engine::SceneObject& animated =
                human->anim ? human->anim->Object() : human->Object();
            low = high = animated.Position();
            reset = true;
        }
        low = glm::min(low, human->Object().Position());
        high = glm::max(high, human->Object().Position());
    }
    return low + CenterShare * (high - low);
}

bool LevelController::EnemyIsOnSight(const Human* enemy, float requiredAngle) const {
    if (!enemy || !player) return false;
    const engine::SceneObject& body = player->Object();
    return engine::AngleBetween(body.Forward(), enemy->Object().Position() - body.Position()) <=
           requiredAngle;
}

engine::Routine LevelController::StartAimTargetWithTimepass() {
    co_await engine::GameSeconds{0.3};
    LevelScreens* ui = LevelScreens::current;
    GameFlow* flow = GameFlow::current;
    if (!ui || !flow) co_return;
    ui->ShowAimHint(flow->SetAimTarget());
}

// ---------------------------------------------------------------- aim and throw

void LevelController::AttackController() {
    const engine::PointerInput& pointer = GetEngine().Module<engine::PointerInput>();
    if (!pointer.WentDown()) return;
    // A press on a control (continue, decline, the roulette, a switch) is the control's, not a
    // throw at whatever lies behind it.
    if (const auto* ui = GetEngine().FindModule<engine::UiModule>();
        ui && ui->PressTakenByControl())
        return;
    engine::Camera* camera = GameplayCamera::main();
    if (!camera || !player) return;
    const engine::Ray ray = camera->ScreenPointToRay(pointer.Position());
    const std::optional<engine::RayHit> hit =
        GetEngine().Module<engine::PhysicsWorld>().RayCast(ray);
    const Human* struck =
        hit && hit->object ? hit->object->FindBehaviourInParents<Human>() : nullptr;
    // The weapon in the player's own hand is no target (it would fly at itself): the tap goes
    // past it, as a throw into the distance.
    const bool ownHand = struck != nullptr && struck == player.Get();
    if (struck && !ownHand) {
        GetLog().Info(hit->collider->Object().Name());
        player->ThrowWeaponSpecific(hit->object, hit->point);
    } else if (hit && !ownHand) {
        player->ThrowWeapon(hit->point, hit->object);
    } else {
        player->ThrowWeapon(ray.PointAt(SkyDistance), nullptr);
    }
}

void LevelController::PlayerWeaponJustSpawned() {
    if (dualWeaponAction) dualWeaponAction();
}

// ---------------------------------------------------------------- level end

Character* LevelController::PlayerCharacter() const {
    return player.Get();
}

void LevelController::CalculateKills(Character* character) {
    // Every character is a Human; the level reads its life and kind.
    if (auto* killed = dynamic_cast<Human*>(character)) {
        if (killed->humanType == HumanType::Enemy && !killed->alive) {
            currentKilled += 1;
            if (currentKilled == KilledEmojiEvery) {
                killed->SpawnEmoji("killed");
                currentKilled = 0;
            }
        } else if (killed->humanType == HumanType::Hostage) {
            Lose();
            return;
        }
    }
    // Reports may still come once every wave is done (a second hit on a body in the same frame);
    // there is no current wave to look at then.
    LevelInfo* wave = CurrentWave();
    if (!wave) return;
    if (wave->playerReach && wave->comeAtOnce > 0) WakeEnemies(*wave);
    for (const engine::Ref<Human>& human : wave->humans) {
        if (human && human->humanType == HumanType::Enemy && human->alive) {
            wave->allEnemiesKilled = false;
            return;
        }
    }
    for (const engine::Ref<Human>& human : wave->humans) {
        if (human && human->humanType == HumanType::Hostage) human->SetFree();
    }
    // The kill that clears the wave is shown in slow motion (once: later reports find it clear).
    auto* killedEnemy = dynamic_cast<Human*>(character);
    if (!wave->allEnemiesKilled && killedEnemy && killedEnemy->humanType == HumanType::Enemy)
        ShowWaveCleared(Object());
    wave->allEnemiesKilled = true;
}

void LevelController::HumanWeaponHitEmoji(Character& hitted) {
    weaponHitCount += 1;
    if (weaponHitCount == HitEmojiEvery) {
        if (auto* human = dynamic_cast<Human*>(&hitted)) human->SpawnEmoji("hit");
        weaponHitCount = 0;
    }
}

void LevelController::Lose() {
    // A weapon still in flight, a blast or a late blow may bring a loss after the level has
    // ended; the first result is the one the game hears of.
    if (levelEnded) return;
    levelEnded = true;
    startGame = false;
    levelLaunch = false;
    if (GameFlow* flow = GameFlow::current) flow->LevelWasLose();
}

void LevelController::Win() {
    if (levelEnded) return;
    levelEnded = true;
    startGame = false;
    levelLaunch = false;
    if (spawnFloorLevel) spawnFloorLevel->Destroy();
    CallInHelicopter();
    StartRoutine(WinLevelEndLogic());
}

RescueHelicopter* LevelController::PatternHelicopter() {
    const Level& pattern = CurrentPattern();
    return pattern.levelLand ? pattern.levelLand->FindBehaviourInChildren<RescueHelicopter>()
                             : nullptr;
}

void LevelController::CallInHelicopter() {
    helicopterCalled = true;
    const EvacuationZone& zone = CurrentPattern().evacuationZone;
    RescueHelicopter* lift = PatternHelicopter();
    if (lift && zone.moveEvacPos) lift->CallIn(zone.moveEvacPos->Position());
}

bool LevelController::ClimbRope(engine::SceneObject& body, const engine::Vec3& from,
                                const RescueHelicopter& lift, const engine::AnimationCurve& curve) {
    // The climb waits for the rope (a helicopter called late is still on its way); then it lasts
    // as long as the flight it replaces, so the level ends at the same moment.
    if (!lift.RopeIsDown()) return false;
    time += GetTime().DeltaTime() * EvacuationFlightSpeed;
    const float last = curve.LastKeyTime();
    const float share = last > 0.0f ? engine::Clamp01(time / last) : 1.0f;
    const engine::Vec3 hold = lift.RopeHold();
    const float rise = share * share * (3.0f - 2.0f * share);
    engine::Vec3 p = engine::Lerp(from, hold, engine::Clamp01(share * ClimbGrip));
    p.y = engine::Lerp(from.y, hold.y - ClimbReach, rise);
    body.SetPosition(p);
    return time >= last;
}

engine::Routine LevelController::WinLevelEndLogic() {
    std::vector<engine::Ref<Human>> hostages;
    for (const LevelInfo& wave : CurrentPattern().levelIterations) {
        for (const engine::Ref<Human>& human : wave.humans) {
            if (!human || human->humanType != HumanType::Hostage) continue;
            hostages.push_back(human);
            human->evacuation = true;
        }
    }
    std::size_t hostDone = 0;
    int interactionAction = 0;
    bool teleported = false;
    const EvacuationZone& zone = CurrentPattern().evacuationZone;
    // With a helicopter in the pattern the hostages climb its rope instead of flying the curve.
    const engine::Ref<RescueHelicopter> lift(PatternHelicopter());
    engine::Vec3 climbFrom(0.0f);

    while (hostDone < hostages.size()) {
        Human* hostage = hostages[hostDone].Get();
        if (!hostage || !zone.startEvacPos || !zone.moveEvacPos || !zone.endEvacPos) {
            // Gone (or no path to take): nothing to fly out; count it done.
            teleported = false;
            interactionAction = 0;
            hostDone += 1;
            continue;
        }
        engine::SceneObject& body = hostage->Object();
        if (!teleported) {
            body.SetPosition(zone.startEvacPos->Position());
            teleported = true;
        }
        if (interactionAction == 0) {
            if (hostage->MoveToPosition(zone.moveEvacPos->Position(),
                                        EvacuationWalkFactor * hostage->speed, EvacuationRange)) {
                hostage->SetAnimationSpeed(0.0f);
                interactionAction = 1;
                climbFrom = body.Position();
            } else {
                hostage->SetAnimationSpeed(1.0f);
                engine::Vec3 facing = engine::ToEulerDegrees(engine::LookRotation(
                    zone.endEvacPos->Position() - body.Position(), engine::WorldUp));
                facing.x = 0.0f;
                body.SetEulerAngles(facing);
            }
        } else if (lift ? ClimbRope(body, climbFrom, *lift, zone.curve)
                        : FlyBYCurve(body, EvacuationFlightSpeed, zone.moveEvacPos->Position(),
                                     *zone.endEvacPos, zone.curve)) {
            body.Destroy();
            if (lift) lift->TakeAboard();
            teleported = false;
            interactionAction = 0;
            time = 0.0f;
            if (player) player->InitParticleShoot();
            hostDone += 1;
        }
        co_await engine::NextPhysicsStep{};
    }
    hostages.clear();
    if (lift) lift->FlyOff();
    if (GameFlow* flow = GameFlow::current) flow->LevelWasWin();
}

// ---------------------------------------------------------------- authored fields

void LevelController::Fields(engine::FieldVisitor& v) {
    v.Field("startGame", startGame);
    v.Field("player", player);
    v.Field("levels", levels);
    v.Field("currentLevel", currentLevel);
}

} // namespace game
