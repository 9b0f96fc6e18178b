// The autoplay bot: screens first, then the throws.
#include "app/autoplay_bot.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_module.h"
#include "game/ads/bonus_by_ads.h"
#include "game/ads/second_chance.h"
#include "game/characters/enemy.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/ui/control_binding.h"
#include "game/ui/ui_controller.h"
#include "game/weapons/death_blow.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_logic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace app {

namespace {

/// Pixels kept clear of the screen's edges when aiming.
constexpr float EdgeMargin = 8.0f;
/// Extra game seconds a weapon gets to land before its target counts as missed.
constexpr double LandingSlackSeconds = 0.35;
/// How far beside its target a miss lands, as a share of the screen's height.
constexpr float MissDistanceShare = 0.15f;
/// Candidate taps tried for one deliberate miss before waiting for the next frame.
constexpr int MissAttempts = 12;
/// Screen height, in pixels, that a person's scatter is given for (a 540x960 phone).
constexpr float ScatterScreenHeight = 960.0f;
/// A reaction is kept within these shares of its mean: no one reacts in no time, and a draw far
/// out in the tail would stand for a person who looked away.
constexpr double ShortestReactionShare = 0.5;
constexpr double LongestReactionShare = 2.0;
/// Seconds added to the threat of an enemy that does not walk: it strikes only if the player
/// comes to it, so any enemy on its way is the nearer threat.
constexpr float StandingThreatSeconds = 60.0f;

bool IsShown(const engine::Behaviour* behaviour) {
    return behaviour && behaviour->Object().ActiveInHierarchy() &&
           !behaviour->Object().IsBeingDestroyed();
}

/// Where the weapon of a throw at `target` starts: the hand, else the character.
engine::Vec3 HandPosition(const game::Player& player) {
    if (player.weaponPosition.IsAlive()) return player.weaponPosition->Position();
    return player.Object().Position();
}

/// The vital spot of `enemy`: the centre of its DeathBlow collider, else of its DeathBlow object.
std::optional<engine::Vec3> VitalSpot(const game::Human& enemy) {
    const game::DeathBlow* spot = enemy.Object().FindBehaviourInChildren<game::DeathBlow>();
    if (!spot) return std::nullopt;
    if (const auto* collider = spot->Object().FindBehaviour<engine::Collider>())
        return collider->WorldCenter();
    return spot->Object().Position();
}

/// The character a ray hit belongs to, or null.
game::Human* HumanHit(const engine::RayHit& hit) {
    if (hit.collider) {
        if (game::Human* human = game::FindHuman(hit.collider->Object())) return human;
    }
    return hit.object ? game::FindHuman(*hit.object) : nullptr;
}

} // namespace

HumanLimits LimitsOf(BotSkill skill) noexcept {
    switch (skill) {
    case BotSkill::Novice:
        return {0.60, 0.15, 40.0f, 0.50};
    case BotSkill::Casual:
        return {0.40, 0.10, 25.0f, 0.35};
    case BotSkill::Expert:
        return {0.25, 0.05, 10.0f, 0.20};
    }
    return {};
}

std::string_view NameOf(BotSkill skill) noexcept {
    switch (skill) {
    case BotSkill::Novice:
        return "novice";
    case BotSkill::Casual:
        return "casual";
    case BotSkill::Expert:
        return "expert";
    }
    return "";
}

std::optional<BotSkill> SkillNamed(std::string_view name) noexcept {
    for (const BotSkill skill : {BotSkill::Novice, BotSkill::Casual, BotSkill::Expert}) {
        if (NameOf(skill) == name) return skill;
    }
    return std::nullopt;
}

