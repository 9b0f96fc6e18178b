#pragma once
// The behaviour that plays a controller asset on its object: it keeps the values of the asset's
// parameters, runs its state machine, poses the bones (child objects named by the clips) and
// fires clip events. While enabled it drives its bones, and the rigid bodies in its subtree
// follow the pose; disabling it stops driving and hands the bodies to the simulation.
//
// Controllers advance once per frame between the frame steps and the after-frame steps (the
// AnimationModule's place in the frame), so a parameter set in a frame step shows in the same
// frame's pose. Parameters unknown to the asset are ignored with one log line per name.

#include "engine/anim/animation_controller_asset.h"
#include "engine/anim/operation_list.h"
#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RigidBody;

class AnimationController : public Behaviour {
public:
    // --- authored ---
    AssetRef<AnimationControllerAsset> controller; ///< the machine and its clips
    bool unscaledTime =
        false; ///< advance by real time (UI fades that must run while time is frozen)

    // --- parameters ---
    void SetFloat(std::string_view name, float value);
    [[nodiscard]] float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    [[nodiscard]] bool GetBool(std::string_view name) const;
    /// Sets a trigger; the next transition that tests it consumes it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    /// True while the trigger is set and not yet consumed.
    [[nodiscard]] bool GetTrigger(std::string_view name) const;

    // --- playback ---
    /// Name of the state now playing (empty without an asset).
    [[nodiscard]] std::string_view CurrentState() const;
    /// Seconds the current state has played, scaled by its speed.
    [[nodiscard]] float StateTime() const noexcept { return current.time; }
    /// True while cross-fading into the current state.
    [[nodiscard]] bool InTransition() const noexcept { return blendElapsed < blendSeconds; }
    /// Walk share of the current state's locomotion clip: 0 idle .. 1 walking (0 for other clips).
    [[nodiscard]] float LocomotionBlend() const;
    /// Uses another asset (code-built controllers); restarts the machine with its defaults.
    void SetController(AssetRef<AnimationControllerAsset> asset);
    /// Advances by `seconds`, takes at most one transition, fires events and poses the bones.
    /// The AnimationModule calls it every frame for every active, enabled controller.
    void Advance(float seconds);

    // --- hooks ---
    void Fields(FieldVisitor& visitor) override;
    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void WhenDestroyed() override;

private:
    struct Playing {
        int state = -1;
        float time = 0.0f;  // seconds into the state
        float phase = 0.0f; // locomotion cycles played
    };
    struct Bone {
        std::string path;
        Ref<SceneObject> object;
        Vec3 restPosition{0.0f};
        Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 restScale{1.0f};
        float restAlpha = 1.0f;
        bool position = false, rotation = false, scale = false,
             alpha = false; // what the clips move
    };
    struct BonePose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        float alpha = 1.0f;
    };
    struct Value {
        float number = 0.0f; // float parameters
        bool flag = false;   // bool parameters and triggers
    };

    [[nodiscard]] const AnimationControllerAsset* Asset() const noexcept {
        return controller.Get();
    }
    /// Index of parameter `name` of `kind`, or -1 after logging (once per name) why not.
    int Parameter(std::string_view name, ParameterKind kind) const;
    void Restart();
    void BindBones();
    int BoneIndex(std::string_view path);
    bool TakeTransition();
    [[nodiscard]] bool Holds(const StateTransition& transition) const;
    void AdvanceTime(Playing& playing, float seconds) const;
    void FireEvents(float from, float to);
    void Sample(const Playing& playing, std::vector<BonePose>& pose) const;
    void ApplyPose(const std::vector<BonePose>& pose);
    [[nodiscard]] float Blend(const AnimationClip& clip) const;
    void DriveBodies(bool drive);

    std::vector<Value> values; // one per asset parameter
    const AnimationControllerAsset* boundAsset =
        nullptr; // what values, bones and states were made for
    std::vector<Bone> bones;
    std::vector<std::vector<int>> trackBones; // [clip][track] → bone index (-1: missing)
    Playing current, previous;
    float blendElapsed = 0.0f, blendSeconds = 0.0f;
    bool startedPlaying = false; // the first Advance fires events at time 0
    std::vector<Ref<RigidBody>> drivenBodies;
    std::vector<BonePose> poseA, poseB;                // kept to avoid allocating every frame
    mutable std::set<std::string, std::less<>> warned; // names already logged
};

} // namespace engine
