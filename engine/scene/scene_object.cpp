// Scene object hierarchy and transform maths.
#include "engine/scene/scene_object.h"

#include "engine/core/engine.h"
#include "engine/scene/scene.h"

#include <algorithm>

namespace engine {

// Implements a tree node that owns its children and behaviours and derives world values by walking
// up the parent chain. Only local position, rotation and scale are stored; world setters convert
// into the parent's frame and keep the local result. Effective activity is cached per object
// against the engine's activityVersion, so bumping that one counter outdates the cached answers of
// the whole tree without visiting it. Reparenting joins these parts: it moves ownership between
// lists, then restores the placement and reports a change of activity.
SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : engine(&engine), scene(&scene), name(std::move(name)),
      transformVersion(&engine.transformVersion) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int value) {
    ENGINE_ASSERT(value >= 0 && value < 32, "layer {} of {} is outside 0..31", value, Describe());
    layer = value;
}

std::string SceneObject::Describe() const {
    return "object '" + name + "'";
}

std::string SceneObject::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

// Recomputes only when the cached stamp differs from the engine's count; the recursion refreshes
// stale ancestors on the way. An object whose own flag is off answers false without asking its
// parent.
bool SceneObject::ActiveInHierarchy() const noexcept {
    if (activeAsOf != engine->activityVersion) {
        activeInHierarchy = activeSelf && (!parent || parent->ActiveInHierarchy());
        activeAsOf = engine->activityVersion;
    }
    return activeInHierarchy;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    const bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    // Must come before the second ActiveInHierarchy() call, which would otherwise return the
    // answer cached for wasActive.
    ++engine->activityVersion;
    const bool nowActive = ActiveInHierarchy();
    // Under an inactive parent both answers are false, so flipping activeSelf there tells the
    // engine nothing.
    if (wasActive != nowActive) engine->ActivationChanged(*this, nowActive);
}

void SceneObject::Destroy(double delaySeconds) {
    engine->Destroy(*this, delaySeconds);
}

SceneObject& SceneObject::Root() noexcept {
    SceneObject* o = this;
    while (o->parent)
        o = o->parent;
    return *o;
}

SceneObject& SceneObject::Child(std::size_t index) const {
    ENGINE_ASSERT(index < children.size(), "{} has {} children, asked for child {}", Describe(),
                  children.size(), index);
    return *children[index];
}

int SceneObject::SiblingIndex() const {
    const auto& list = parent ? parent->children : scene->roots;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

// For "Hand/Weapon" the slash is at 4, so the first child named "Hand" is asked for "Weapon". Only
// that first match is followed; a later sibling of the same name is not tried.
SceneObject* SceneObject::FindChild(std::string_view pathOfNames) const {
    const auto slash = pathOfNames.find('/');
    const std::string_view first = pathOfNames.substr(0, slash);
    for (const auto& c : children) {
        if (c->name == first) {
            return slash == std::string_view::npos ? c.get()
                                                   : c->FindChild(pathOfNames.substr(slash + 1));
        }
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const noexcept {
    for (const SceneObject* o = parent; o; o = o->parent) {
        if (o == &ancestor) return true;
    }
    return false;
}

// The whole subtree must switch, because each object finds its scene, and the root list in it,
// through its own pointer.
void SceneObject::SetSceneRecursive(Scene& newScene) {
    scene = &newScene;
    for (auto& c : children)
        c->SetSceneRecursive(newScene);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPlacement) {
    if (newParent == parent) return;
    ++*transformVersion;
    ENGINE_ASSERT(newParent != this && (!newParent || !newParent->IsChildOf(*this)),
                  "{} cannot become a child of {}: that would make a loop", Describe(),
                  newParent->Describe());
    // World values are read while the old parent is still linked, since they are computed through
    // it.
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();
    const bool wasActive = ActiveInHierarchy();

    auto& from = parent ? parent->children : scene->roots;
    auto it =
        std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
    ENGINE_ASSERT(it != from.end(), "internal: {} missing from its parent's list", Describe());
    // Holding ownership here keeps the object alive while its emptied slot is erased from the old
    // list.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);

    Scene& targetScene = newParent ? *newParent->scene : *scene;
    auto& to = newParent ? newParent->children : targetScene.roots;
    to.push_back(std::move(self));
    parent = newParent;
    ++engine->activityVersion;
    if (&targetScene != scene) SetSceneRecursive(targetScene);

    if (keepWorldPlacement) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1.0f);
        for (int i = 0; i < 3; ++i) {
            // A world scale of 6 under a parent scale of 2 stores 3. A zero parent axis cannot be
            // divided by, so the world value is stored as it is.
            localScale[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        }
    }
    const bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) engine->ActivationChanged(*this, nowActive);
}

Vec3 SceneObject::Position() const {
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void SceneObject::SetPosition(const Vec3& world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
    ++*transformVersion;
}

Quat SceneObject::Rotation() const {
    return parent ? glm::normalize(parent->Rotation() * localRotation) : localRotation;
}

void SceneObject::SetRotation(const Quat& world) {
    // Solves parent * local = world for local; normalising keeps rounding errors from pulling the
    // quaternion off unit length.
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * world : world);
    ++*transformVersion;
}

void SceneObject::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vec3 SceneObject::LossyScale() const {
    return parent ? parent->LossyScale() * localScale : localScale;
}

Mat4 SceneObject::LocalToWorld() const {
    const Mat4 local = TranslationRotationScale(localPosition, localRotation, localScale);
    return parent ? parent->LocalToWorld() * local : local;
}

Mat4 SceneObject::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 SceneObject::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

// Uses rotation alone: position and scale have no effect, and the vector keeps its length.
Vec3 SceneObject::TransformDirection(const Vec3& local) const {
    return Rotation() * local;
}

Vec3 SceneObject::InverseTransformDirection(const Vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

void SceneObject::LookAt(const Vec3& worldPoint, const Vec3& up) {
    const Vec3 direction = worldPoint - Position();
    // A squared length below 1e-12 means a distance under 1e-6, too short to give a direction.
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(LookRotation(direction, up));
}

Behaviour& SceneObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    ENGINE_ASSERT(behaviour != nullptr, "a null behaviour was added to {}", Describe());
    ENGINE_ASSERT(!beingDestroyed, "a behaviour was added to {} while it is being destroyed",
                  Describe());
    // This reference outlives the move of the unique_ptr into the list, as the behaviour itself
    // stays where it is.
    Behaviour& added = *behaviour;
    added.object = this;
    added.engine = engine;
    engine->Refs().Register(added);
    behaviours.push_back(std::move(behaviour));
    // Told last, once the behaviour has its object and engine pointers and is already in the list.
    engine->Attached(added);
    return added;
}

} // namespace engine
