// The state machine, clip sampling, events and posing of AnimationController.
#include "engine/anim/animation_controller.h"

#include "engine/anim/animation_module.h"
#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Plays a state machine of clips on the objects below a controller. Advance is the frame: it
// rebinds if the asset has changed, takes at most one transition, moves the clocks, samples the
// current state and, during a blend, the previous one, writes the mixed pose and last fires
// events. Restart and BindBones turn names into indices: values runs parallel to the asset's
// parameters, trackBones to its clips, and each pose to bones. These tables must match the bound
// asset before anything is sampled, which is why parameter access also rebinds when the asset
// differs.
constexpr float Tau = 6.2831853f;
// Locomotion bones, in the order their indices are kept per clip.
enum LocomotionBone { LeftArm, RightArm, LeftLeg, RightLeg, Head, Body, LocomotionBoneCount };

std::string_view KindName(ParameterKind kind) {
    return kind == ParameterKind::Float  ? "float"
           : kind == ParameterKind::Bool ? "bool"
                                         : "trigger";
}

/// Depth-first search of the descendants of `root` for an object named `name`.
SceneObject* FindDescendant(const SceneObject& root, std::string_view name) {
    // A child is tested before its own descendants, and those before the next sibling, so a deep
    // match under the first child wins over a direct second child. The root itself is not tested.
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        SceneObject& child = root.Child(i);
        if (child.Name() == name) return &child;
        if (SceneObject* found = FindDescendant(child, name)) return found;
    }
    return nullptr;
}

/// The value of a track at `time`, keys clamped at both ends.
ClipKey SampleKeys(const ClipTrack& track, float time) {
    // Needs at least one key and keys in time order; Sample skips empty tracks before calling.
    const auto& keys = track.keys;
    if (time <= keys.front().time) return keys.front();
    if (time >= keys.back().time) return keys.back();
    // Finds the first key later than the time. The two returns above rule out both ends, so the
    // key before it exists too. Two inner keys at the same time therefore make a jump.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& b = *next;
    const ClipKey& a = *(next - 1);
    const float span = b.time - a.time;
    float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    // Keys at 1 s and 3 s sampled at 1.5 s give u = 0.25; smoothing turns that into 0.0625 * 2.5 =
    // 0.156, a slower start with the same end points.
    if (track.smooth) u = u * u * (3.0f - 2.0f * u);
    return {time, a.value + (b.value - a.value) * u, a.alpha + (b.alpha - a.alpha) * u};
}

// Takes the first of group, image and text that the object has. WriteAlpha must keep the same
// order, or the rest alpha would come from one behaviour and the animated alpha go to another.
float ReadAlpha(const SceneObject& object) {
    if (const auto* group = object.FindBehaviour<CanvasGroup>()) return group->alpha;
    if (const auto* image = object.FindBehaviour<Image>()) return image->colour.a;
    if (const auto* text = object.FindBehaviour<TextLabel>()) return text->colour.a;
    return 1.0f;
}

void WriteAlpha(SceneObject& object, float alpha) {
    if (auto* group = object.FindBehaviour<CanvasGroup>())
        group->alpha = alpha;
    else if (auto* image = object.FindBehaviour<Image>())
        image->colour.a = alpha;
    else if (auto* text = object.FindBehaviour<TextLabel>())
        text->colour.a = alpha;
}

} // namespace

// ---------------------------------------------------------------- parameters