double NormalDraw(engine::Random& random) noexcept {
    constexpr double Span = 4294967296.0;                                    // 2^32
    const double u1 = (static_cast<double>(random.NextBits()) + 0.5) / Span; // never 0
    const double u2 = static_cast<double>(random.NextBits()) / Span;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

engine::Button* ControlOf(const engine::SceneObject& screen, std::string_view operation) {
    for (game::ControlBinding* binding : screen.FindBehavioursInChildren<game::ControlBinding>()) {
        if (binding->operation != operation) continue;
        if (auto* button = binding->Object().FindBehaviourInParents<engine::Button>())
            return button;
    }
    return nullptr;
}

// ---------------------------------------------------------------- where a throw goes

namespace {

/// Units along a tap's ray that meets nothing where the level throws the weapon.
constexpr float SkyThrowDistance = 1000.0f;
/// Units a weapon that comes to rest at its point hops up there.
constexpr float RestingHop = 1.0f;
/// Units a deliberate miss keeps between the space the weapon's colliders sweep and anything it
/// must not touch, for the characters' moves while it flies.
constexpr float MissClearance = 0.3f;

/// An enemy still standing in the scene: the only kind of character the bot throws at.
bool IsLiveEnemy(const game::Human* human) {
    return human && !human->Object().IsBeingDestroyed() &&
           human->humanType == game::HumanType::Enemy && human->alive;
}

/// Where to tap for `spot`: in front of the camera and clear of the screen's edges, if it is.
std::optional<engine::Vec2> TapPointOf(const engine::Camera& camera, const engine::Vec3& spot) {
    const engine::Vec2 screen = camera.ScreenSize();
    const engine::Vec3 onScreen = camera.WorldToScreenPoint(spot);
    if (onScreen.z <= 0.0f || onScreen.x < EdgeMargin || onScreen.y < EdgeMargin ||
        onScreen.x > screen.x - EdgeMargin || onScreen.y > screen.y - EdgeMargin) {
        return std::nullopt;
    }
    return engine::Vec2{onScreen.x, onScreen.y};
}

/// The distance from the hand to where a tap at `point` lands on `enemy`, when the shot is
/// clear: the tap's ray reaches this enemy first (no hostage, wall or other body before it),
/// and no hostage stands in the weapon's path from the hand.
std::optional<float> ClearShot(engine::PhysicsWorld& physics, const engine::Camera& camera,
                               const engine::Vec3& hand, const game::Human& enemy,
                               const engine::Vec2& point) {
    const std::optional<engine::RayHit> tapHit = physics.RayCast(camera.ScreenPointToRay(point));
    if (!tapHit || HumanHit(*tapHit) != &enemy) return std::nullopt;
    const engine::Vec3 towards = tapHit->point - hand;
    const float distance = glm::length(towards);
    if (distance > 1e-3f) {
        const engine::Ray path{hand, towards / distance};
        if (const auto pathHit = physics.RayCast(path, distance); pathHit) {
            const game::Human* inTheWay = HumanHit(*pathHit);
            if (inTheWay && inTheWay->humanType == game::HumanType::Hostage) return std::nullopt;
        }
    }
    return distance;
}

/// The radius of a ball around the collider's centre that holds all of it, in world units.
float ReachOf(const engine::Collider& collider) {
    const engine::Vec3 scale = glm::abs(collider.Object().LossyScale());
    const float largest = std::max({scale.x, scale.y, scale.z});
    switch (collider.Shape()) {
    case engine::ColliderShape::Box:
        return 0.5f * glm::length(static_cast<const engine::BoxCollider&>(collider).size * scale);
    case engine::ColliderShape::Sphere:
        return std::abs(static_cast<const engine::SphereCollider&>(collider).radius) * largest;
    case engine::ColliderShape::Capsule: {
        const auto& capsule = static_cast<const engine::CapsuleCollider&>(collider);
        return std::max(0.5f * std::abs(capsule.height), std::abs(capsule.radius)) * largest;
    }
    }
    return 0.0f;
}

/// How far the weapon's colliders reach from its position.
float WeaponReach(const engine::SceneObject& weapon) {
    float reach = 0.0f;
    for (const engine::Collider* collider : weapon.FindBehavioursInChildren<engine::Collider>()) {
        if (!collider->IsActiveAndEnabled()) continue;
        reach = std::max(reach, glm::distance(collider->WorldCenter(), weapon.Position()) +
                                    ReachOf(*collider));
    }
    return reach;
}

bool IsWithin(const engine::SceneObject& object, const engine::SceneObject& root) {
    return &object == &root || object.IsChildOf(root);
}

/// What a deliberate miss must not touch: an explosive, or a part of a character.
enum class Danger : std::uint8_t { None, Character, Explosive };

Danger DangerOf(const engine::Collider& collider) {
    const engine::SceneObject& part = collider.Object();
    if (part.FindBehaviourInParents<game::TNTLogic>()) return Danger::Explosive;
    const engine::SceneObject& reported = collider.ReportedObject();
    if (game::FindHuman(part) || game::FindHuman(reported)) return Danger::Character;
    return Danger::None;
}

/// A straight stretch of a weapon's flight.
struct Leg {
    engine::Vec3 start{0.0f};
    engine::Vec3 end{0.0f};
    bool explosivesOnly = false; ///< after the flight has ended a weapon harms only explosives
};

/// True when a ball of `radius` moved along `leg` touches `collider`. Balls are set half a radius
/// apart over the stretch of the leg near the collider, and tested against its exact shape.
bool LegTouches(engine::PhysicsWorld& physics, const Leg& leg, float radius,
                const engine::Collider& collider) {
    const engine::Vec3 centre = collider.WorldCenter();
    const float reach = radius + ReachOf(collider);
    const engine::Vec3 along = leg.end - leg.start;
    const float length = glm::length(along);
    const engine::Vec3 unit = length > 1e-6f ? along / length : engine::Vec3(0.0f);
    const float closest = glm::dot(centre - leg.start, unit);
    const float offLine = glm::distance(centre, leg.start + unit * closest);
    if (offLine > reach) return false;
    const float halfWidth = std::sqrt(reach * reach - offLine * offLine);
    const float from = std::max(0.0f, closest - halfWidth);
    const float to = std::min(length, closest + halfWidth);
    if (from > to) return false;
    const float stride = 0.5f * radius;
    for (float t = from;; t = std::min(t + stride, to)) {
        for (const engine::Collider* found : physics.OverlapSphere(leg.start + unit * t, radius)) {
            if (found == &collider) return true;
        }
        if (t >= to) return false;
    }
}

} // namespace

ThrowPath PathOfTap(engine::PhysicsWorld& physics, const engine::Ray& tap,
                    const engine::Vec3& from) {
    // The same ray cast and choice as the level's tap.
    ThrowPath path;
    path.from = from;
    const std::optional<engine::RayHit> hit = physics.RayCast(tap);
    path.to = hit ? hit->point : tap.PointAt(SkyThrowDistance);
    path.rests = hit.has_value();
    path.struck = hit ? hit->collider : nullptr;
    return path;
}

bool PathIsClear(engine::PhysicsWorld& physics, const ThrowPath& path,
                 const engine::SceneObject& weapon, const engine::SceneObject& thrower) {
    if (path.struck && DangerOf(*path.struck) != Danger::None) return false; // a throw at it
    // A flying weapon goes through everything that does not stop it, so every character part and
    // explosive along the whole flight counts, not only the first thing met. Coming to rest, it
    // stops up to its arrival distance short of the point and hops up: a charge it meets on the
    // hop still goes off.
    std::vector<Leg> legs{{path.from, path.to, false}};
    if (path.rests) {
        const engine::Vec3 back =
            engine::NormalizedOrZero(path.from - path.to) * game::WeaponLogic::ArrivalDistance;
        for (const engine::Vec3& stop : {path.to, path.to + back}) {
            legs.push_back({stop, stop + engine::WorldUp * RestingHop, true});
        }
    }
    const float radius = WeaponReach(weapon) + MissClearance;
    const float farthest = glm::distance(path.from, path.to) + RestingHop + radius;
    for (const engine::Collider* collider : physics.OverlapSphere(path.from, farthest)) {
        if (IsWithin(collider->Object(), weapon) || IsWithin(collider->Object(), thrower)) continue;
        const Danger danger = DangerOf(*collider);
        if (danger == Danger::None) continue;
        for (const Leg& leg : legs) {
            if (leg.explosivesOnly && danger != Danger::Explosive) continue;
            if (LegTouches(physics, leg, radius, *collider)) return false;
        }
    }
    return true;
}

AutoplayBot::AutoplayBot(engine::Engine& engine, engine::ScriptedPointerSource& pointer,
                         const BotSettings& settings)
    : engine(engine), pointer(pointer), settings(settings),
      random(settings.seed ^ 0x9e3779b97f4a7c15ull) {}

double AutoplayBot::RealNow() const {
    return engine.GetTime().RealTime();
}

void AutoplayBot::BeforeFrame() {
    if (!pointer.IsIdle()) return; // the last tap is still going down or up
    if (HandleScreens()) return;
    seenScreen.clear();
    Play();
}

// ---------------------------------------------------------------- screens

std::optional<AutoplayBot::ScreenChoice> AutoplayBot::ChooseScreenControl() const {
    if (game::SecondChance* chance = game::SecondChance::Current();
        chance && chance->IsCounting()) {
        if (settings.rescue)
            return ScreenChoice{chance->continueButton.Get(), "second chance: continue"};
        return ScreenChoice{chance->closeButton.Get(), "second chance: decline"};
    }
    if (game::BonusByAds* roulette = game::BonusByAds::Current(); roulette && roulette->IsOpen())
        return ScreenChoice{roulette->closeButton.Get(), "roulette: close"};
    const game::UIController* ui = game::UIController::instance;
    if (!ui) return std::nullopt;
    const auto control = [](engine::SceneObject& screen, const char* operation, const char* key) {
        return ScreenChoice{ControlOf(screen, operation), key};
    };
    if (IsShown(ui->newWeaponMenu.Get()))
        return control(ui->newWeaponMenu->Object(), "CloseMenu", "new weapon: close");
    if (IsShown(ui->finishMenu.Get()))
        return control(ui->finishMenu->Object(), "Next", "finish: next");
    if (IsShown(ui->failedMenu.Get()))
        return control(ui->failedMenu->Object(), "ReturnToMenu", "failed: return");
    if (IsShown(ui->mainMenu.Get()))
        return control(ui->mainMenu->Object(), "StartGame", "main menu: start");
    return std::nullopt;
}

bool AutoplayBot::HandleScreens() {
    const std::optional<ScreenChoice> choice = ChooseScreenControl();
    if (!choice) return false;
    PressButton(choice->button, choice->key);
    return true;
}

bool AutoplayBot::TakesTaps(const engine::Button& button) const {
    // A person can press only what they can reach: the control must be the topmost thing at its
    // centre (not under the fade overlay or another window) and take clicks.
    const engine::Vec2 centre = engine::ScreenRectOf(button.Object()).Centre();
    return button.CanBeClicked() && engine.Module<engine::UiModule>().ButtonAt(centre) == &button;
}

std::optional<AutoplayBot::ScreenControl> AutoplayBot::ControlOnTop() const {
    const std::optional<ScreenChoice> choice = ChooseScreenControl();
    if (!choice || !choice->button || !TakesTaps(*choice->button)) return std::nullopt;
    return ScreenControl{choice->key, engine::ScreenRectOf(choice->button->Object()).Centre()};
}

bool AutoplayBot::PressButton(engine::Button* button, const std::string& key) {
    const double now = RealNow();
    if (seenScreen != key) {
        seenScreen = key;
        seenSince = now;
    }
    if (!button || now - seenSince < settings.settleSeconds ||
        now - lastPress < settings.pressIntervalSeconds) {
        return false;
    }
    if (!TakesTaps(*button)) return false;
    pointer.Tap(engine::ScreenRectOf(button->Object()).Centre());
    lastPress = now;
    ++counts.presses;
    return true;
}

// ---------------------------------------------------------------- play

void AutoplayBot::Play() {
    const game::LevelController* level = game::LevelController::instance;
    const game::Player* player = game::Player::Current;
    if (!level || !level->startGame || !player || !player->alive) return;
    if (settings.limits) {
        PlayAsAPerson(*settings.limits);
        return;
    }
    if (!player->weaponInHands.IsAlive() || player->throwWeaponPrepared) return; // the hand refills
    if (engine.GetTime().TimeScale() <= 0.0f) return; // frozen: a window decides

    const double now = engine.GetTime().GameTime();
    std::erase_if(inFlight,
                  [now](const InFlight& f) { return !f.enemy.IsAlive() || f.landsBy <= now; });

    std::vector<Target> targets = Targets();
    if (targets.empty()) return;
    // The nearest enemy is the one that strikes first.
    const Target& target =
        *std::min_element(targets.begin(), targets.end(),
                          [](const Target& a, const Target& b) { return a.distance < b.distance; });
    if (random.Value() < settings.accuracy) {
        pointer.Tap(target.screenPoint);
        ++counts.throws;
        inFlight.push_back(
            {target.enemy, now + target.distance / game::Player::ThrowSpeed + LandingSlackSeconds});
    } else if (const std::optional<engine::Vec2> miss = MissBeside(target.screenPoint)) {
        pointer.Tap(*miss);
        ++counts.misses;
    } // else no clear miss from here: look again next frame
}

std::vector<AutoplayBot::Target> AutoplayBot::Targets() const {
    std::vector<Target> found;
    game::LevelController* level = game::LevelController::instance;
    const engine::Camera* camera = game::GameplayCamera::main();
    game::LevelInfo* wave = level ? level->CurrentWave() : nullptr;
    if (!camera || !wave || !game::Player::Current) return found;
    auto& physics = engine.Module<engine::PhysicsWorld>();
    const engine::Vec3 hand = HandPosition(*game::Player::Current);

    for (const engine::Ref<game::Human>& ref : wave->humans) {
        game::Human* enemy = ref.Get();
        if (!IsLiveEnemy(enemy) || IsInFlightTo(*enemy)) continue;
        const std::optional<engine::Vec3> spot = VitalSpot(*enemy);
        if (!spot) continue;
        const std::optional<engine::Vec2> point = TapPointOf(*camera, *spot);
        if (!point) continue;
        if (const std::optional<float> distance = ClearShot(physics, *camera, hand, *enemy, *point))
            found.push_back({ref, *point, *distance});
    }
    return found;
}

// ---------------------------------------------------------------- play within a person's limits

namespace {

/// About how many game seconds until `enemy` strikes: its walk to the player's reach, then what
/// is left of its strike timer. What a person reads from how near an enemy is and how it moves.
float ThreatSeconds(const game::Human& human, const engine::Vec3& player) {
    const auto* enemy = dynamic_cast<const game::Enemy*>(&human);
    if (!enemy) return StandingThreatSeconds;
    engine::Vec3 apart = player - enemy->Object().Position();
    apart.y = 0.0f;
    const float walk = std::max(0.0f, glm::length(apart) - enemy->distanceRangeMove);
    const float walkSeconds =
        enemy->speed > 0.0f ? walk / enemy->speed : (walk > 0.0f ? StandingThreatSeconds : 0.0f);
    return walkSeconds + std::max(0.0f, enemy->attackSpeed);
}

} // namespace

void AutoplayBot::PlayAsAPerson(const HumanLimits& limits) {
    if (engine.GetTime().TimeScale() <= 0.0f) return; // frozen: a window decides
    const double now = RealNow();
    const double gameNow = engine.GetTime().GameTime();
    std::erase_if(inFlight, [gameNow](const InFlight& f) {
        return !f.enemy.IsAlive() || f.landsBy <= gameNow;
    });

    // The eye runs on while the hand refills: a reaction starts when an enemy comes into sight.
    const std::vector<InSight> seen = EnemiesInSight();
    UpdateSightings(seen, limits, now);

    const game::Player* player = game::Player::Current;
    if (!player->weaponInHands.IsAlive() || player->throwWeaponPrepared) return;
    if (now - lastThrowTap < limits.tapIntervalSeconds) return;
    const InSight* chosen = nullptr;
    for (const InSight& candidate : seen) {
        const game::Human* enemy = candidate.enemy.Get();
        if (!candidate.aim || IsInFlightTo(*enemy)) continue;
        // The enemy closest to striking first; of two alike, the nearer.
        if (!chosen || candidate.threatSeconds < chosen->threatSeconds ||
            (candidate.threatSeconds == chosen->threatSeconds &&
             candidate.distance < chosen->distance))
            chosen = &candidate;
    }
    // The person waits for their reaction to the threat they chose, not the first one ready.
    if (!chosen || TappableFrom(*chosen->enemy.Get()) > now) return;

    const engine::Camera* camera = game::GameplayCamera::main();
    const engine::Vec2 screen = camera->ScreenSize();
    BotThrow tap;
    tap.enemy = chosen->enemy;
    tap.aimed = *chosen->aim;
    tap.realTime = now;
    if (random.Value() >= settings.accuracy) {
        // Aimed beside on purpose, over the head or to a side; where it lands is not checked.
        const float angle = random.Range(0.1f, 0.9f) * std::numbers::pi_v<float>;
        tap.aimed +=
            engine::Vec2{engine::Cos(angle), engine::Sin(angle)} * screen.y * MissDistanceShare;
        tap.besideOnPurpose = true;
    }
    // Whatever the finger comes down on is thrown at: no second try for a tap gone astray.
    tap.tapped = glm::clamp(tap.aimed + Scatter(limits, screen), engine::Vec2(0.0f), screen);
    pointer.Tap(tap.tapped);
    lastThrowTap = now;
    if (tap.besideOnPurpose) {
        ++counts.misses;
    } else {
        ++counts.throws;
        inFlight.push_back({chosen->enemy, gameNow + chosen->distance / game::Player::ThrowSpeed +
                                               LandingSlackSeconds});
    }
    lastThrow = tap;
}

std::vector<AutoplayBot::InSight> AutoplayBot::EnemiesInSight() const {
    std::vector<InSight> seen;
    game::LevelController* level = game::LevelController::instance;
    const engine::Camera* camera = game::GameplayCamera::main();
    game::LevelInfo* wave = level ? level->CurrentWave() : nullptr;
    if (!camera || !wave || !game::Player::Current) return seen;
    auto& physics = engine.Module<engine::PhysicsWorld>();
    const engine::Vec3 hand = HandPosition(*game::Player::Current);
    const engine::Vec3 player = game::Player::Current->Object().Position();

    for (const engine::Ref<game::Human>& ref : wave->humans) {
        game::Human* enemy = ref.Get();
        if (!IsLiveEnemy(enemy)) continue;
        const std::optional<engine::Vec3> spot = VitalSpot(*enemy);
        if (!spot) continue;
        const std::optional<engine::Vec2> head = TapPointOf(*camera, *spot);
        if (!head) continue; // off the screen: out of sight
        InSight sight{ref, std::nullopt, 0.0f, ThreatSeconds(*enemy, player)};
        // A person aims at the middle of the body, the larger mark; at the head when only it
        // shows past what stands in front.
        const engine::Vec3 middle = 0.5f * (*spot + enemy->Object().Position());
        for (const std::optional<engine::Vec2>& point : {TapPointOf(*camera, middle), head}) {
            if (!point) continue;
            if (const std::optional<float> distance =
                    ClearShot(physics, *camera, hand, *enemy, *point)) {
                sight.aim = *point;
                sight.distance = *distance;
                break;
            }
        }
        seen.push_back(sight);
    }
    return seen;
}

void AutoplayBot::UpdateSightings(const std::vector<InSight>& seen, const HumanLimits& limits,
                                  double now) {
    // An enemy out of sight is forgotten: back on the screen, it is seen anew.
    std::erase_if(sightings, [&seen](const Sighting& s) {
        return std::none_of(seen.begin(), seen.end(), [&s](const InSight& in) {
            return s.enemy.IsAlive() && in.enemy.Get() == s.enemy.Get();
        });
    });
    for (const InSight& in : seen) {
        // Seen once it shows clear of what stands in front; a hostage passing by later does
        // not make the person see it again.
        if (!in.aim || TappableFrom(*in.enemy.Get()) < std::numeric_limits<double>::infinity())
            continue;
        const double reaction =
            std::clamp(limits.reactionSeconds + limits.reactionSpreadSeconds * NormalDraw(random),
                       limits.reactionSeconds * ShortestReactionShare,
                       limits.reactionSeconds * LongestReactionShare);
        sightings.push_back({in.enemy, now + reaction});
    }
}

double AutoplayBot::TappableFrom(const game::Human& enemy) const {
    for (const Sighting& s : sightings) {
        if (s.enemy.Get() == &enemy) return s.tappableFrom;
    }
    return std::numeric_limits<double>::infinity();
}

engine::Vec2 AutoplayBot::Scatter(const HumanLimits& limits, const engine::Vec2& screen) {
    const double spread = limits.scatterPixels * screen.y / ScatterScreenHeight;
    const double x = NormalDraw(random) * spread;
    const double y = NormalDraw(random) * spread;
    return {static_cast<float>(x), static_cast<float>(y)};
}

std::vector<engine::Vec2> AutoplayBot::TargetPoints() const {
    std::vector<engine::Vec2> points;
    for (const Target& target : Targets())
        points.push_back(target.screenPoint);
    return points;
}

bool AutoplayBot::IsInFlightTo(const game::Human& enemy) const {
    return std::any_of(inFlight.begin(), inFlight.end(),
                       [&](const InFlight& f) { return f.enemy.Get() == &enemy; });
}

std::optional<engine::Vec2> AutoplayBot::MissBeside(const engine::Vec2& point) {
    const engine::Camera* camera = game::GameplayCamera::main();
    const float reach = (camera ? camera->ScreenSize().y : 1920.0f) * MissDistanceShare;
    for (int attempt = 0; attempt < MissAttempts; ++attempt) {
        // Over the head or to a side: a weapon aimed low still crosses the body on its way.
        const float angle = random.Range(0.1f, 0.9f) * std::numbers::pi_v<float>;
        const engine::Vec2 candidate =
            point + engine::Vec2{engine::Cos(angle), engine::Sin(angle)} * reach;
        if (ThrowAtMisses(candidate)) return candidate;
    }
    return std::nullopt;
}

bool AutoplayBot::ThrowAtMisses(const engine::Vec2& point) const {
    const engine::Camera* camera = game::GameplayCamera::main();
    const game::Player* player = game::Player::Current;
    const game::WeaponLogic* weapon = player ? player->weaponInHands.Get() : nullptr;
    if (!camera || !weapon) return false;
    auto& physics = engine.Module<engine::PhysicsWorld>();
    const ThrowPath path =
        PathOfTap(physics, camera->ScreenPointToRay(point), weapon->Object().Position());
    return PathIsClear(physics, path, weapon->Object(), player->Object());
}

// ---------------------------------------------------------------- report

std::string AutoplayBot::Describe() const {
    if (!seenScreen.empty()) return "waiting to press " + seenScreen;
    const game::LevelController* level = game::LevelController::instance;
    if (!level) return "no level loaded";
    if (!level->startGame) return "level loaded, not running, no screen control to press";
    const game::Player* player = game::Player::Current;
    std::string line = "in play: wave " + std::to_string(level->CurrentIteration() + 1);
    if (!player) return line + ", no player";
    line += player->weaponInHands.IsAlive() ? ", weapon in hand" : ", hand empty";
    line += ", " + std::to_string(Targets().size()) + " clear targets";
    return line;
}

} // namespace app
