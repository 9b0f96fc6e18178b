#pragma once
// A scene object: a named node of a scene's tree with a transform, a tag and layer, an active
// flag and the behaviours it owns. Objects own their children; the scene owns its roots.

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Engine;
class Scene;

class SceneObject final : public RefTarget {
public:
    ~SceneObject() override;

    // --- identity ---
    [[nodiscard]] const std::string& Name() const noexcept { return name; }
    void SetName(std::string value) { name = std::move(value); }
    [[nodiscard]] const std::string& Tag() const noexcept { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    [[nodiscard]] bool HasTag(std::string_view value) const noexcept { return tag == value; }
    /// Layer number 0..31; physics queries filter by layer masks.
    [[nodiscard]] int Layer() const noexcept { return layer; }
    void SetLayer(int value);
    [[nodiscard]] Engine& GetEngine() const noexcept { return *engine; }
    [[nodiscard]] Scene& GetScene() const noexcept { return *scene; }
    [[nodiscard]] std::string Describe() const override;
    /// Path of names from the root, "Level/Pattern 1/Enemy".
    [[nodiscard]] std::string Path() const;

    // --- activity ---
    [[nodiscard]] bool ActiveSelf() const noexcept { return activeSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const noexcept;
    /// Activating calls WhenEnabled on the behaviours that become active (WhenCreated first for
    /// those never active before); deactivating calls WhenDisabled and stops their routines.
    void SetActive(bool value);
    [[nodiscard]] bool IsBeingDestroyed() const noexcept { return beingDestroyed; }
    /// Destroys this object and its children at the end of the frame, or after `delaySeconds`
    /// of game time.
    void Destroy(double delaySeconds = 0.0);

    // --- hierarchy ---
    [[nodiscard]] SceneObject* Parent() const noexcept { return parent; }
    [[nodiscard]] SceneObject& Root() noexcept;
    [[nodiscard]] std::size_t ChildCount() const noexcept { return children.size(); }
    [[nodiscard]] SceneObject& Child(std::size_t index) const;
    [[nodiscard]] int SiblingIndex() const;
    /// Direct child by name, or a path of names "Hand/Weapon"; nullptr when absent.
    [[nodiscard]] SceneObject* FindChild(std::string_view pathOfNames) const;
    /// Moves under `newParent` (nullptr: a root of the parent's scene, or of this one). With
    /// `keepWorldPlacement` the object stays where it is in the world; otherwise its local
    /// placement is kept.
    void SetParent(SceneObject* newParent, bool keepWorldPlacement = true);
    [[nodiscard]] bool IsChildOf(const SceneObject& ancestor) const noexcept;

    // --- transform, local to the parent ---
    [[nodiscard]] const Vec3& LocalPosition() const noexcept { return localPosition; }
    void SetLocalPosition(const Vec3& value) noexcept {
        localPosition = value;
        ++*transformVersion;
    }
    [[nodiscard]] const Quat& LocalRotation() const noexcept { return localRotation; }
    void SetLocalRotation(const Quat& value) noexcept {
        localRotation = glm::normalize(value);
        ++*transformVersion;
    }
    [[nodiscard]] const Vec3& LocalScale() const noexcept { return localScale; }
    void SetLocalScale(const Vec3& value) noexcept {
        localScale = value;
        ++*transformVersion;
    }
    [[nodiscard]] Vec3 LocalEulerAngles() const { return ToEulerDegrees(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    // --- transform, in the world ---
    [[nodiscard]] Vec3 Position() const;
    void SetPosition(const Vec3& world);
    [[nodiscard]] Quat Rotation() const;
    void SetRotation(const Quat& world);
    [[nodiscard]] Vec3 EulerAngles() const { return ToEulerDegrees(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
    /// World scale as the product of the scales up the tree (exact without skewed rotations).
    [[nodiscard]] Vec3 LossyScale() const;
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
    [[nodiscard]] Mat4 LocalToWorld() const;
    [[nodiscard]] Mat4 WorldToLocal() const;
    [[nodiscard]] Vec3 TransformPoint(const Vec3& local) const;
    [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& world) const;
    [[nodiscard]] Vec3 TransformDirection(const Vec3& local) const;
    [[nodiscard]] Vec3 InverseTransformDirection(const Vec3& world) const;
    [[nodiscard]] Vec3 Forward() const { return Rotation() * WorldForward; }
    [[nodiscard]] Vec3 Right() const { return Rotation() * WorldRight; }
    [[nodiscard]] Vec3 Up() const { return Rotation() * WorldUp; }
    /// Turns so that forward points at `worldPoint` (no change when it is this object's place).
    void LookAt(const Vec3& worldPoint, const Vec3& up = WorldUp);
    /// Moves by `delta` in world space.
    void Translate(const Vec3& delta) { SetPosition(Position() + delta); }
    /// Turns by Euler degrees about the object's own axes.
    void RotateLocal(const Vec3& degrees) {
        SetLocalRotation(localRotation * EulerDegrees(degrees));
    }

    // --- behaviours ---
    /// Adds a behaviour; its WhenCreated and WhenEnabled run now when the object is active
    /// (or at the end of the engine's current hook batch).
    template <typename T, typename... Args> T& AddBehaviour(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>, "AddBehaviour needs a Behaviour type");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *owned;
        Attach(std::move(owned));
        return added;
    }
    /// Adds an already-built behaviour (the content loader builds them by type name).
    Behaviour& AddBehaviour(std::unique_ptr<Behaviour> behaviour) {
        return Attach(std::move(behaviour));
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const noexcept {
        return behaviours;
    }

    /// First behaviour of type T on this object.
    template <typename T> [[nodiscard]] T* FindBehaviour() const {
        for (const auto& b : behaviours) {
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        }
        return nullptr;
    }
    /// On this object, else on the nearest parent that has one.
    template <typename T> [[nodiscard]] T* FindBehaviourInParents() const {
        for (const SceneObject* o = this; o; o = o->parent) {
            if (T* t = o->FindBehaviour<T>()) return t;
        }
        return nullptr;
    }
    /// On this object, else depth-first among its children (active ones unless asked).
    template <typename T>
    [[nodiscard]] T* FindBehaviourInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = FindBehaviour<T>()) return t;
        for (const auto& c : children) {
            if (T* t = c->FindBehaviourInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    /// Every T on this object and its children, depth-first (active ones unless asked).
    template <typename T>
    [[nodiscard]] std::vector<T*> FindBehavioursInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }

private:
    friend class Engine;
    friend class Scene;
    SceneObject(Engine& engine, Scene& scene, std::string name);

    Behaviour& Attach(std::unique_ptr<Behaviour> behaviour);
    void SetSceneRecursive(Scene& newScene);
    template <typename T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& b : behaviours) {
            if (auto* t = dynamic_cast<T*>(b.get())) found.push_back(t);
        }
        for (const auto& c : children)
            c->CollectInChildren(found, includeInactive);
    }

    // identity
    Engine* engine;
    Scene* scene;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // activity
    bool activeSelf = true;
    bool beingDestroyed = false;
    // hierarchy
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    // transform
    std::uint64_t* transformVersion; // the Engine's count of transform changes, bumped by every set
    Vec3 localPosition{0.0f};
    Quat localRotation = IdentityRotation;
    Vec3 localScale{1.0f};
    // behaviours, in the order they were added
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    // activity, remembered: the frame asks for every behaviour's object, and the tree seldom
    // changes
    mutable std::uint64_t activeAsOf = 0;   // the Engine's count of activity changes it was for
    mutable bool activeInHierarchy = false; // ActiveInHierarchy() then
};

} // namespace engine
