// The shared character behaviour: walking, the "speed" smoothing, the default hit, the ragdoll
// fall, the death look and emoji.
#include "game/characters/human.h"

#include "engine/anim/animation_controller.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/characters/player.h"
#include "game/records/links.h"

namespace game {

Human* FindHuman(const engine::SceneObject& part) {
    return part.FindBehaviourInParents<Human>();
}

// ---------------------------------------------------------------- hooks

void Human::StartStep() {
    alive = true;
    health = maxHealth;
}

void Human::FrameStep() {
    AnimationSpeedControl(anim.Get());
}

void Human::Fields(engine::FieldVisitor& v) {
    v.Field("humanType", humanType);
    v.Field("anim", anim);
    v.Field("playerInRange", playerInRange);
    v.Field("maxHealth", maxHealth);
    v.Field("speed", speed);
    v.Field("lerpSpeed", lerpSpeed);
    v.Field("distanceRangeMove", distanceRangeMove);
    v.Field("currentState", currentState);
    v.Field("isFree", isFree);
    v.Field("evacuation", evacuation);
    v.Field("meshes", meshes);
    v.Field("myDeathMaterial", myDeathMaterial);
    v.Field("emojiSpawnPos", emojiSpawnPos);
}

// ---------------------------------------------------------------- hits

void Human::GetDamageAndCheckAlive(float /*damage*/, engine::SceneObject* /*weaponObj*/,
                                   bool /*headshot*/, const engine::Vec3& /*forceDirection*/) {
    // Any hit ends the life, whatever the damage.
    alive = false;
    if (LevelEvents* level = LevelEvents::current) level->CalculateKills(this);
}

// ---------------------------------------------------------------- walking and animation

bool Human::MoveToPosition(const engine::Vec3& position, float stepSpeed, float distanceRange) {
    engine::SceneObject& self = Object();
    const engine::Vec3 from = self.Position();
    if (glm::distance(from, position) <= distanceRange) return true;

    const float dt = GetTime().DeltaTime();
    const engine::Vec3 to = engine::MoveTowards(from, position, stepSpeed * dt);
    self.SetPosition(to);
    // A step that lands exactly on the target has no direction: LookRotation gives the identity.
    const engine::Quat look = engine::LookRotation(position - to, engine::WorldUp);
    self.SetRotation(engine::Nlerp(self.Rotation(), look, engine::Clamp01(lerpSpeed * dt)));
    return false;
}

void Human::AnimationSpeedControl(engine::AnimationController* controller) {
    // Follows the target at one unit per second without clamping: it passes the target by less
    // than one step and then rocks around it, as the animation blend expects.
    const float dt = GetTime().DeltaTime();
    if (animationTimer < animT) {
        animationTimer += dt;
    } else if (animationTimer > animT) {
        animationTimer -= dt;
    }
    if (controller) controller->SetFloat("speed", animationTimer);
}

// ---------------------------------------------------------------- death

void Human::Fall() {
    if (engine::AnimationController* controller = anim.Get()) controller->SetEnabled(false);
    engine::SceneObject& self = Object();
    if (engine::RigidBody* body = self.FindBehaviourInChildren<engine::RigidBody>()) {
        body->AddImpulse(FallUpImpulse * self.Up() - FallBackImpulse * self.Forward());
    }
}

void Human::DeathMaterialSet() {
    if (!myDeathMaterial) return;
    for (const engine::Ref<engine::MeshRenderer>& entry : meshes) {
        engine::MeshRenderer* renderer = entry.Get();
        if (!renderer) continue;
        // Only the first slot changes; a renderer without materials gets the one.
        std::vector<engine::AssetRef<engine::Material>> list = renderer->Materials();
        if (list.empty()) {
            list.push_back(myDeathMaterial);
        } else {
            list.front() = myDeathMaterial;
        }
        renderer->SetMaterials(std::move(list));
    }
}

void Human::SpawnEmoji(std::string_view action) {
    const GameRecords* core = GameRecords::current;
    if (!core) return;
    const std::vector<engine::TemplateRef>* pool = core->EmojiPool(action);
    if (!pool || pool->empty()) return;

    const int pick = GetEngine().GetRandom().Range(0, static_cast<int>(pool->size()));
    // Without an authored anchor the emoji hangs on the character itself.
    engine::SceneObject* anchor = emojiSpawnPos ? emojiSpawnPos.Get() : &Object();
    engine::SceneObject* copy = GetEngine().Module<engine::Content>().CreateCopy(
        (*pool)[static_cast<std::size_t>(pick)], anchor);
    if (!copy) return; // the error log says what was wrong with the template
    copy->SetLocalPosition(engine::Vec3(0.0f));

    const Player* player = LevelPlayer();
    if (!player) return;
    // The gameplay camera is the one the player's character carries.
    engine::Camera* camera = player->cam
                                 ? player->cam.Get()
                                 : player->Object().FindBehaviourInChildren<engine::Camera>();
    if (camera) {
        FaceCamera& billboard = copy->AddBehaviour<FaceCamera>();
        billboard.camera = camera;
        billboard.Turn(); // right from the first frame it is drawn
        return;
    }
    // No camera to face: it faces the player's character, as a world rotation (the anchor turns
    // with the character).
    copy->SetRotation(
        engine::LookRotation(copy->Position() - player->Object().Position(), engine::WorldUp));
}

// ---------------------------------------------------------------- emoji facing the camera

void FaceCamera::Turn() {
    const engine::Camera* view = camera.Get();
    if (!view) return;
    // The emoji's face is on its backward side: looking the way the camera looks shows it whole.
    Object().SetRotation(view->Object().Rotation());
}

} // namespace game