int AnimationController::Parameter(std::string_view name, ParameterKind kind) const {
    // Turns a name into an index into values, or -1 if the asset, the name or the kind does not
    // fit. The callers treat -1 as nothing to set, or as a zero or false result.
    const AnimationControllerAsset* asset = Asset();
    auto warnOnce = [&](std::string line) {
        // The set is keyed by the name alone, so a name is reported once even if it later fails
        // for another reason.
        if (warned.insert(std::string(name)).second) GetLog().Info(line);
    };
    if (!asset) {
        warnOnce(fmt::format("anim: {} has no controller asset; parameter '{}' ignored", Describe(),
                             name));
        return -1;
    }
    const int index = asset->FindParameter(name);
    if (index < 0) {
        warnOnce(fmt::format("anim: {} has no parameter '{}'; ignored", Describe(), name));
        return -1;
    }
    const ParameterKind actual = asset->parameters[static_cast<std::size_t>(index)].kind;
    if (actual != kind) {
        warnOnce(fmt::format("anim: {}: parameter '{}' is a {}, not a {}; ignored", Describe(),
                             name, KindName(actual), KindName(kind)));
        return -1;
    }
    // Until the asset is bound, values may belong to another one and the index would not fit.
    // Binding here also lets a parameter be set before the first Advance; the cast is needed
    // because the getters are const.
    if (boundAsset != asset) const_cast<AnimationController*>(this)->Restart();
    return index;
}

void AnimationController::SetFloat(std::string_view name, float value) {
    if (const int i = Parameter(name, ParameterKind::Float); i >= 0)
        values[static_cast<std::size_t>(i)].number = value;
}
float AnimationController::GetFloat(std::string_view name) const {
    const int i = Parameter(name, ParameterKind::Float);
    return i >= 0 ? values[static_cast<std::size_t>(i)].number : 0.0f;
}
void AnimationController::SetBool(std::string_view name, bool value) {
    if (const int i = Parameter(name, ParameterKind::Bool); i >= 0)
        values[static_cast<std::size_t>(i)].flag = value;
}
bool AnimationController::GetBool(std::string_view name) const {
    const int i = Parameter(name, ParameterKind::Bool);
    return i >= 0 && values[static_cast<std::size_t>(i)].flag;
}
void AnimationController::SetTrigger(std::string_view name) {
    // The flag stays raised over frames until a transition with a trigger condition on it is
    // taken, ResetTrigger lowers it or the controller restarts.
    if (const int i = Parameter(name, ParameterKind::Trigger); i >= 0)
        values[static_cast<std::size_t>(i)].flag = true;
}
void AnimationController::ResetTrigger(std::string_view name) {
    if (const int i = Parameter(name, ParameterKind::Trigger); i >= 0)
        values[static_cast<std::size_t>(i)].flag = false;
}
bool AnimationController::GetTrigger(std::string_view name) const {
    const int i = Parameter(name, ParameterKind::Trigger);
    return i >= 0 && values[static_cast<std::size_t>(i)].flag;
}

// ---------------------------------------------------------------- set-up

std::string_view AnimationController::CurrentState() const {
    const AnimationControllerAsset* asset = boundAsset;
    if (!asset || current.state < 0) return {};
    // During a blend this is already the state being entered. The view points into the asset's own
    // string.
    return asset->states[static_cast<std::size_t>(current.state)].name;
}

float AnimationController::LocomotionBlend() const {
    if (!boundAsset || current.state < 0) return 0.0f;
    const AnimationState& state = boundAsset->states[static_cast<std::size_t>(current.state)];
    const int clip = boundAsset->FindClip(state.clip);
    if (clip < 0) return 0.0f;
    const AnimationClip& c = boundAsset->clips[static_cast<std::size_t>(clip)];
    return c.kind == ClipKind::Locomotion ? Blend(c) : 0.0f;
}

void AnimationController::SetController(AssetRef<AnimationControllerAsset> asset) {
    controller = std::move(asset);
    Restart();
}

// Puts parameters and playback back to their start, even for the same asset. The bones list is
// kept, because its rest placements must not be taken again from objects already posed.
void AnimationController::Restart() {
    boundAsset = Asset();
    values.clear();
    current = previous = Playing{};
    blendElapsed = blendSeconds = 0.0f;
    startedPlaying = false;
    if (!boundAsset) return;
    for (const ParameterDefinition& p : boundAsset->parameters) {
        // One value per parameter in the asset's order, as FindParameter's index is used for both.
        // Triggers start lowered whatever their defaultBool says.
        values.push_back({p.defaultFloat, p.kind == ParameterKind::Bool && p.defaultBool});
    }
    current.state = boundAsset->InitialStateIndex();
    BindBones();
}

int AnimationController::BoneIndex(std::string_view path) {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Missing bones have entries too, so a failed search and its log line are not repeated for
        // the same path.
        if (bones[i].path == path) return bones[i].object.IsAlive() ? static_cast<int>(i) : -1;
    }
    SceneObject* found = path.empty() ? &Object() : Object().FindChild(path);
    // Only a plain name is searched for at any depth: LeftArm is found inside Rig, while a path
    // with a slash has to match from the controller's object down.
    if (!found && path.find('/') == std::string_view::npos) found = FindDescendant(Object(), path);
    // Two names for one object (a locomotion bone and a track path) share one entry, so that
    // the clips of the machine pose it together instead of overwriting each other.
    for (std::size_t i = 0; found && i < bones.size(); ++i) {
        if (bones[i].object.Get() == found) return static_cast<int>(i);
    }
    Bone bone;
    bone.path = std::string(path);
    if (!found) {
        GetLog().Info("anim: {} found no bone '{}'; its animation is skipped", Describe(), path);
        // Kept without an object, so ApplyPose passes over it.
        bones.push_back(std::move(bone));
        return -1;
    }
    // The rest placement is taken once: a re-enabled controller poses from the same rest.
    bone.object = *found;
    // Has to be read before the first pose is written, since ApplyPose overwrites these same local
    // values.
    bone.restPosition = found->LocalPosition();
    bone.restRotation = found->LocalRotation();
    bone.restScale = found->LocalScale();
    bone.restAlpha = ReadAlpha(*found);
    bones.push_back(std::move(bone));
    return static_cast<int>(bones.size() - 1);
}

// Resolves the bones of every clip and marks which channels any clip drives. The marks are a union
// over the clips: when a state does not key a channel that another clip does, ApplyPose still
// writes it and so returns it to rest.
void AnimationController::BindBones() {
    // Bones of an earlier asset keep their rest placement; only the table of tracks is rebuilt.
    for (Bone& b : bones)
        b.position = b.rotation = b.scale = b.alpha = false;
    trackBones.assign(boundAsset->clips.size(), {});
    for (std::size_t c = 0; c < boundAsset->clips.size(); ++c) {
        const AnimationClip& clip = boundAsset->clips[c];
        auto& indices = trackBones[c];
        if (clip.kind == ClipKind::Locomotion) {
            const LocomotionSettings& s = clip.locomotion;
            // This order must match LocomotionBone, whose values index the list. An empty or
            // missing name still takes its place as -1.
            for (const std::string* name :
                 {&s.leftArm, &s.rightArm, &s.leftLeg, &s.rightLeg, &s.head, &s.body}) {
                indices.push_back(name->empty() ? -1 : BoneIndex(*name));
            }
            for (int bone : {indices[LeftArm], indices[RightArm], indices[LeftLeg],
                             indices[RightLeg], indices[Head]}) {
                if (bone >= 0) bones[static_cast<std::size_t>(bone)].rotation = true;
            }
            if (indices[Body] >= 0) bones[static_cast<std::size_t>(indices[Body])].position = true;
            continue;
        }
        for (const ClipTrack& track : clip.tracks) {
            const int bone = BoneIndex(track.bone);
            // Stored even when -1, so that entry t keeps belonging to track t in Sample.
            indices.push_back(bone);
            if (bone < 0) continue;
            Bone& b = bones[static_cast<std::size_t>(bone)];
            switch (track.property) {
            case TrackProperty::Position:
                b.position = true;
                break;
            case TrackProperty::Rotation:
                b.rotation = true;
                break;
            case TrackProperty::Scale:
                b.scale = true;
                break;
            case TrackProperty::Alpha:
                b.alpha = true;
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- the frame

void AnimationController::Advance(float seconds) {
    if (!Asset()) return;
    // Compares with the asset in use now, so replacing it restarts the machine from its initial
    // state and parameter defaults.
    if (boundAsset != Asset()) Restart();
    if (current.state < 0) return;
    if (trackBones.size() != boundAsset->clips.size())
        BindBones(); // the asset was changed in memory

    // Events at time 0 fire on the first frame of a state: the window opens just below 0.
    float eventsFrom = startedPlaying ? current.time : -1.0f;
    // A new state's clock starts at 0, so the old state's time cannot serve as the start of its
    // event window.
    if (TakeTransition()) eventsFrom = -1.0f;
    startedPlaying = true;
    AdvanceTime(current, seconds);
    // The state being left keeps playing while it fades out, instead of freezing at the moment of
    // the transition.
    if (InTransition()) AdvanceTime(previous, seconds);
    Sample(current, poseA);
    if (InTransition()) {
        Sample(previous, poseB);
        blendElapsed += seconds;
        // The elapsed time is raised first, so the first frame already shows some of the new
        // state: a blend of 0.2 s with a frame of 0.05 s starts at weight 0.25. The division
        // relies on a positive blendSeconds here.
        const float w = Clamp01(blendElapsed / blendSeconds);
        for (std::size_t i = 0; i < poseA.size(); ++i) {
            poseA[i].position = glm::mix(poseB[i].position, poseA[i].position, w);
            poseA[i].rotation = Nlerp(poseB[i].rotation, poseA[i].rotation, w);
            poseA[i].scale = glm::mix(poseB[i].scale, poseA[i].scale, w);
            poseA[i].alpha = LerpUnclamped(poseB[i].alpha, poseA[i].alpha, w);
        }
    }
    ApplyPose(poseA);
    // After posing, so that an event on a clip's last frame sees that frame's pose.
    FireEvents(eventsFrom, current.time);
}

bool AnimationController::Holds(const StateTransition& t) const {
    const AnimationControllerAsset& asset = *boundAsset;
    const int to = asset.FindState(t.to);
    if (to < 0) return false;
    // A wildcard transition leads back into the current state only with restartSelf; otherwise one
    // whose conditions stay true would restart that state every frame. Naming the state in from
    // needs no such flag.
    if (t.from == "*") {
        if (to == current.state && !t.restartSelf) return false;
    } else if (asset.FindState(t.from) != current.state) {
        return false;
    }
    // The state's time is not wrapped for loops, so a looping clip of 1 s counts as ended from 1 s
    // onwards, not just at each seam. A state without a clip never ends.
    if (t.atEnd) {
        const AnimationState& state = asset.states[static_cast<std::size_t>(current.state)];
        const int clip = asset.FindClip(state.clip);
        if (clip < 0 || current.time < asset.clips[static_cast<std::size_t>(clip)].length)
            return false;
    }
    // All conditions must hold, and an empty list holds at once. A condition on an unknown
    // parameter blocks the transition.
    for (const TransitionCondition& c : t.conditions) {
        const int p = asset.FindParameter(c.parameter);
        if (p < 0) return false;
        const Value& v = values[static_cast<std::size_t>(p)];
        switch (c.kind) {
        case ConditionKind::Greater:
            // Written as a negated comparison so that NaN fails, as does a value equal to the
            // threshold.
            if (!(v.number > c.threshold)) return false;
            break;
        case ConditionKind::Less:
            if (!(v.number < c.threshold)) return false;
            break;
        // Both read the same flag; they differ in TakeTransition, which lowers it only for a
        // Trigger condition.
        case ConditionKind::True:
        case ConditionKind::Trigger:
            if (!v.flag) return false;
            break;
        case ConditionKind::False:
            if (v.flag) return false;
            break;
        }
    }
    return true;
}

bool AnimationController::TakeTransition() {
    // List order is priority: the first transition that holds wins.
    for (const StateTransition& t : boundAsset->transitions) {
        if (!Holds(t)) continue;
        // Only the chosen transition uses up its triggers, so those of others stay raised for
        // later frames. Holds has already found each parameter, so the index is not -1.
        for (const TransitionCondition& c : t.conditions) {
            if (c.kind == ConditionKind::Trigger)
                values[static_cast<std::size_t>(boundAsset->FindParameter(c.parameter))].flag =
                    false;
        }
        // Only two states are ever mixed. A transition taken during a blend drops the state that
        // was fading out and blends from the one that was fading in.
        previous = current;
        current = Playing{boundAsset->FindState(t.to), 0.0f, 0.0f};
        blendSeconds = std::max(0.0f, t.blendSeconds);
        blendElapsed = 0.0f;
        return true; // one transition per frame
    }
    return false;
}

// With walkAt 0.5, a parameter of 0.25 gives 0.5 and anything from 0.5 up gives 1. A missing
// parameter or a walkAt of zero or less means pure idle.
float AnimationController::Blend(const AnimationClip& clip) const {
    const int p = boundAsset->FindParameter(clip.locomotion.blendParameter);
    if (p < 0 || clip.locomotion.walkAt <= 0.0f) return 0.0f;
    return Clamp01(values[static_cast<std::size_t>(p)].number / clip.locomotion.walkAt);
}

void AnimationController::AdvanceTime(Playing& playing, float seconds) const {
    if (playing.state < 0) return;
    const AnimationState& state = boundAsset->states[static_cast<std::size_t>(playing.state)];
    const float step = seconds * state.speed;
    // Left to grow without wrapping: Sample folds it into the clip, while FireEvents and the end
    // test need the full time.
    playing.time += step;
    const int clip = boundAsset->FindClip(state.clip);
    if (clip < 0) return;
    const AnimationClip& c = boundAsset->clips[static_cast<std::size_t>(clip)];
    if (c.kind != ClipKind::Locomotion) return;
    const LocomotionSettings& s = c.locomotion;
    const float w = Blend(c);
    const int p = boundAsset->FindParameter(s.blendParameter);
    // Past walkAt the blend stays at 1 and the cycle speeds up instead: a parameter of 1.0 with
    // walkAt 0.5 doubles a rate of 1 / 0.8 to 2.5 strides a second.
    const float beyond = p >= 0 && s.walkAt > 0.0f
                             ? std::max(1.0f, values[static_cast<std::size_t>(p)].number / s.walkAt)
                             : 1.0f;
    // Content checks the cycle lengths; a controller built in code may not have.
    const float rate = LerpUnclamped(1.0f / std::max(s.idleCycleSeconds, 1e-3f),
                                     1.0f / std::max(s.walkCycleSeconds, 1e-3f), w) *
                       beyond;
    // The phase is accumulated rather than computed from the time, so a change of rate alters the
    // speed of the limbs without making them jump.
    playing.phase = std::fmod(playing.phase + step * rate, 1.0f);
}

// Collects the events in the window after from, up to and including to, then calls them. Only the
// current state's clip is looked at, so a state that is fading out fires nothing.
void AnimationController::FireEvents(float from, float to) {
    const AnimationState& state = boundAsset->states[static_cast<std::size_t>(current.state)];
    const int clipIndex = boundAsset->FindClip(state.clip);
    if (clipIndex < 0) return;
    const AnimationClip& clip = boundAsset->clips[static_cast<std::size_t>(clipIndex)];
    if (clip.events.empty() || to <= from) return;
    std::vector<std::string> due;
    if (clip.loop && clip.length > 0.0f) {
        // Cycle numbers stay doubles: a very short clip or a very fast state passes more cycles in
        // one step than any integer counts. Such a step fires the events of its last cycles only.
        constexpr double MostCycles = 1000.0;
        // The window can open at -1 on a state's first frame; the clamp keeps the first cycle at
        // 0.
        const double firstCycle = std::floor(std::max(from, 0.0f) / clip.length);
        const double lastCycle = std::floor(to / clip.length);
        if (std::isfinite(firstCycle) && std::isfinite(lastCycle) && lastCycle >= firstCycle) {
            // With a clip of 0.001 s and a step from 0 to 5 s the last cycle is 5000, so the loop
            // starts at 4000. The cap also keeps the count within an int.
            const double start = std::max(firstCycle, lastCycle - MostCycles);
            const int cycles = static_cast<int>(std::min(lastCycle - start, MostCycles));
            for (int i = 0; i <= cycles; ++i) {
                const double k = start + i;
                for (const ClipEvent& e : clip.events) {
                    const float at = static_cast<float>(k) * clip.length + e.time;
                    // Leaving out the start and taking in the end gives an event on a frame
                    // boundary to one frame only. With a 1 s clip and a window from 0.9 to 1.2, an
                    // event at 0.1 falls at 1.1 in cycle 1 and fires.
                    if (at > from && at <= to) due.push_back(e.operation);
                }
            }
        }
    } else {
        for (const ClipEvent& e : clip.events) {
            if (e.time > from && e.time <= to) due.push_back(e.operation);
        }
    }
    // Call after collecting: an operation may change this controller.
    const std::string clipName = clip.name;
    for (const std::string& operation : due) {
        int called = 0;
        OperationList list;
        const auto& behaviours = Object().Behaviours();
        // Goes by index and reads the size anew each time, since an operation may add behaviours
        // to this object while the loop runs.
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            auto* provider = dynamic_cast<OperationProvider*>(behaviours[i].get());
            if (!provider) continue;
            // The list is reused, so without clearing it an earlier behaviour's operations would
            // be called again for the next one.
            list.Clear();
            provider->Operations(list);
            called += list.Call(operation);
        }
        // The prefix keeps operation names apart from the parameter names recorded in the same
        // set.
        if (called == 0 && warned.insert("event:" + operation).second) {
            GetLog().Info(
                "anim: event '{}' of clip '{}' on {}: no behaviour there has that operation",
                operation, clipName, Object().Describe());
        }
    }
}

void AnimationController::Sample(const Playing& playing, std::vector<BonePose>& pose) const {
    pose.assign(bones.size(), BonePose{});
    // Alpha is absolute, so a bone the clip does not touch must start from its own rest alpha
    // rather than from a common default.
    for (std::size_t i = 0; i < bones.size(); ++i)
        pose[i].alpha = bones[i].restAlpha;
    if (playing.state < 0) return;
    const AnimationState& state = boundAsset->states[static_cast<std::size_t>(playing.state)];
    const int clipIndex = boundAsset->FindClip(state.clip);
    if (clipIndex < 0) return;
    const AnimationClip& clip = boundAsset->clips[static_cast<std::size_t>(clipIndex)];
    const auto& indices = trackBones[static_cast<std::size_t>(clipIndex)];

    if (clip.kind == ClipKind::Locomotion) {
        // A clip switched to locomotion in memory can still have the shorter list made for its
        // tracks, which the fixed indices below would overrun.
        if (indices.size() < LocomotionBoneCount) return;
        const LocomotionSettings& s = clip.locomotion;
        const float w = Blend(clip);
        const float wave = Sin(Tau * playing.phase);
        // At phase 0.25 the wave is 1 and at 0.75 it is -1, but this is 1 at both, so head and
        // body move once for each foot.
        const float step = std::abs(wave); // two steps per stride
        // Halfway through the blend the default arm swing is (3 + 35) / 2 = 19 degrees. The legs
        // have no idle part and stand still at weight 0.
        const float arm = LerpUnclamped(s.idleArmDegrees, s.armSwingDegrees, w) * wave;
        const float leg = s.legSwingDegrees * w * wave;
        auto turn = [&](int which, float degrees) {
            if (indices[static_cast<std::size_t>(which)] >= 0) {
                pose[static_cast<std::size_t>(indices[static_cast<std::size_t>(which)])].rotation =
                    EulerDegrees({degrees, 0.0f, 0.0f});
            }
        };
        // Each arm turns the same way as the opposite leg: left arm with right leg, right arm with
        // left leg.
        turn(LeftArm, arm);
        turn(RightArm, -arm);
        turn(LeftLeg, -leg);
        turn(RightLeg, leg);
        turn(Head, s.headNodDegrees * w * step);
        if (indices[Body] >= 0) {
            // Idle breathing moves the body above and below its rest height, while the walking
            // part only lifts it.
            const float bob = (1.0f - w) * s.idleBob * wave + w * s.walkBob * step;
            pose[static_cast<std::size_t>(indices[Body])].position = {0.0f, bob, 0.0f};
        }
        return;
    }
    const float length = std::max(clip.length, 0.0f);
    // At 2.3 s a looping clip of 1 s is sampled at about 0.3, and one that does not loop stays at
    // 1. A looping clip of zero length takes the second branch, which avoids fmod by zero.
    const float time = clip.loop && length > 0.0f ? std::fmod(playing.time, length)
                                                  : std::min(playing.time, length);
    // The second bound covers tracks added in memory since the bones were bound; they have no bone
    // index yet.
    for (std::size_t t = 0; t < clip.tracks.size() && t < indices.size(); ++t) {
        const int bone = indices[t];
        const ClipTrack& track = clip.tracks[t];
        if (bone < 0 || track.keys.empty()) continue;
        const ClipKey key = SampleKeys(track, time);
        BonePose& p = pose[static_cast<std::size_t>(bone)];
        // Several tracks may reach one bone: positions add up, rotations chain in track order,
        // scales multiply, and for alpha the last track wins.
        switch (track.property) {
        case TrackProperty::Position:
            p.position += key.value;
            break;
        case TrackProperty::Rotation:
            p.rotation = p.rotation * EulerDegrees(key.value);
            break;
        case TrackProperty::Scale:
            p.scale *= key.value;
            break;
        case TrackProperty::Alpha:
            p.alpha = key.alpha;
            break;
        }
    }
}

void AnimationController::ApplyPose(const std::vector<BonePose>& pose) {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        SceneObject* object = b.object.Get();
        if (!object) continue;
        // Every write starts from the rest value, not the object's present one, so offsets do not
        // pile up from frame to frame. Channels no clip drives are left to other code.
        if (b.position) object->SetLocalPosition(b.restPosition + pose[i].position);
        if (b.rotation) object->SetLocalRotation(b.restRotation * pose[i].rotation);
        if (b.scale) object->SetLocalScale(b.restScale * pose[i].scale);
        if (b.alpha) WriteAlpha(*object, Clamp01(pose[i].alpha));
    }
}

// ---------------------------------------------------------------- bodies and hooks

void AnimationController::DriveBodies(bool drive) {
    if (drive) {
        // Releases the earlier set first, so enabling twice does not add a second driver that
        // would never be removed.
        DriveBodies(false);
        for (RigidBody* body : Object().FindBehavioursInChildren<RigidBody>(true)) {
            body->AddAnimationDriver();
            drivenBodies.emplace_back(*body);
        }
        return;
    }
    for (const Ref<RigidBody>& body : drivenBodies) {
        // A body may have been destroyed since it was listed; its reference then yields null.
        if (RigidBody* b = body.Get()) b->RemoveAnimationDriver();
    }
    drivenBodies.clear();
}

void AnimationController::Fields(FieldVisitor& visitor) {
    visitor.Field("controller", controller);
    visitor.Field("unscaledTime", unscaledTime);
}

void AnimationController::WhenCreated() {
    // Binding at creation takes the rest placements early. If a parameter call has already bound
    // this asset, the values set so far are kept.
    if (boundAsset != Asset()) Restart();
}

void AnimationController::WhenEnabled() {
    GetEngine().Module<AnimationModule>().Add(*this);
    // Playback is not restarted here, so a controller enabled again goes on from its last state
    // and time.
    DriveBodies(true);
}

void AnimationController::WhenDisabled() {
    DriveBodies(false);
}
void AnimationController::WhenDestroyed() {
    // Does nothing if disabling has already emptied the list.
    DriveBodies(false);
}

} // namespace engine
